#include "settings/panels/QuitSettingsModal.h"

#include "engine/controls/Button.h"
#include "engine/controls/Panel.h"
#include "engine/controls/Text.h"
#include "settings/LangResolver.h"
#include "settings/panels/SettingsManager.h"
#include "ui/DialogControls.h"

namespace tarvisk {

QuitSettingsModal::QuitSettingsModal(engine::Control& parent) {
    root = &DialogControls::AddRoot(parent, rootName);
    LangResolver::AddLabel(*root, "QuestionText", "settings_quit_question", "Save the changed settings?");
    invalidText = &LangResolver::AddLabel(*root, "InvalidText", "settings_quit_invalid",
                                          "Some values are not valid and cannot be saved.");
    auto& buttons = root->Add<engine::Panel>("Answers");
    saveAndQuitButton = &DialogControls::AddButton(buttons, "SaveAndQuitButton", "settings_quit_save", "Save and leave");
    leaveButton = &DialogControls::AddButton(buttons, "LeaveButton", "settings_quit_discard", "Leave without saving");
    stayButton = &DialogControls::AddButton(buttons, "StayButton", "settings_quit_stay", "Stay");
    saveAndQuitButton->onClick.AddListener([this] { SaveAndQuit(); });
    leaveButton->onClick.AddListener([this] { QuitWithoutSaving(); });
    stayButton->onClick.AddListener([this] { Stay(); });
}

void QuitSettingsModal::OnDestroy() {
    if (root) root->Destroy();
    root = nullptr;
}

void QuitSettingsModal::OnBackButton() {
    if (leaving) return;
    if (!settingsManager || settingsManager->IsLocked() || !settingsManager->IsSomethingChanged()) {
        QuitWithoutSaving();
        return;
    }
    const bool valid = settingsManager->IsDataValid();
    saveAndQuitButton->SetInteractable(valid);
    invalidText->SetVisible(!valid);
    root->SetVisible(true);
}

void QuitSettingsModal::SaveAndQuit() {
    if (leaving || !settingsManager || !settingsManager->IsDataValid()) return;
    root->SetVisible(false);
    settingsManager->OnSave();
    Leave();
}

void QuitSettingsModal::QuitWithoutSaving() {
    if (leaving) return;
    root->SetVisible(false);
    // What only the preview changed (language, scale, click volume) goes back to the stored settings.
    if (settingsManager) settingsManager->RevertPreview();
    Leave();
}

void QuitSettingsModal::Stay() { root->SetVisible(false); }

bool QuitSettingsModal::IsShown() const { return root->IsVisible(); }

void QuitSettingsModal::Leave() {
    leaving = true;
    if (goToEntryScreen) goToEntryScreen();
}

}  // namespace tarvisk
