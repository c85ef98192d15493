#pragma once

#include "engine/scene/Component.h"
#include "storage/IFileListHandler.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tarvisk {

namespace engine {
class Button;
class Control;
class Panel;
} // namespace engine

class FileList;
class Settings;
class WorkStorage;

// The open-work dialog of the entry screen: a file is chosen in the list and opened for work, or
// only viewed (archive mode). Accepting names the work in the settings and goes to the work screen;
// a double click on a work's row opens it for work. A damaged copy in the list is no work to open.
//
// Controls, under the parent given (the canvas), hidden until shown:
//   "OpenWorkModal" (Panel) with
//     "TitleText" (Text, open_work_title),
//     the file list "FileList" (FileList.h; files and folders),
//     "AcceptButton" (Button, "Label": open_work_open): opens the work,
//     "ArchiveButton" (Button, "Label": open_work_open_archive): opens it in archive mode,
//     "CloseButton" (Button, "Label": open_work_cancel).
class OpenWorkModal : public engine::Behaviour, public IFileListHandler {
public:
    static constexpr const char* rootName = "OpenWorkModal";

    // Builds the controls under `parent`; `parent`, `storage` and `settings` must outlive this
    // behaviour's node.
    OpenWorkModal(engine::Control& parent, const WorkStorage& storage, Settings& settings);
    ~OpenWorkModal() override;

    // Loads the work screen; set by the application's controller.
    std::function<void()> goToWorkScreen;

    // Sub-path of the chosen work file, as listed; absent when none is chosen.
    std::optional<std::string> chosenName;

    virtual void ShowModal();
    void HideModal();
    bool IsShown() const;
    // Without a chosen work the list is marked and nothing else happens.
    void OnAcceptClick(bool archiveMode);
    void OnCloseClick();

    void OnItemClicked(FileItem& item) override;
    void OnItemDoubleClicked(FileItem& item) override;
    void OnDestroy() override;

    FileList& fileList() { return *files; }

    engine::Panel* root = nullptr;
    engine::Button* acceptButton = nullptr;
    engine::Button* archiveButton = nullptr;
    engine::Button* closeButton = nullptr;

protected:
    // What a double click on a work opens it as.
    bool doubleClickArchiveMode = false;

    OpenWorkModal(engine::Control& parent, const char* name, const char* titleIdentifier, const char* titleText,
                  const WorkStorage& storage, Settings& settings);

    const WorkStorage& storage;
    Settings& settings;
    std::unique_ptr<FileList> files;
};

} // namespace tarvisk
