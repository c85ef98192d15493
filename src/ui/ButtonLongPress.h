#pragma once

#include "engine/scene/Component.h"
#include "engine/time/TimerService.h"

#include <functional>
#include <memory>

namespace tarvisk {

namespace engine {
class Button;
}

// Tells a click from a long press on a button. A press held past holdTime gives only onLongPress (when
// the time is up), a shorter one only onClick (on release), and sliding off the button before holdTime
// gives neither.
//
// Pointer down, up and exit come from the button's onPointerDown / onPointerUp / onPointerExit, which the
// front end calls; a press begins only while the button takes presses. The long press is a one-shot timer
// of the engine's timers, cancelled on exit, on release and when the node goes. The button's own onClick
// (its click, from Press) is not used. No controls of its own; the button must outlive the node.
// Main loop.
class ButtonLongPress : public engine::Behaviour {
public:
    explicit ButtonLongPress(engine::Button& button);

    void OnPointerDown();
    void OnPointerUp();
    void OnPointerExit();
    // The long press itself, when holdTime is up.
    void LongPress();

    void OnDestroy() override;

    engine::Button& button;
    double holdTime = 1.0;  // seconds
    bool held = false;
    std::function<void()> onClick;
    std::function<void()> onLongPress;

private:
    void CancelLongPress();

    engine::TimerId pending;
    bool pressed = false;  // between a down and its up or exit
    std::shared_ptr<int> alive = std::make_shared<int>(0);
};

}  // namespace tarvisk
