#pragma once

#include "engine/scene/Component.h"
#include "storage/IFileListHandler.h"
#include "storage/WorkStorage.h"

#include <memory>
#include <string>

namespace tarvisk {

namespace engine {
class Button;
class Control;
class Image;
class InputField;
class Panel;
class Text;
} // namespace engine

class FileList;
class NameReason;
class NewWorkModal;
class Settings;

// The folder picker of the new-work dialog: a list of the store's folders, a panel to make a new
// folder inside the chosen one, and accept (the folder goes back to the new-work dialog) or close.
// On opening, the folder it was given is selected in the list on the next frame.
//
// Controls, under the parent given (the canvas), hidden until shown:
//   "SelectPathModal" (Panel) with
//     "TitleText" (Text, select_path_title),
//     "PathText" (Text: select_path_root until a folder is clicked, then the folder's sub-path),
//     the file list "FileList" (FileList.h; folders only),
//     "CreateDirButton" (Button, "Label": select_path_new_folder),
//     "AcceptButton" (Button, "Label": select_path_accept),
//     "CloseButton" (Button, "Label": select_path_close),
//     "CreateDirPanel" (Panel, hidden until asked for) with
//       "TitleText" (Text, select_path_folder_name),
//       "NameInput" (InputField) with "ErrorOutline" (Image, shown while the name is refused),
//       "NameReasonText" (Text: why the name is refused, empty while it is accepted; NameReason.h),
//       "AddButton" (Button, "Label": select_path_add; enabled only for an acceptable name),
//       "CloseButton" (Button, "Label": select_path_close).
//
// A new folder's name is accepted when it is not empty, holds no separator, is not "." or "..", is
// not too long for the store (WorkStorage::maxNameLength) and nothing of that name exists in the
// chosen folder. A new folder shows in this list and in the new-work dialog's list at once. A double
// click on a folder row chooses it and accepts.
class SelectPathModal : public engine::Behaviour, public IFileListHandler {
public:
    static constexpr const char* rootName = "SelectPathModal";

    // Builds the controls under `parent`; `parent`, `storage` and `settings` must outlive this
    // behaviour's node.
    SelectPathModal(engine::Control& parent, const WorkStorage& storage, const Settings& settings);
    ~SelectPathModal() override;

    // Receives the chosen folder on accept; wired when the screen is built.
    NewWorkModal* newWorkModal = nullptr;

    // The chosen folder's sub-path; empty is the store's root.
    std::string currPath;

    // Opens the picker on the folder `path`.
    void InitModal(const std::string& path);
    bool IsShown() const;
    void OnItemClicked(FileItem& item) override;
    void OnItemDoubleClicked(FileItem& item) override;
    void ShowCreateDirPanel();
    void HideCreateDirPanel();
    void OnInputNameChanged(const std::string& name);
    // Makes the typed folder inside the chosen one and chooses it.
    void CreateDirectory();
    void OnAcceptClick();
    void OnCloseClick();

    void OnDestroy() override;

    FileList& fileList() { return *files; }

    engine::Panel* root = nullptr;
    engine::Text* pathText = nullptr;
    engine::Button* createDirButton = nullptr;
    engine::Button* acceptButton = nullptr;
    engine::Button* closeButton = nullptr;
    engine::Panel* createDirPanel = nullptr;
    engine::InputField* nameInput = nullptr;
    engine::Image* nameErrorOutline = nullptr;
    std::unique_ptr<NameReason> nameReason;
    engine::Button* addButton = nullptr;
    engine::Button* createDirCloseButton = nullptr;

private:
    WorkStorage::NameProblem NameProblemOf(const std::string& name) const;
    void CancelPendingSelection();

    const WorkStorage& storage;
    std::unique_ptr<FileList> files;
};

} // namespace tarvisk
