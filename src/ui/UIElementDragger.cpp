#include "ui/UIElementDragger.h"

#include "engine/Engine.h"
#include "engine/controls/Button.h"
#include "engine/controls/ControlTree.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace tarvisk {

UIElementDragger::UIElementDragger(engine::Button& handle, engine::Control& element) : handle(handle), element(element) {
    std::weak_ptr<int> token = alive;
    handle.onPointerDown.AddListener([this, token] {
        if (!token.expired()) OnPointerDown();
    });
    handle.onPointerUp.AddListener([this, token] {
        if (!token.expired()) OnPointerUp();
    });
}

UIElementDragger::UIElementDragger(engine::Button& element) : UIElementDragger(element, element) {}

void UIElementDragger::OnPointerDown() {
    dragging = true;
    grabPending = true;
}

void UIElementDragger::OnPointerUp() {
    dragging = false;
    grabPending = false;
}

void UIElementDragger::Update() {
    if (!dragging) return;
    engine::Engine* e = node().scene().engine();
    engine::ControlTree* tree = element.tree();
    if (!e || !tree) return;
    const engine::Input& input = e->input();
    engine::Vector3 screen = input.mousePosition();
    if (input.touchCount() > 0) {
        const engine::Vector2 finger = input.GetTouch(0).position;
        screen = {finger.x, finger.y, 0.0f};
    }
    const engine::Vector2 pointer = tree->ScreenToCanvas(screen);
    if (grabPending) {
        xOffset = pointer.x - element.localPosition().x;
        yOffset = pointer.y - element.localPosition().y;
        grabPending = false;
    }
    element.SetLocalPosition({pointer.x - xOffset, pointer.y - yOffset});
}

}  // namespace tarvisk
