#pragma once

#include "engine/scene/Component.h"

namespace tarvisk {

namespace engine {
class Control;
class Panel;
class Slider;
class Text;
}  // namespace engine

class BackendCom;
class IWheelMotor;
class Settings;
class Steering;

// A test of the steering motor: while shown, sends the wheel angle chosen on the slider ten times a
// second. While the steering controller is engaged it sends nothing and its slider follows the
// controller's angle instead.
//
// Controls, under the parent given, hidden until SetActive(true): "SteerTestPanel" with "TitleText",
// the slider "AngleSlider" (degrees, positive to the left), its value "AngleValueText" and the button
// "CloseButton".
class SteerTestPanel : public engine::Behaviour {
public:
    static constexpr const char* rootName = "SteerTestPanel";
    static constexpr double steerPeriod = 0.1;
    static constexpr float maxAngle = 35.0f;

    // Builds the controls under `parent`, which must outlive this behaviour's node. `backendCom` is the
    // link (nothing is sent while it is down), `motor` the steering motor's link over it (the work
    // screen's BackendWheelMotor); `steering` may be null. All given must outlive the panel.
    SteerTestPanel(engine::Control& parent, Settings& settings, const BackendCom* backendCom, IWheelMotor* motor,
                   const Steering* steering);

    void SetActive(bool state);
    bool IsActive() const;
    // The slider moved: the angle to send, rounded to 2 decimals (halves to even).
    void OnSliderChange(float value);
    // Every steerPeriod while shown.
    void Steer();

    void OnDestroy() override;

    float currValue = 0.0f;

    Settings& settings;
    const BackendCom* backendCom;
    IWheelMotor* motor;
    const Steering* steering;

    engine::Panel* root = nullptr;
    engine::Slider* angleSlider = nullptr;
    engine::Text* angleValueText = nullptr;

    // Rounds to 2 decimals, halves to even.
    static float Round2(float value);
};

}  // namespace tarvisk
