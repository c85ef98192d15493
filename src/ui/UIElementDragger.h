#pragma once

#include "engine/math/Vector2.h"
#include "engine/scene/Component.h"

#include <memory>

namespace tarvisk {

namespace engine {
class Button;
class Control;
}  // namespace engine

// Lets the user drag a panel: grabbed on its handle, the element follows the pointer until released.
//
// Pointer down and up come from the handle's onPointerDown / onPointerUp, which the front end calls; the
// pointer's place comes from the engine's Input each frame (the first touch while a finger is down,
// else the mouse position), in canvas units. The element's position is its presentation shift
// (Control::localPosition). The offsets are taken in the first frame after the pointer went down, once
// Input has latched where it went down; from then on, every frame, position = pointer − offsets.
// No controls of its own; the handle and the element must outlive the node. Main loop.
class UIElementDragger : public engine::Behaviour {
public:
    UIElementDragger(engine::Button& handle, engine::Control& element);
    // The handle is the element.
    explicit UIElementDragger(engine::Button& element);

    void OnPointerDown();
    void OnPointerUp();

    void Update() override;

    engine::Button& handle;
    engine::Control& element;
    bool dragging = false;
    float xOffset = 0.0f;
    float yOffset = 0.0f;

private:
    bool grabPending = false;
    std::shared_ptr<int> alive = std::make_shared<int>(0);
};

}  // namespace tarvisk
