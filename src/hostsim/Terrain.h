#pragma once

#include "hostsim/Scenario.h"

namespace tarvisk::hostsim {

// Attitude of the vehicle in radians: yaw counter-clockwise from east, pitch positive with the nose
// up, roll positive with the right side down.
struct Attitude {
    double yaw = 0.0;
    double pitch = 0.0;
    double roll = 0.0;
};

// The ground of the scenario frame (x east, y north, metres): a tilted plane with rolling waves on it.
class Terrain {
public:
    Terrain(const Scenario::Terrain& config, double baseHeight);

    double Height(double x, double y) const;

    struct Gradient {
        double east = 0.0;  // rise per metre east
        double north = 0.0;
    };
    Gradient Slope(double x, double y) const;

    // The attitude of a vehicle standing at (x, y) heading `yaw`, its wheels on the ground.
    Attitude Under(double x, double y, double yaw) const;

private:
    struct Wave {
        double amplitude;
        double wavenumber;  // radians per metre
        double east;        // unit direction of the wave
        double north;
        double phase;
    };

    double baseHeight;
    Gradient tilt;  // of the plane
    std::vector<Wave> waves;
};

}  // namespace tarvisk::hostsim
