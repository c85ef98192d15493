#include "ui/RibbonButton.h"

#include "engine/controls/Button.h"
#include "engine/controls/Control.h"

#include <utility>

namespace tarvisk {

namespace {

engine::Button* FirstButton(engine::Control& control) {
    if (auto* button = dynamic_cast<engine::Button*>(&control)) return button;
    for (int i = 0; i < control.ChildCount(); ++i)
        if (engine::Button* found = FirstButton(control.GetChild(i))) return found;
    return nullptr;
}

}  // namespace

void RibbonButton::SetActive() {
    // Only the height changes: the ribbon's layout owns the horizontal place.
    item.SetLocalPosition({item.localPosition().x, -activeHeight});
    active = true;
}

void RibbonButton::SetInactive() {
    item.SetLocalPosition({0.0f, 0.0f});
    active = false;
}

engine::Button* RibbonButton::GetButton() {
    if (!lookedUp) {
        button = FirstButton(item);
        lookedUp = true;
    }
    return button;
}

void RibbonButton::SetSprite(std::string sprite) {
    if (engine::Button* b = GetButton()) b->SetSprite(std::move(sprite));
}

void RibbonButton::SetVisible(bool visible) {
    if (engine::Button* b = GetButton()) b->SetVisible(visible);
}

void RibbonButton::SetInteractable(bool interactable) {
    if (engine::Button* b = GetButton()) b->SetInteractable(interactable);
}

}  // namespace tarvisk
