/*
 * Creates a work under a checked name, from nothing or from a template, and hands it to the work
 * screen through the settings. CheckFileName is the gate: typing, showing, a folder change, a list
 * refresh and accepting all run it, and it keeps the reason, the outline and the accept button in
 * step. List clicks fill templateFileSubPath while the template option is on, and OnAcceptClick
 * reads it. ShowModal starts each use afresh by resetting the folder, the option, the list and the
 * proposed name.
 */
#include "storage/panels/NewWorkModal.h"

#include "engine/controls/Button.h"
#include "engine/controls/Image.h"
#include "engine/controls/InputField.h"
#include "engine/controls/Panel.h"
#include "engine/controls/Text.h"
#include "engine/controls/Toggle.h"
#include "engine/log/Log.h"
#include "settings/LangResolver.h"
#include "settings/Settings.h"
#include "ui/DialogControls.h"
#include "storage/panels/FileList.h"
#include "storage/panels/NameReason.h"
#include "storage/panels/SelectPathModal.h"
#include "storage/WorkStorage.h"

#include <exception>

namespace tarvisk {

NewWorkModal::NewWorkModal(engine::Control& parent, const WorkStorage& storage, Settings& settings)
    : storage(storage), settings(settings) {
    root = &DialogControls::AddRoot(parent, rootName);
    LangResolver::AddLabel(*root, "TitleText", "new_work_title", "New work");
    LangResolver::AddLabel(*root, "NameLabel", "new_work_name_placeholder", "Work name");
    nameInput = &root->Add<engine::InputField>("NameInput");
    nameInput->onValueChanged.AddListener([this](const std::string&) { CheckFileName(); });
    nameErrorOutline = &nameInput->Add<engine::Image>("ErrorOutline");
    nameErrorOutline->SetRaycastTarget(false);
    nameErrorOutline->SetVisible(false);
    nameReason = std::make_unique<NameReason>(*root);
    LangResolver::AddLabel(*root, "PathLabel", "new_work_folder", "Folder");
    pathText = &LangResolver::AddLabel(*root, "PathText", "select_path_root", "Root folder");
    selectPathButton = &DialogControls::AddButton(*root, "SelectPathButton", "new_work_choose_folder", "Choose folder");
    selectPathButton->onClick.AddListener([this] { OnSelectPathClick(); });
    templateToggle = &root->Add<engine::Toggle>("TemplateToggle");
    LangResolver::AddLabel(*templateToggle, "Label", "new_work_use_template", "Use an existing work as a template");
    templateToggle->onValueChanged.AddListener([this](bool isOn) { OnTemplateChanged(isOn); });
    files = std::make_unique<FileList>(*root, storage, settings);
    files->AddHandler(*this);
    acceptButton = &DialogControls::AddButton(*root, "AcceptButton", "new_work_accept", "Create");
    acceptButton->onClick.AddListener([this] { OnAcceptClick(); });
    closeButton = &DialogControls::AddButton(*root, "CloseButton", "new_work_cancel", "Cancel");
    closeButton->onClick.AddListener([this] { OnCloseClick(); });
}

NewWorkModal::~NewWorkModal() = default;

void NewWorkModal::OnDestroy() {
    if (root) root->Destroy();
    root = nullptr;
}

// The folder is cleared first because ProposeFileName looks for a free name in the root only. The
// WithoutNotify setters keep the listeners out of the reset, so CheckFileName is called by hand
// once the name is in place.
void NewWorkModal::ShowModal() {
    fileSavePath.clear();
    ShowSavePath();
    templateFileSubPath.reset();
    templateToggle->SetIsOnWithoutNotify(false);
    files->ReloadList(FileType::both);
    nameInput->SetTextWithoutNotify(ProposeFileName());
    CheckFileName();
    root->SetVisible(true);
}

void NewWorkModal::HideModal() { root->SetVisible(false); }

bool NewWorkModal::IsShown() const { return root->IsVisible(); }

// With new_work_file and new_work_file1 taken, the loop body runs twice and new_work_file2 is
// returned.
std::string NewWorkModal::ProposeFileName() const {
    std::string name = defaultFileName;
    for (int number = 1; storage.FileExists(name); ++number) name = defaultFileName + std::to_string(number);
    return name;
}

bool NewWorkModal::CheckFileName() {
    const bool accepted = nameReason->Show(storage.CheckNewWorkName(fileSavePath, nameInput->text()));
    nameErrorOutline->SetVisible(!accepted);
    acceptButton->SetInteractable(accepted);
    return accepted;
}

void NewWorkModal::SetSavePath(const std::string& path) {
    fileSavePath = path;
    ShowSavePath();
    CheckFileName();
}

void NewWorkModal::ShowSavePath() {
    if (fileSavePath.empty())
        DialogControls::ShowTranslated(*pathText, "select_path_root", "Root folder");
    else
        DialogControls::ShowData(*pathText, fileSavePath);
}

void NewWorkModal::OnSelectPathClick() {
    if (selectPathModal) selectPathModal->InitModal(fileSavePath);
}

// Turning the option off drops both the selected row and the stored path, so switching it on again
// does not bring back an old template.
void NewWorkModal::OnTemplateChanged(bool isOn) {
    files->SetMarked(false);
    if (isOn) return;
    files->ClearSelection();
    templateFileSubPath.reset();
}

// A row that is not a work drops the earlier choice, so accepting cannot use a template whose row
// is no longer the one clicked last.
void NewWorkModal::OnItemClicked(FileItem& item) {
    if (!templateToggle->isOn()) return;
    if (item.IsWork())
        templateFileSubPath = item.subPath;
    else
        templateFileSubPath.reset();
}

void NewWorkModal::OnItemDoubleClicked(FileItem& item) {
    if (!templateToggle->isOn() || !item.IsWork()) return;
    templateFileSubPath = item.subPath;
    OnAcceptClick();
}

void NewWorkModal::RefreshList() {
    // A copy is needed: the clicks inside SelectFileItem end in OnItemClicked, which changes
    // templateFileSubPath while the path is still being read. If the work is gone but its folder
    // is left, the folder's row is clicked last and no template stays chosen.
    const std::optional<std::string> chosen = templateFileSubPath;
    files->ReloadList(FileType::both);
    templateFileSubPath.reset();
    // Selecting it again clicks its row, which chooses it again while the option is on.
    if (chosen && templateToggle->isOn()) files->SelectFileItem(*chosen);
    CheckFileName();
}

void NewWorkModal::OnAcceptClick() {
    // A double click gets here without the accept button, so the button's disabled state does not
    // cover that way in.
    if (!CheckFileName()) return;
    const bool fromTemplate = templateToggle->isOn();
    if (fromTemplate && !templateFileSubPath) {
        files->SetMarked(true);
        return;
    }
    const std::string subPath = WorkStorage::PathJoin(fileSavePath, nameInput->text());
    try {
        if (fromTemplate)
            storage.Create(subPath, *templateFileSubPath);
        else
            storage.Create(subPath);
    } catch (const std::exception& error) {
        // On failure the dialog stays open and the settings keep their values. The outline set
        // here lasts until the next CheckFileName.
        engine::Log::Error("NewWorkModal: the work " + subPath + " could not be created - " + error.what());
        nameErrorOutline->SetVisible(true);
        return;
    }
    // Written only once Create has returned, so a failed attempt never changes which work the
    // settings name.
    settings.SetArchiveMode(false);
    settings.SetWorkFileName(subPath);
    HideModal();
    if (goToWorkScreen) goToWorkScreen();
}

void NewWorkModal::OnCloseClick() { HideModal(); }

} // namespace tarvisk
