/*
 * Keeps the path of the work row clicked last and, on accept, writes it with the chosen mode to
 * the settings before changing screen. The list reports to OnItemClicked and OnItemDoubleClicked;
 * the two opening buttons and the double click all end in OnAcceptClick and differ only in the
 * mode they pass. The protected constructor lets a derived dialog reuse this under another name
 * and title.
 */
#include "storage/panels/OpenWorkModal.h"

#include "engine/controls/Button.h"
#include "engine/controls/Panel.h"
#include "settings/LangResolver.h"
#include "settings/Settings.h"
#include "ui/DialogControls.h"
#include "storage/panels/FileList.h"

namespace tarvisk {

OpenWorkModal::OpenWorkModal(engine::Control& parent, const WorkStorage& storage, Settings& settings)
    : OpenWorkModal(parent, rootName, "open_work_title", "Open work", storage, settings) {}

OpenWorkModal::OpenWorkModal(engine::Control& parent, const char* name, const char* titleIdentifier,
                             const char* titleText, const WorkStorage& storage, Settings& settings)
    : storage(storage), settings(settings) {
    root = &DialogControls::AddRoot(parent, name);
    LangResolver::AddLabel(*root, "TitleText", titleIdentifier, titleText);
    files = std::make_unique<FileList>(*root, storage, settings);
    files->AddHandler(*this);
    acceptButton = &DialogControls::AddButton(*root, "AcceptButton", "open_work_open", "Open");
    acceptButton->onClick.AddListener([this] { OnAcceptClick(false); });
    archiveButton =
        &DialogControls::AddButton(*root, "ArchiveButton", "open_work_open_archive", "Open in archive mode");
    archiveButton->onClick.AddListener([this] { OnAcceptClick(true); });
    closeButton = &DialogControls::AddButton(*root, "CloseButton", "open_work_cancel", "Cancel");
    closeButton->onClick.AddListener([this] { OnCloseClick(); });
}

// Defined here because the header only declares FileList, and unique_ptr needs the full type to
// delete it.
OpenWorkModal::~OpenWorkModal() = default;

void OpenWorkModal::OnDestroy() {
    if (root) root->Destroy();
    root = nullptr;
}

void OpenWorkModal::ShowModal() {
    chosenName.reset();
    files->ReloadList(FileType::both);
    root->SetVisible(true);
}

void OpenWorkModal::HideModal() { root->SetVisible(false); }

bool OpenWorkModal::IsShown() const { return root->IsVisible(); }

// chosenName follows the last click: after a work and then a folder it is empty, and accepting
// marks the list instead of opening the earlier work.
void OpenWorkModal::OnItemClicked(FileItem& item) {
    if (item.IsWork())
        chosenName = item.subPath;
    else
        chosenName.reset();
}

void OpenWorkModal::OnItemDoubleClicked(FileItem& item) {
    if (!item.IsWork()) return;
    chosenName = item.subPath;
    OnAcceptClick(doubleClickArchiveMode);
}

void OpenWorkModal::OnAcceptClick(bool archiveMode) {
    if (!chosenName) {
        files->SetMarked(true);
        return;
    }
    // Mode and name are both set before goToWorkScreen, so the work screen finds them in place
    // when it loads.
    settings.SetArchiveMode(archiveMode);
    settings.SetWorkFileName(*chosenName);
    HideModal();
    if (goToWorkScreen) goToWorkScreen();
}

void OpenWorkModal::OnCloseClick() { HideModal(); }

} // namespace tarvisk
