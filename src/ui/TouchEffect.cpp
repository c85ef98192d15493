#include "ui/TouchEffect.h"

#include "engine/Engine.h"
#include "engine/controls/Button.h"
#include "engine/controls/ControlTree.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/services/IVibrator.h"
#include "ui/AppSound.h"

namespace tarvisk {

TouchEffect::TouchEffect(engine::Control& control) : control(control), button(dynamic_cast<engine::Button*>(&control)) {
    if (button) {
        button->onPointerDown.AddListener([this, token = std::weak_ptr<int>(alive)] {
            if (!token.expired()) OnPointerDown();
        });
    }
}

void TouchEffect::OnPointerDown() {
    if (button && !button->AcceptsUserInput()) return;
    if (engine::Engine* e = node().scene().engine(); e && e->services.vibrator)
        e->services.vibrator->Vibrate(vibrationMilliseconds, vibrationAmplitude);
    AppSound::PlayClickSound();
}

bool TouchEffect::Hits(engine::Vector3 screenPoint) const {
    engine::ControlTree* tree = control.tree();
    if (!tree) return false;
    for (const engine::Control* c = tree->HitTest(tree->ScreenToCanvas(screenPoint)); c; c = c->parent())
        if (c == &control) return true;
    return false;
}

void TouchEffect::Update() {
    if (button) return;
    engine::Engine* e = node().scene().engine();
    if (!e) return;
    const engine::Input& input = e->input();
    bool pressed = input.GetMouseButtonDown(0) && Hits(input.mousePosition());
    for (int i = 0; !pressed && i < input.touchCount(); ++i) {
        const engine::Touch touch = input.GetTouch(i);
        pressed = touch.phase == engine::TouchPhase::Began && Hits({touch.position.x, touch.position.y, 0.0f});
    }
    if (pressed) OnPointerDown();
}

void TouchEffect::AddToButtons(engine::Node& node, engine::Control& root) {
    if (dynamic_cast<engine::Button*>(&root)) node.AddComponent<TouchEffect>(root);
    for (int i = 0; i < root.ChildCount(); ++i) AddToButtons(node, root.GetChild(i));
}

}  // namespace tarvisk
