#pragma once

#include "hostsim/Scenario.h"

namespace tarvisk::hostsim {

// Kinematic bicycle model about the rear axle (the pivot point), with a steering actuator that follows
// its demand through a rate-limited first-order lag. Positions are in the scenario frame.
class VehicleModel {
public:
    struct State {
        double x = 0.0;
        double y = 0.0;
        double yaw = 0.0;         // radians counter-clockwise from east
        double steerAngle = 0.0;  // degrees, positive to the left
        double speed = 0.0;       // m/s along the heading, negative when reversing
    };

    explicit VehicleModel(const Scenario::Vehicle& config);

    void Place(double x, double y, double yaw);
    void SetWheelbase(double metres);
    double Wheelbase() const { return wheelbase; }

    // Moves the wheels towards `demandedAngle` (clamped to the steering's range) and the vehicle on by
    // `dt` seconds at `speed`.
    void Advance(double dt, double demandedAngle, double speed);

    const State& GetState() const { return state; }

private:
    Scenario::Vehicle config;
    double wheelbase;
    State state;
};

}  // namespace tarvisk::hostsim
