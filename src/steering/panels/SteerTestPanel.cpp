/*
 * Lets the user turn the wheels by hand from a slider. Moving the slider only stores the rounded
 * angle in currValue and shows it; a repeating timer runs Steer, which sends the stored angle.
 * SetActive ties that timer to the panel's visibility, and each showing starts from 0 degrees.
 */
#include "steering/panels/SteerTestPanel.h"

#include "backend/BackendCom.h"
#include "engine/Engine.h"
#include "engine/controls/Button.h"
#include "engine/controls/Panel.h"
#include "engine/controls/Slider.h"
#include "engine/controls/Text.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "settings/LangResolver.h"
#include "settings/Settings.h"
#include "steering/IWheelMotor.h"
#include "steering/Steering.h"
#include "ui/DialogControls.h"

#include <cmath>
#include <cstdio>

namespace tarvisk {

SteerTestPanel::SteerTestPanel(engine::Control& parent, Settings& settings, const BackendCom* backendCom,
                               IWheelMotor* motor, const Steering* steering)
    : settings(settings), backendCom(backendCom), motor(motor), steering(steering) {
    root = &DialogControls::AddRoot(parent, rootName);
    LangResolver::AddLabel(*root, "TitleText", "steer_test_title", "Steering test");
    angleSlider = &root->Add<engine::Slider>("AngleSlider", -maxAngle, maxAngle);
    angleValueText = &root->Add<engine::Text>("AngleValueText");
    auto& close = DialogControls::AddButton(*root, "CloseButton", "close", "Close");
    angleSlider->onValueChanged.AddListener([this](float value) { OnSliderChange(value); });
    close.onClick.AddListener([this] { SetActive(false); });
    OnSliderChange(0.0f);
}

// Scaled in double: 0.125 becomes 12.5 and rounds to 0.12, while 0.375 becomes 37.5 and rounds to
// 0.38.
float SteerTestPanel::Round2(float value) {
    // nearbyint rounds in the default mode: to nearest, halves to even.
    return static_cast<float>(std::nearbyint(static_cast<double>(value) * 100.0) / 100.0);
}

bool SteerTestPanel::IsActive() const { return root && root->IsVisible(); }

void SteerTestPanel::SetActive(bool state) {
    // Without this check a second SetActive(true) would add a second timer and double the sending
    // rate.
    if (!root || state == IsActive()) return;
    root->SetVisible(state);
    engine::Engine* e = node().scene().engine();
    if (!e) return;
    if (state) {
        angleSlider->SetValue(0.0f);
        OnSliderChange(0.0f);
        e->timers().ScheduleRepeating(this, steerPeriod, steerPeriod, [this] { Steer(); });
    } else {
        e->timers().CancelAll(this);
    }
}

void SteerTestPanel::OnSliderChange(float value) {
    currValue = Round2(value);
    char text[32];
    std::snprintf(text, sizeof text, "%.2f\xc2\xb0", static_cast<double>(currValue));
    angleValueText->SetText(text);
}

void SteerTestPanel::Steer() {
    // The timer keeps running while the link is down, so sending resumes by itself when it
    // returns.
    if (!backendCom || !motor || !backendCom->IsConnected()) return;
    // Returns before the send below, so the panel and the engaged controller do not command the
    // motor at once.
    if (steering && steering->GetSteeringState() == SteeringState::active) {
        angleSlider->SetValue(Round2(steering->GetLastSteerAngle()));
        return;
    }
    motor->SendWheelAngle(currValue, settings.SteerAggressivenessFactor());
}

void SteerTestPanel::OnDestroy() {
    // The timer's callback holds `this`, so it must be cancelled before the panel goes.
    if (engine::Engine* e = node().scene().engine()) e->timers().CancelAll(this);
    if (root) root->Destroy();
    root = nullptr;
}

}  // namespace tarvisk
