/*
 * Builds the folder picker's controls once, in the constructor, and from then on opens, accepts
 * and closes by showing or hiding panels. The chosen folder lives in currPath: row clicks and a
 * newly made folder write it, the name check and accept read it. InitModal puts off the list
 * selection through a timer keyed by this object, so accepting, closing, reopening and destruction
 * all cancel that timer first.
 */
#include "storage/panels/SelectPathModal.h"

#include "engine/Engine.h"
#include "engine/controls/Button.h"
#include "engine/controls/Image.h"
#include "engine/controls/InputField.h"
#include "engine/controls/Panel.h"
#include "engine/controls/Text.h"
#include "engine/log/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "settings/LangResolver.h"
#include "ui/DialogControls.h"
#include "storage/panels/FileList.h"
#include "storage/panels/NameReason.h"
#include "storage/panels/NewWorkModal.h"
#include "storage/WorkStorage.h"

#include <exception>

namespace tarvisk {

SelectPathModal::SelectPathModal(engine::Control& parent, const WorkStorage& storage, const Settings& settings)
    : storage(storage) {
    root = &DialogControls::AddRoot(parent, rootName);
    LangResolver::AddLabel(*root, "TitleText", "select_path_title", "Choose folder");
    pathText = &LangResolver::AddLabel(*root, "PathText", "select_path_root", "Root folder");
    files = std::make_unique<FileList>(*root, storage, settings);
    files->AddHandler(*this);
    createDirButton = &DialogControls::AddButton(*root, "CreateDirButton", "select_path_new_folder", "New folder");
    createDirButton->onClick.AddListener([this] { ShowCreateDirPanel(); });
    acceptButton = &DialogControls::AddButton(*root, "AcceptButton", "select_path_accept", "Choose");
    acceptButton->onClick.AddListener([this] { OnAcceptClick(); });
    closeButton = &DialogControls::AddButton(*root, "CloseButton", "select_path_close", "Close");
    closeButton->onClick.AddListener([this] { OnCloseClick(); });

    createDirPanel = &root->Add<engine::Panel>("CreateDirPanel");
    createDirPanel->SetRaycastTarget(true);
    createDirPanel->SetVisible(false);
    LangResolver::AddLabel(*createDirPanel, "TitleText", "select_path_folder_name", "Folder name");
    nameInput = &createDirPanel->Add<engine::InputField>("NameInput");
    nameInput->onValueChanged.AddListener([this](const std::string& name) { OnInputNameChanged(name); });
    nameErrorOutline = &nameInput->Add<engine::Image>("ErrorOutline");
    // The outline is a child of the input field, so it is kept out of raycasts; otherwise it could
    // take clicks meant for the field.
    nameErrorOutline->SetRaycastTarget(false);
    nameErrorOutline->SetVisible(false);
    nameReason = std::make_unique<NameReason>(*createDirPanel);
    addButton = &DialogControls::AddButton(*createDirPanel, "AddButton", "select_path_add", "Add");
    addButton->onClick.AddListener([this] { CreateDirectory(); });
    createDirCloseButton = &DialogControls::AddButton(*createDirPanel, "CloseButton", "select_path_close", "Close");
    createDirCloseButton->onClick.AddListener([this] { HideCreateDirPanel(); });
}

// Defined here because the header only forward-declares FileList and NameReason, and unique_ptr
// needs the complete types to delete them.
SelectPathModal::~SelectPathModal() = default;

// The timer goes first, since its callback uses this object and the list. Clearing root keeps a
// second call from destroying the controls twice.
void SelectPathModal::OnDestroy() {
    CancelPendingSelection();
    if (root) root->Destroy();
    root = nullptr;
}

void SelectPathModal::InitModal(const std::string& path) {
    HideCreateDirPanel();
    root->SetVisible(true);
    DialogControls::ShowTranslated(*pathText, "select_path_root", "Root folder");
    currPath = path;
    files->ReloadList(FileType::directory);
    // Drops a selection left from an earlier opening, so two openings in one frame leave one
    // callback. The callback reads currPath when it runs, so a row clicked in between stays
    // chosen.
    CancelPendingSelection();
    // On the next frame, once the front end has laid out the new rows.
    if (engine::Engine* e = node().scene().engine())
        e->timers().Schedule(this, 0.0, [this] { files->SelectFileItem(currPath); });
    else
        files->SelectFileItem(currPath);
}

bool SelectPathModal::IsShown() const { return root->IsVisible(); }

// Without an engine nothing was scheduled, as InitModal then selects at once, so there is nothing
// to cancel.
void SelectPathModal::CancelPendingSelection() {
    if (engine::Engine* e = node().scene().engine()) e->timers().CancelAll(this);
}

void SelectPathModal::OnItemClicked(FileItem& item) {
    currPath = item.subPath;
    DialogControls::ShowData(*pathText, currPath);
}

// The click handling comes first because accepting passes on currPath, which must already be this
// row's folder.
void SelectPathModal::OnItemDoubleClicked(FileItem& item) {
    if (!item.isDirectory) return;
    OnItemClicked(item);
    OnAcceptClick();
}

void SelectPathModal::ShowCreateDirPanel() {
    // Set without notifying, because the change handler would check the empty name and mark it as
    // refused before anything is typed. The Add button stays disabled until the first edit.
    nameInput->SetTextWithoutNotify({});
    createDirPanel->SetVisible(true);
    nameErrorOutline->SetVisible(false);
    nameReason->Clear();
    addButton->SetInteractable(false);
}

void SelectPathModal::HideCreateDirPanel() { createDirPanel->SetVisible(false); }

// The answer depends on currPath at the time of the call, so the same name can be fine in one
// folder and taken in another.
WorkStorage::NameProblem SelectPathModal::NameProblemOf(const std::string& name) const {
    return storage.CheckNewFolderName(currPath, name);
}

void SelectPathModal::OnInputNameChanged(const std::string& name) {
    const bool accepted = nameReason->Show(NameProblemOf(name));
    addButton->SetInteractable(accepted);
    nameErrorOutline->SetVisible(!accepted);
}

void SelectPathModal::CreateDirectory() {
    const std::string name = nameInput->text();
    // The button reflects the check made at the last edit; the store may have changed since, so
    // the name is checked again.
    if (NameProblemOf(name) != WorkStorage::NameProblem::none) return;
    const std::string path = WorkStorage::PathJoin(currPath, name);
    try {
        storage.CreateDirectory(path);
    } catch (const std::exception& error) {
        engine::Log::Error("SelectPathModal: the folder " + path + " could not be created - " + error.what());
        // On failure the panel stays open with the typed name and currPath unchanged, so the user
        // can try again or edit the name.
        nameErrorOutline->SetVisible(true);
        return;
    }
    // The new folder becomes the chosen one, so a further new folder would go inside it. The list
    // is reloaded before selecting, because the new row does not exist until then.
    currPath = path;
    HideCreateDirPanel();
    files->ReloadList(FileType::directory);
    files->SelectFileItem(currPath);
    if (newWorkModal) newWorkModal->RefreshList();
}

void SelectPathModal::OnAcceptClick() {
    CancelPendingSelection();
    root->SetVisible(false);
    if (newWorkModal) newWorkModal->SetSavePath(currPath);
}

// Unlike accepting, this tells the new-work dialog nothing; currPath keeps its value until the
// next InitModal overwrites it.
void SelectPathModal::OnCloseClick() {
    CancelPendingSelection();
    root->SetVisible(false);
}

} // namespace tarvisk
