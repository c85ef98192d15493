#pragma once

#include "hostsim/Scenario.h"
#include "hostsim/UtmProjection.h"

#include <cstdint>

namespace tarvisk::hostsim {

// Takes the simulated vehicle from the scenario's own frame (metres east and north of the scenario
// origin, true north at that origin) to a work frame: the UTM grid offset from the work's origin and
// turned by the grid convergence there, so that +Z is true north at the work's origin and +X east.
//
// Origins are in the app's form, which carries no hemisphere: the northing counts from the equator
// in both hemispheres, negative in the south (no 10 000 000 m false northing). The origin proposed
// for a southern scenario is written so, and an app's origin is read so.
class FrameMapper {
public:
    struct WorkOrigin {
        std::int32_t zone = 0;
        double easting = 0.0;
        double northing = 0.0;
        friend bool operator==(const WorkOrigin&, const WorkOrigin&) = default;
    };

    struct Pose {
        double x = 0.0;    // world X, east
        double z = 0.0;    // world Z, north
        double yaw = 0.0;  // degrees counter-clockwise from +X
    };

    // `projection` must outlive the mapper. Throws std::runtime_error when PROJ cannot place the origin.
    FrameMapper(UtmProjection& projection, const Scenario::Origin& origin);

    // The scenario origin in UTM: what the simulator proposes to a work that has no origin.
    const WorkOrigin& ScenarioOrigin() const { return scenarioOrigin; }
    // Until set, the work frame is the scenario's own.
    void SetWorkOrigin(const WorkOrigin& origin);
    const WorkOrigin& GetWorkOrigin() const { return workOrigin; }
    double WorkConvergence() const { return workConvergence; }

    // `yaw` in radians counter-clockwise from east, in the scenario frame.
    Pose ToWork(double x, double y, double yaw);

private:
    UtmProjection::Grid ToWorkZone(double x, double y);

    UtmProjection& projection;
    WorkOrigin scenarioOrigin;
    double scenarioConvergence = 0.0;
    WorkOrigin workOrigin;
    double workConvergence = 0.0;
};

}  // namespace tarvisk::hostsim
