#include "settings/panels/SettingsPasswordCtrl.h"

#include "engine/controls/Button.h"
#include "engine/controls/InputField.h"
#include "engine/controls/Panel.h"
#include "engine/controls/Text.h"
#include "engine/controls/Toggle.h"
#include "guidance/Utils.h"
#include "settings/LangResolver.h"
#include "ui/DialogControls.h"

namespace tarvisk {

SettingsPasswordCtrl::SettingsPasswordCtrl(engine::Control& parent, engine::Toggle& toggle) : toggle(toggle) {
    using engine::InputField;
    verifyPanel = &DialogControls::AddRoot(parent, verifyName);
    LangResolver::AddLabel(*verifyPanel, "TitleText", "settings_password_verify_title",
                           "The settings are locked. Enter the password.");
    passwordInput = &verifyPanel->Add<InputField>("PasswordInput", InputField::ContentType::Password);
    wrongPasswordText = &LangResolver::AddLabel(*verifyPanel, "WrongPasswordText", "settings_password_wrong",
                                                "Wrong password");
    wrongPasswordText->SetVisible(false);
    auto& verifyButtons = verifyPanel->Add<engine::Panel>("Buttons");
    verifyAcceptButton = &DialogControls::AddButton(verifyButtons, "AcceptButton", "ok", "OK");
    auto& verifyCancel = DialogControls::AddButton(verifyButtons, "CancelButton", "cancel", "Cancel");

    setupPanel = &DialogControls::AddRoot(parent, setupName);
    LangResolver::AddLabel(*setupPanel, "TitleText", "settings_password_setup_title",
                           "Set a password for the settings (enter it twice)");
    newPasswordInput = &setupPanel->Add<InputField>("NewPasswordInput", InputField::ContentType::Password);
    repeatPasswordInput = &setupPanel->Add<InputField>("RepeatPasswordInput", InputField::ContentType::Password);
    mismatchText = &LangResolver::AddLabel(*setupPanel, "MismatchText", "settings_password_mismatch",
                                           "The two passwords differ");
    mismatchText->SetVisible(false);
    auto& setupButtons = setupPanel->Add<engine::Panel>("Buttons");
    setupAcceptButton = &DialogControls::AddButton(setupButtons, "AcceptButton", "ok", "OK");
    auto& setupCancel = DialogControls::AddButton(setupButtons, "CancelButton", "cancel", "Cancel");
    setupAcceptButton->SetInteractable(false);

    passwordInput->onValueChanged.AddListener([this](const std::string&) { wrongPasswordText->SetVisible(false); });
    passwordInput->onEndEdit.AddListener([this](const std::string&) { Verify(); });
    verifyAcceptButton->onClick.AddListener([this] { Verify(); });
    verifyCancel.onClick.AddListener([this] { CancelVerify(); });
    newPasswordInput->onValueChanged.AddListener([this](const std::string&) { OnSetupChanged(); });
    repeatPasswordInput->onValueChanged.AddListener([this](const std::string&) { OnSetupChanged(); });
    setupAcceptButton->onClick.AddListener([this] { AcceptSetup(); });
    setupCancel.onClick.AddListener([this] { CancelSetup(); });
    toggle.onValueChanged.AddListener([this](bool on) { OnToggle(on); });
}

void SettingsPasswordCtrl::OnDestroy() {
    if (verifyPanel) verifyPanel->Destroy();
    verifyPanel = nullptr;
    if (setupPanel) setupPanel->Destroy();
    setupPanel = nullptr;
}

std::string SettingsPasswordCtrl::Hash(std::string_view password) { return Utils::GetHashString(password); }

void SettingsPasswordCtrl::Open(const std::optional<std::string>& hash) {
    storedHash = hash;
    toggle.SetIsOnWithoutNotify(HasPassword(hash));
    setupPanel->SetVisible(false);
    passwordInput->SetTextWithoutNotify({});
    wrongPasswordText->SetVisible(false);
    verifyPanel->SetVisible(HasPassword(hash));
    Lock(HasPassword(hash));
}

void SettingsPasswordCtrl::ShowPending(const std::optional<std::string>& pendingHash) {
    toggle.SetIsOnWithoutNotify(HasPassword(pendingHash));
}

void SettingsPasswordCtrl::Verify() {
    if (!IsLocked()) return;
    const bool right = HasPassword(storedHash) && Hash(passwordInput->text()) == *storedHash;
    passwordInput->SetTextWithoutNotify({});
    if (!right) {
        wrongPasswordText->SetVisible(true);
        return;
    }
    wrongPasswordText->SetVisible(false);
    verifyPanel->SetVisible(false);
    Lock(false);
}

void SettingsPasswordCtrl::CancelVerify() {
    passwordInput->SetTextWithoutNotify({});
    if (leave) leave();
}

bool SettingsPasswordCtrl::IsLocked() const { return verifyPanel->IsVisible(); }

void SettingsPasswordCtrl::OnToggle(bool on) {
    if (on) {
        newPasswordInput->SetTextWithoutNotify({});
        repeatPasswordInput->SetTextWithoutNotify({});
        OnSetupChanged();
        setupPanel->SetVisible(true);
        return;
    }
    setupPanel->SetVisible(false);
    if (onPendingHashChanged) onPendingHashChanged(std::nullopt);
}

void SettingsPasswordCtrl::OnSetupChanged() {
    const std::string& first = newPasswordInput->text();
    const std::string& second = repeatPasswordInput->text();
    setupAcceptButton->SetInteractable(!first.empty() && first == second);
    mismatchText->SetVisible(!first.empty() && !second.empty() && first != second);
}

void SettingsPasswordCtrl::AcceptSetup() {
    const std::string& first = newPasswordInput->text();
    if (!setupPanel->IsVisible() || first.empty() || first != repeatPasswordInput->text()) return;
    const std::string hash = Hash(first);
    newPasswordInput->SetTextWithoutNotify({});
    repeatPasswordInput->SetTextWithoutNotify({});
    setupPanel->SetVisible(false);
    toggle.SetIsOnWithoutNotify(true);
    if (onPendingHashChanged) onPendingHashChanged(hash);
}

void SettingsPasswordCtrl::CancelSetup() {
    newPasswordInput->SetTextWithoutNotify({});
    repeatPasswordInput->SetTextWithoutNotify({});
    setupPanel->SetVisible(false);
    // Nothing was set: the switch goes back to what is pending.
    toggle.SetIsOnWithoutNotify(false);
    if (onPendingHashChanged) onPendingHashChanged(std::nullopt);
}

bool SettingsPasswordCtrl::IsSetupShown() const { return setupPanel->IsVisible(); }

void SettingsPasswordCtrl::Lock(bool locked) {
    if (onLocked) onLocked(locked);
}

}  // namespace tarvisk
