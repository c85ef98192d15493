#pragma once

#include "hostsim/Scenario.h"

#include <cstddef>
#include <vector>

namespace tarvisk::hostsim {

// The scripted driver: pure pursuit along the scenario's route, keeping track of where on the route
// it is so that passes that lie side by side are never confused.
class RouteDriver {
public:
    // At least two waypoints; `lookAhead` > 0.
    RouteDriver(std::vector<Scenario::Point> waypoints, bool loop, double lookAhead);

    // The wheel angle in degrees (positive to the left) for a vehicle whose rear axle is at (x, y),
    // heading `yaw` (radians counter-clockwise from east).
    double Steer(double x, double y, double yaw, double wheelbase);

    // After someone else has steered: continue from the nearest part of the route that runs the way
    // the vehicle points.
    void Relocate(double x, double y, double yaw);

    // A route that does not loop has been driven to its end.
    bool AtEnd() const { return atEnd; }

    const Scenario::Point& StartPoint() const { return points.front(); }
    // Direction of the first leg, radians counter-clockwise from east.
    double StartYaw() const;

private:
    struct Projection {
        double t = 0.0;         // along the segment, 0 at its start, 1 at its end (unclamped)
        double distance = 0.0;  // from the point to the segment
    };

    std::size_t SegmentCount() const { return loop ? points.size() : points.size() - 1; }
    std::size_t Next(std::size_t segment) const { return (segment + 1) % points.size(); }
    Projection Project(std::size_t segment, double x, double y) const;

    std::vector<Scenario::Point> points;
    bool loop;
    double lookAhead;
    std::size_t segment = 0;
    bool atEnd = false;
};

}  // namespace tarvisk::hostsim
