#pragma once

#include "hostsim/Scenario.h"

#include <cstdint>
#include <vector>

namespace tarvisk::hostsim {

// Kinematic bicycle model about the rear axle (the pivot point). Positions are in the scenario frame.
//
// Speed follows its demand within the acceleration and braking limits; before it changes direction
// the vehicle comes to a stop and stands for a moment.
//
// The wheels follow their demand through a rate-limited first-order lag. A demand through the steering
// motor goes the way a real motor takes it: the backend turns the demanded angle into an actuator
// command with the steer map in use, the actuator moves the wheels by its own (true) scale, ignores
// errors inside its dead band, and the aggressiveness makes it quicker. A driver's hands turn the
// wheels directly.
//
// On a side slope the tyres slip: the vehicle drifts sideways downhill while it moves (off unless the
// scenario sets a slip factor).
class VehicleModel {
public:
    struct State {
        double x = 0.0;
        double y = 0.0;
        double yaw = 0.0;         // radians counter-clockwise from east
        double steerAngle = 0.0;  // degrees, positive to the left
        double speed = 0.0;       // m/s along the heading, negative when reversing
        double yawRate = 0.0;     // radians per second, counter-clockwise
    };

    struct Demand {
        double speed = 0.0;       // m/s wanted, negative backwards
        double wheelAngle = 0.0;  // degrees wanted at the wheels, positive to the left
        bool motor = false;       // through the steering motor (steer map, dead band and aggressiveness act)
        std::int32_t aggressiveness = 0;
    };

    // The aggressiveness counts from 0 (the motor's own pace) to this; more is taken as this.
    static constexpr std::int32_t maxAggressiveness = 10;

    explicit VehicleModel(const Scenario::Vehicle& config);

    // Puts the vehicle there, already moving at `speed` (m/s, negative backwards).
    void Place(double x, double y, double yaw, double speed = 0.0);
    void SetWheelbase(double metres);
    double Wheelbase() const { return wheelbase; }

    // The steer map the backend converts demanded angles with: one positive integer, actuator counts
    // per degree in hundredths. Anything else leaves the backend's uncalibrated value in use. True
    // when the map was taken.
    bool SetSteerMap(const std::vector<std::int32_t>& map);
    double SteerMapScale() const { return mapScale; }

    // Roll of the ground under the vehicle in degrees, positive when its right side is lower.
    void SetGroundRoll(double degrees) { groundRoll = degrees; }

    // Moves the wheels and the speed towards the demand and the vehicle on by `dt` seconds.
    void Advance(double dt, const Demand& demand);
    // The same with the wheels turned by hand.
    void Advance(double dt, double demandedAngle, double speed);

    // Where the steering actuator stands, in its own counts: what the backend reads off the motor.
    double ActuatorCounts() const;

    const State& GetState() const { return state; }

private:
    void AdvanceSpeed(double dt, double wanted);
    void AdvanceWheels(double dt, const Demand& demand);

    Scenario::Vehicle config;
    double wheelbase;
    double mapScale;
    double groundRoll = 0.0;
    int direction = 0;      // of the last motion: 1 forwards, -1 backwards, 0 not yet moved
    double standing = 0.0;  // seconds at a standstill
    State state;
};

}  // namespace tarvisk::hostsim
