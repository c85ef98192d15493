#pragma once

#include "hostsim/Scenario.h"

#include <vector>

namespace tarvisk::hostsim {

// Turns a pass pattern into the closed waypoint loop the simulated driver follows.
class RouteBuilder {
public:
    // Distance between the points of a turn's half circle, at most.
    static constexpr double arcStep = 2.0;

    // The passes 0 .. count-1 and back to 1, each joined to the next by a half circle beyond its end;
    // the loop closes from pass 1 to pass 0. Needs count >= 2, length > 0, spacing > 0.
    static std::vector<Scenario::Point> Passes(const Scenario::Passes& passes);
};

}  // namespace tarvisk::hostsim
