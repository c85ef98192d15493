#include "hostsim/Scenario.h"

#include "hostsim/RouteBuilder.h"

namespace tarvisk::hostsim {

Scenario::Passes Scenario::DefaultPasses() {
    return Passes{};
}

Scenario::Terrain Scenario::DefaultTerrain() {
    Terrain terrain;
    terrain.slope = 1.0;
    terrain.downhill = 90.0;
    return terrain;
}

Scenario Scenario::WithoutNoise() const {
    Scenario quiet = *this;
    for (GnssError* error : {&quiet.gnss.errors.fix, &quiet.gnss.errors.rtkFloat, &quiet.gnss.errors.rtkFixed}) {
        error->horizontal = 0.0;
        error->vertical = 0.0;
        error->jitter = 0.0;
        error->heading = 0.0;
    }
    quiet.imu.noise = 0.0;
    return quiet;
}

Scenario Scenario::Default() {
    Scenario scenario;
    scenario.route.waypoints = RouteBuilder::Passes(DefaultPasses());
    scenario.gnss.sequence = {
        {"fix", 2.0, "moderate"},
        {"rtk-float", 3.0, "moderate"},
        {"rtk-fixed", -1.0, "excellent"},
    };
    scenario.telemetry.provisioning = {
        {"in_progress", 3.0},
        {"active", -1.0},
    };
    return scenario;
}

}  // namespace tarvisk::hostsim
