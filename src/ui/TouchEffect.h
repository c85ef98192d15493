#pragma once

#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

#include <cstdint>
#include <memory>

namespace tarvisk {

namespace engine {
class Button;
class Control;
class Node;
}  // namespace engine

// Press feedback: when the pointer goes down on its control, a short vibration (the engine's vibrator)
// and the click sound (AppSound), unless the control is a button that takes no presses now.
//
// How the pointer down arrives: on a Button through its onPointerDown, which the front end calls as the
// press begins; on any other control from the engine's Input, each frame: a primary-button press or a
// touch that began at a point whose topmost control is this control or lies inside it (feedback at most
// once a frame). No controls of its own. The control must outlive the node. Main loop.
class TouchEffect : public engine::Behaviour {
public:
    static constexpr std::int32_t vibrationMilliseconds = 50;
    static constexpr std::int32_t vibrationAmplitude = 100;

    explicit TouchEffect(engine::Control& control);

    // Gives every button under `root` (itself included) press feedback, on `node`; buttons made later
    // get none.
    static void AddToButtons(engine::Node& node, engine::Control& root);

    // The feedback, when the control has no button or its button takes presses.
    void OnPointerDown();

    void Update() override;

    engine::Control& control;
    // The control itself when it is a button, else null.
    engine::Button* button;

private:
    bool Hits(engine::Vector3 screenPoint) const;

    std::shared_ptr<int> alive = std::make_shared<int>(0);
};

}  // namespace tarvisk
