#pragma once

#include "hostsim/NoiseSource.h"
#include "hostsim/Scenario.h"

#include <cstdint>

namespace tarvisk::hostsim {

// The IMU: the vehicle's roll and pitch as the sensor gives them, with its mounting error on the roll
// and white noise on both. Degrees; roll positive with the right side down, pitch with the nose up.
class ImuModel {
public:
    ImuModel(const Scenario::Imu& config, std::uint32_t seed);

    struct Reading {
        double roll = 0.0;
        double pitch = 0.0;
    };
    Reading Measure(double trueRoll, double truePitch);

private:
    Scenario::Imu config;
    NoiseSource noise;
};

}  // namespace tarvisk::hostsim
