#include "ui/ButtonLongPress.h"

#include "engine/Engine.h"
#include "engine/controls/Button.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace tarvisk {

ButtonLongPress::ButtonLongPress(engine::Button& button) : button(button) {
    std::weak_ptr<int> token = alive;
    button.onPointerDown.AddListener([this, token] {
        if (!token.expired()) OnPointerDown();
    });
    button.onPointerUp.AddListener([this, token] {
        if (!token.expired()) OnPointerUp();
    });
    button.onPointerExit.AddListener([this, token] {
        if (!token.expired()) OnPointerExit();
    });
}

void ButtonLongPress::CancelLongPress() {
    if (!pending.IsValid()) return;
    if (engine::Engine* e = node().scene().engine()) e->timers().Cancel(pending);
    pending = {};
}

void ButtonLongPress::OnPointerDown() {
    if (!button.AcceptsUserInput()) return;
    CancelLongPress();
    held = false;
    pressed = true;
    if (engine::Engine* e = node().scene().engine())
        pending = e->timers().Schedule(this, holdTime, [this] {
            pending = {};
            LongPress();
        });
}

void ButtonLongPress::OnPointerExit() {
    CancelLongPress();
    pressed = false;
}

void ButtonLongPress::OnPointerUp() {
    CancelLongPress();
    const bool click = pressed && !held;
    pressed = false;
    if (click && onClick) onClick();
}

void ButtonLongPress::LongPress() {
    held = true;
    if (onLongPress) onLongPress();
}

void ButtonLongPress::OnDestroy() {
    if (engine::Engine* e = node().scene().engine()) e->timers().CancelAll(this);
    pending = {};
}

}  // namespace tarvisk
