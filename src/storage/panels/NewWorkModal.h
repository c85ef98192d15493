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
class Image;
class InputField;
class Panel;
class Text;
class Toggle;
} // namespace engine

class FileList;
class NameReason;
class SelectPathModal;
class Settings;
class WorkStorage;

// The new-work dialog of the entry screen: a name (a free "new_work_file", "new_work_file1", … is
// proposed), the folder to save in (chosen with the folder picker) and, optionally, a template work
// to copy. Accepting creates the work file, leaves archive mode, names the work in the settings and
// goes to the work screen.
//
// Controls, under the parent given (the canvas), hidden until shown:
//   "NewWorkModal" (Panel) with
//     "TitleText" (Text, new_work_title),
//     "NameLabel" (Text, new_work_name_placeholder),
//     "NameInput" (InputField) with "ErrorOutline" (Image, shown while the name is refused),
//     "NameReasonText" (Text: why the name is refused, empty while it is accepted; NameReason.h),
//     "PathLabel" (Text, new_work_folder),
//     "PathText" (Text: the chosen folder, or select_path_root for the store's root),
//     "SelectPathButton" (Button, "Label": new_work_choose_folder),
//     "TemplateToggle" (Toggle) with "Label" (Text, new_work_use_template),
//     the file list "FileList" (FileList.h; files and folders),
//     "AcceptButton" (Button, "Label": new_work_accept; disabled while the name is refused),
//     "CloseButton" (Button, "Label": new_work_cancel).
//
// A name is refused when it is empty, holds a separator, is "." or "..", is too long for the store
// (WorkStorage::maxNameLength) or a work of that name exists in the chosen folder. A double click on
// a file row while the template option is on takes that work as the template and accepts.
class NewWorkModal : public engine::Behaviour, public IFileListHandler {
public:
    static constexpr const char* rootName = "NewWorkModal";
    static constexpr const char* defaultFileName = "new_work_file";

    // Builds the controls under `parent`; `parent`, `storage` and `settings` must outlive this
    // behaviour's node.
    NewWorkModal(engine::Control& parent, const WorkStorage& storage, Settings& settings);
    ~NewWorkModal() override;

    // Wired when the screen is built. The picker hands its folder back through SetSavePath.
    SelectPathModal* selectPathModal = nullptr;
    // Loads the work screen; set by the application's controller.
    std::function<void()> goToWorkScreen;

    // Folder sub-path of the new work; empty is the store's root.
    std::string fileSavePath;
    // Sub-path of the chosen template work, as listed.
    std::optional<std::string> templateFileSubPath;

    void ShowModal();
    void HideModal();
    bool IsShown() const;

    // The default name, or it followed by 1, 2, …: the first that names no work in the root.
    std::string ProposeFileName() const;
    // Marks the name field when the name is refused; true when it is accepted.
    bool CheckFileName();
    void SetSavePath(const std::string& path);
    // Opens the folder picker on the folder chosen now.
    void OnSelectPathClick();
    void OnTemplateChanged(bool isOn);
    void OnAcceptClick();
    void OnCloseClick();

    // Reloads the list after the store changed (a new folder), keeping the chosen template.
    void RefreshList();

    void OnItemClicked(FileItem& item) override;
    void OnItemDoubleClicked(FileItem& item) override;
    void OnDestroy() override;

    FileList& fileList() { return *files; }

    engine::Panel* root = nullptr;
    engine::InputField* nameInput = nullptr;
    engine::Image* nameErrorOutline = nullptr;
    std::unique_ptr<NameReason> nameReason;
    engine::Text* pathText = nullptr;
    engine::Button* selectPathButton = nullptr;
    engine::Toggle* templateToggle = nullptr;
    engine::Button* acceptButton = nullptr;
    engine::Button* closeButton = nullptr;

private:
    void ShowSavePath();

    const WorkStorage& storage;
    Settings& settings;
    std::unique_ptr<FileList> files;
};

} // namespace tarvisk
