#pragma once

#include "engine/scene/Component.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tarvisk {

namespace engine {
class Button;
class Control;
class InputField;
class Panel;
class Text;
class Toggle;
}  // namespace engine

// The settings screen's lock. With a stored password the verification panel covers the screen when it
// opens: the typed password's hash must equal the stored one; cancelling leaves the screen. The
// screen's password toggle sets a new password through the set-up panel (two equal, non-empty fields)
// or takes it away; either only changes the pending hash, which the settings screen saves.
//
// Only the hash (upper-case hexadecimal SHA-256 of the UTF-8 bytes) is kept, and neither it nor the
// typed text is logged or shown; the typed fields are emptied as soon as they have been used.
//
// Controls, under the parent given (the canvas), hidden until shown:
//   "SettingsPasswordVerify" (Panel) with "TitleText", "PasswordInput" (masked), "WrongPasswordText"
//     (hidden until a wrong password), "Buttons" with "AcceptButton" and "CancelButton";
//   "SettingsPasswordSetup" (Panel) with "TitleText", "NewPasswordInput", "RepeatPasswordInput" (both
//     masked), "MismatchText" (shown while both are typed and differ), "Buttons" with "AcceptButton"
//     and "CancelButton".
// Main loop.
class SettingsPasswordCtrl : public engine::Behaviour {
public:
    static constexpr const char* verifyName = "SettingsPasswordVerify";
    static constexpr const char* setupName = "SettingsPasswordSetup";

    // `toggle` is the screen's password switch; it and `parent` must outlive this behaviour's node.
    SettingsPasswordCtrl(engine::Control& parent, engine::Toggle& toggle);

    // The pending hash changed (none: no password); the settings screen keeps it until saved.
    std::function<void(const std::optional<std::string>&)> onPendingHashChanged;
    // The screen is covered (true) or free again (false).
    std::function<void(bool)> onLocked;
    // Cancelling the verification: the screen is left.
    std::function<void()> leave;

    static std::string Hash(std::string_view password);
    static bool HasPassword(const std::optional<std::string>& hash) { return hash && !hash->empty(); }

    // The screen opens with `storedHash`: the toggle shows whether there is one, and with one the
    // verification panel covers the screen.
    void Open(const std::optional<std::string>& storedHash);
    // Sets the toggle to the pending state again (after the screen reloaded its fields).
    void ShowPending(const std::optional<std::string>& pendingHash);

    void Verify();
    void CancelVerify();
    bool IsLocked() const;

    void OnToggle(bool on);
    void OnSetupChanged();
    void AcceptSetup();
    void CancelSetup();
    bool IsSetupShown() const;

    void OnDestroy() override;

    engine::Toggle& toggle;
    engine::Panel* verifyPanel = nullptr;
    engine::InputField* passwordInput = nullptr;
    engine::Text* wrongPasswordText = nullptr;
    engine::Button* verifyAcceptButton = nullptr;
    engine::Panel* setupPanel = nullptr;
    engine::InputField* newPasswordInput = nullptr;
    engine::InputField* repeatPasswordInput = nullptr;
    engine::Text* mismatchText = nullptr;
    engine::Button* setupAcceptButton = nullptr;

private:
    void Lock(bool locked);

    std::optional<std::string> storedHash;
};

}  // namespace tarvisk
