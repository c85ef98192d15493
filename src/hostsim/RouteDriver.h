#pragma once

#include "hostsim/Scenario.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace tarvisk::hostsim {

// The scripted driver: pure pursuit along the scenario's route, keeping track of where on the route
// it is so that passes that lie side by side are never confused.
//
// When it takes the wheel over from someone else it first holds the course it finds, then steers back
// to the route gently: the wheels at most `returnAngle` and turned at most `returnRate`, starting from
// where they stand.
class RouteDriver {
public:
    struct HandBack {
        double hold = 2.0;          // seconds on the course found
        double returnAngle = 20.0;  // degrees
        double returnRate = 10.0;   // degrees per second
    };

    // At least two waypoints; `lookAhead` > 0.
    RouteDriver(std::vector<Scenario::Point> waypoints, bool loop, double lookAhead, HandBack handBack);
    RouteDriver(std::vector<Scenario::Point> waypoints, bool loop, double lookAhead)
        : RouteDriver(std::move(waypoints), loop, lookAhead, HandBack{}) {}

    // The wheel angle in degrees (positive to the left) for a vehicle whose rear axle is at (x, y),
    // heading `yaw` (radians counter-clockwise from east): pure pursuit towards the route.
    double Steer(double x, double y, double yaw, double wheelbase);

    // Takes the wheel over, standing at `wheelAngle` degrees, from someone else.
    void TakeOver(double x, double y, double yaw, double wheelAngle);
    // The wheel angle for the next `dt` seconds: the hand-back after a take-over, else Steer.
    double Drive(double dt, double x, double y, double yaw, double wheelbase);
    bool HandingBack() const { return handingBack; }

    // After someone else has steered: continue from the nearest part of the route that runs the way
    // the vehicle points.
    void Relocate(double x, double y, double yaw);

    // A route that does not loop has been driven to its end.
    bool AtEnd() const { return atEnd; }
    // Metres still to drive along a route that does not loop, as of the last Steer; infinite on a loop.
    double DistanceToEnd() const { return toEnd; }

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

    double SegmentLength(std::size_t s) const;

    std::vector<Scenario::Point> points;
    bool loop;
    double lookAhead;
    HandBack handBack;
    std::size_t segment = 0;
    bool atEnd = false;
    double toEnd;

    bool handingBack = false;
    bool holding = false;
    double heldFor = 0.0;
    double heldYaw = 0.0;
    double demand = 0.0;  // degrees, what the hands hold the wheel at during a hand-back
};

}  // namespace tarvisk::hostsim
