#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"
#include "engine/time/TimerService.h"

namespace tarvisk::engine {
class Button;
}

namespace tarvisk {

class Actuator;
class CultivationManager;
class PathManager;
class Settings;
class Vehicle;

// Following coverage: the centre line of the nearest finished pass becomes the guidance line, so the
// next pass is laid along the edge of what is done. Every searchPeriod while the mode is on, the pass
// line nearest the front axle is taken when it lies within reachFactor working widths; the lines are
// handed to PathManager as an unnamed reference line, whose parallels the steering then follows just
// as it follows the driver's own lines. Main loop only.
class CultivationReference : public engine::Behaviour {
public:
    using Vector3 = engine::Vector3;

    static constexpr double searchPeriod = 2.0;
    static constexpr float reachFactor = 1.5f;
    static constexpr const char* featureOnIcon = "coverage_follow_on";
    static constexpr const char* featureOffIcon = "coverage_follow_off";

    // Wired when the screen is built; each may be missing (then the mode finds nothing).
    CultivationManager* cultivationManager = nullptr;
    PathManager* pathManager = nullptr;
    Vehicle* vehicle = nullptr;
    Actuator* actuator = nullptr;
    Settings* settings = nullptr;
    // The main bar's button: its picture tells the mode; hidden while a work is only viewed.
    engine::Button* ribbonButton = nullptr;
    // The distance display of the guidance lines.
    std::function<void()> showDistanceMeter;
    std::function<void()> hideDistanceMeter;
    // Run whenever the mode goes on or off (the bar raises its button while on).
    std::function<void(bool)> onStateChanged;

    // The pass line now used as the reference line.
    std::optional<std::vector<Vector3>> closest;
    bool featureState = false;

    void ToggleFeature();
    void StartCultivationReference();
    void StopCultivationReference();
    void FindCultivationReference();

    void Start() override;
    void OnDestroy() override;

private:
    void SetIcon(const char* icon);
    engine::TimerService* Timers() const;
    engine::TimerId search;
};

}  // namespace tarvisk
