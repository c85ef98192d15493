#include "engine/controls/Button.h"

namespace tarvisk::engine {

Button::Button(std::string name) : Control(ControlKind::Button, std::move(name), true) {}

bool Button::Press() {
    if (!AcceptsUserInput()) return false;
    onClick.Invoke();
    return true;
}

bool Button::DoubleClick() {
    if (!AcceptsUserInput()) return false;
    onDoubleClick.Invoke();
    return true;
}

bool Button::PointerDown() {
    if (!IsVisibleInHierarchy()) return false;
    onPointerDown.Invoke();
    return true;
}

void Button::PointerUp() { onPointerUp.Invoke(); }

void Button::PointerExit() { onPointerExit.Invoke(); }

void Button::Fingers(int count, float distance) { onFingers.Invoke(count, distance); }

void Button::SetSprite(std::string sprite) {
    if (sprite_ == sprite) return;
    sprite_ = std::move(sprite);
    NotifyChanged();
}

}  // namespace tarvisk::engine
