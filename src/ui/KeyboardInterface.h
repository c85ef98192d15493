#pragma once

#include "engine/scene/Component.h"

#include <functional>

namespace tarvisk {

class IAutoTurnPanel;
class Steering;

// Keyboard shortcuts, read from the engine's Input each frame (keys pressed in that frame, in this
// order): the arrows work the headland-turn panel (left, right, up: toggle direction, down: cancel); F1
// accepts a ready turn, else engages or releases auto-steer; Escape (also the device's back button) runs
// backButton. A missing collaborator makes its keys do nothing. No controls. Main loop.
class KeyboardInterface : public engine::Behaviour {
public:
    void Update() override;

    Steering* steeringModule = nullptr;
    IAutoTurnPanel* autoTurnPanel = nullptr;
    // The application's back handling, set by the app.
    std::function<void()> backButton;
};

}  // namespace tarvisk
