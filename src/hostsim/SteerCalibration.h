#pragma once

#include "hostsim/Scenario.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvisk::hostsim {

// The backend's side of the steer-map calibration. Each drive runs for the stage's duration and is
// judged on the wheel angle at its end. Over the end of each drive the backend also reads the steering
// actuator's counts and measures the wheel angle from how the vehicle turns (yaw rate, speed and
// wheelbase); "finish" after three good drives fits counts against angle and answers the slope as the
// steer map: actuator counts per degree, in hundredths.
class SteerCalibration {
public:
    enum class Stage : std::int32_t { Idle = 0, Straight = 1, Left = 2, Right = 3, Finishing = 4 };

    // What to send back.
    struct Answer {
        std::optional<std::string> verdict;               // a "SteerMapCtrl" cmd, e.g. "left_ok"
        std::optional<std::vector<std::int32_t>> steerMap;  // a "SteerMap"
    };

    // One reading of the vehicle during a drive.
    struct Reading {
        double wheelAngle = 0.0;  // degrees, positive to the left
        double counts = 0.0;      // where the steering actuator stands
        double speed = 0.0;       // m/s
        double yawRate = 0.0;     // radians per second, counter-clockwise
        double wheelbase = 0.0;   // metres, as the backend knows it
    };

    // Readings over this much of a drive's end go into the map (half the drive when it is shorter).
    static constexpr double measuredSpan = 1.0;
    // Below this speed the turning of the vehicle tells nothing about its wheels.
    static constexpr double minSpeed = 0.3;

    explicit SteerCalibration(const Scenario::Calibration& config);

    // A command from the app at `now`. False for a command this side does not know.
    bool Command(std::string_view cmd, double now);

    // Runs on to `now` with what the vehicle does then.
    Answer Update(double now, const Reading& reading);

    Stage CurrentStage() const { return stage; }
    // The angle the simulated driver holds the wheel at during a drive.
    std::optional<double> DriverAngle() const;

    // Drops everything, as when the calibration service stops. Attempts stay counted.
    void Purge();

private:
    // A drive's mean counts and measured angle over its end.
    struct Sums {
        double counts = 0.0;
        double angle = 0.0;
        std::int32_t n = 0;
    };

    void Begin(Stage next, double now);
    std::vector<std::int32_t> Map() const;

    Scenario::Calibration config;
    Stage stage = Stage::Idle;
    double stageEnd = 0.0;
    bool straightOk = false;
    bool leftOk = false;
    bool rightOk = false;
    Sums running;  // of the drive under way
    Sums straight;
    Sums left;
    Sums right;
    std::int32_t straightAttempts = 0;
    std::int32_t leftAttempts = 0;
    std::int32_t rightAttempts = 0;
};

}  // namespace tarvisk::hostsim
