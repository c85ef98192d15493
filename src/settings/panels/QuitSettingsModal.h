#pragma once

#include "app/QuitModal.h"
#include "engine/scene/Component.h"

#include <functional>

namespace tarvisk {

namespace engine {
class Button;
class Control;
class Panel;
}  // namespace engine

class SettingsManager;

// The settings screen's answer to the back key (and its back button). Without changes it leaves at
// once. With changes it asks: save and leave, leave without saving, or stay. Changes that cannot be
// saved yet (a field is refused) are asked about too, with saving greyed out, so that a slip of the
// back key never throws edits away without a word.
//
// Controls, under the parent given (the canvas), hidden until shown:
//   "QuitSettingsModal" (Panel) with "QuestionText", "InvalidText" (shown while the input cannot be
//   saved), and "Answers" with "SaveAndQuitButton", "LeaveButton" (without saving) and "StayButton".
// Main loop.
class QuitSettingsModal : public engine::Behaviour, public QuitModal {
public:
    static constexpr const char* rootName = "QuitSettingsModal";

    explicit QuitSettingsModal(engine::Control& parent);

    // Wired when the screen is built; both must be set before the first back key.
    SettingsManager* settingsManager = nullptr;
    std::function<void()> goToEntryScreen;

    void OnBackButton() override;
    void SaveAndQuit();
    void QuitWithoutSaving();
    void Stay();
    bool IsShown() const;

    void OnDestroy() override;

    engine::Panel* root = nullptr;
    engine::Button* saveAndQuitButton = nullptr;
    engine::Button* leaveButton = nullptr;
    engine::Button* stayButton = nullptr;
    engine::Control* invalidText = nullptr;

private:
    void Leave();
    bool leaving = false;
};

}  // namespace tarvisk
