#pragma once

#include "hostsim/Terrain.h"

namespace tarvisk::hostsim {

// The antenna's mount on the vehicle: `offset` ahead of the pivot and `height` above it, in the
// vehicle's own axes, which the attitude turns into the scenario frame (x east, y north, z up).
struct LeverArm {
    struct Point {
        double x = 0.0;
        double y = 0.0;
        double z = 0.0;
    };

    double offset = 0.0;
    double height = 0.0;

    // The arm from the pivot to the antenna in the scenario frame.
    Point Turned(const Attitude& attitude) const;
    Point Antenna(const Point& pivot, const Attitude& attitude) const;
    Point Pivot(const Point& antenna, const Attitude& attitude) const;
};

}  // namespace tarvisk::hostsim
