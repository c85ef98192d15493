#pragma once

#include "hostsim/Scenario.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvisk::hostsim {

// The backend's side of the steer-map calibration: each drive runs for the stage's duration and is
// judged on the wheel angle at its end; "finish" after three good drives gives the scenario's map.
class SteerCalibration {
public:
    enum class Stage : std::int32_t { Idle = 0, Straight = 1, Left = 2, Right = 3, Finishing = 4 };

    // What to send back.
    struct Answer {
        std::optional<std::string> verdict;               // a "SteerMapCtrl" cmd, e.g. "left_ok"
        std::optional<std::vector<std::int32_t>> steerMap;  // a "SteerMap"
    };

    explicit SteerCalibration(const Scenario::Calibration& config);

    // A command from the app at `now`. False for a command this side does not know.
    bool Command(std::string_view cmd, double now);

    // Runs on to `now`; `wheelAngle` is the measured angle in degrees.
    Answer Update(double now, double wheelAngle);

    Stage CurrentStage() const { return stage; }
    // The angle the simulated driver holds the wheel at during a drive.
    std::optional<double> DriverAngle() const;

    // Drops everything, as when the calibration service stops. Attempts stay counted.
    void Purge();

private:
    void Begin(Stage next, double now);

    Scenario::Calibration config;
    Stage stage = Stage::Idle;
    double stageEnd = 0.0;
    bool straightOk = false;
    bool leftOk = false;
    bool rightOk = false;
    std::int32_t straightAttempts = 0;
    std::int32_t leftAttempts = 0;
    std::int32_t rightAttempts = 0;
};

}  // namespace tarvisk::hostsim
