#pragma once

#include "engine/scene/Component.h"

#include <atomic>

namespace tarvisk {

namespace engine {
class Button;
class Control;
class Panel;
}  // namespace engine

class BackendCom;
class MainBar;

// The small group of buttons beside the view: the reverse toggle, shown while the backend reports the
// vehicle in reverse, and the flip of the implement's side shift, shown while the implement has one.
//
// Controls, under the parent given (the canvas): "FunctionButtons" with the buttons "ReverseButton" and
// "ToggleShiftButton".
//
// Threads: the work controller writes revButtonState (SetReverseButton) from the backend link's worker
// thread; Update applies it on the main loop.
class FunctionButtons : public engine::Behaviour {
public:
    static constexpr const char* rootName = "FunctionButtons";

    // Builds the controls under `parent`, which must outlive this behaviour's node. `mainBar` and
    // `backendCom` may be null; those given must outlive the buttons.
    FunctionButtons(engine::Control& parent, MainBar* mainBar, BackendCom* backendCom);

    // Any thread.
    void SetReverseButton(bool state) { revButtonState.store(state); }
    // Sends the reverse-toggle record.
    void SendReverseToggle();
    void ToggleShiftSign();

    void Update() override;
    void OnDestroy() override;

    MainBar* mainBar;
    BackendCom* backendCom;
    std::atomic<bool> revButtonState{false};

    engine::Panel* root = nullptr;
    engine::Button* reverseButton = nullptr;
    engine::Button* toggleShiftButton = nullptr;
};

}  // namespace tarvisk
