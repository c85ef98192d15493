#pragma once

#include "hostsim/Scenario.h"

#include <cstdint>
#include <random>

namespace tarvisk::hostsim {

// The receiver's solution: the scenario's state sequence from the moment it connects, and seeded
// position noise, the same for every run of a scenario.
class GnssModel {
public:
    explicit GnssModel(const Scenario::Gnss& config);

    // The receiver (re)connects at `now`: the sequence starts again.
    void Restart(double now);

    const Scenario::GnssStep& Current(double now) const;

    // The next noise offset (east, north) for a standard deviation of `sigma` metres.
    struct Offset {
        double x = 0.0;
        double y = 0.0;
    };
    Offset Noise(double sigma);

private:
    double Uniform();

    Scenario::Gnss config;
    double connectedAt = 0.0;
    std::mt19937 generator;
};

}  // namespace tarvisk::hostsim
