#include "ui/SelectableButton.h"

#include "engine/controls/Button.h"
#include "engine/controls/Image.h"

namespace tarvisk {

engine::Button& SelectableButton::BuildControls(engine::Control& parent, std::string name) {
    auto& button = parent.Add<engine::Button>(std::move(name));
    button.Add<engine::Image>("Shadow").SetVisible(false);
    button.Add<engine::Image>("Cover");
    return button;
}

SelectableButton::SelectableButton(engine::Control& button)
    : SelectableButton(button, button.FindChild("Shadow"), button.FindChild("Cover")) {}

SelectableButton::SelectableButton(engine::Control& button, engine::Control* shadow, engine::Control* cover)
    : button(button), shadow(shadow), cover(cover) {}

void SelectableButton::SetActive(bool state) {
    const float scale = state ? resizeScale : 1.0f;
    button.SetLocalScale({scale, scale});
    if (shadow) shadow->SetVisible(state);
    if (cover) cover->SetVisible(!state);
    active = state;
}

}  // namespace tarvisk
