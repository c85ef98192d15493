#include "hostsim/Scenario.h"

#include "hostsim/RouteBuilder.h"

namespace tarvisk::hostsim {

Scenario::Passes Scenario::DefaultPasses() {
    return Passes{};
}

Scenario Scenario::Default() {
    Scenario scenario;
    scenario.route.waypoints = RouteBuilder::Passes(DefaultPasses());
    scenario.gnss.sequence = {
        {"fix", 2.0, "moderate", 0.3},
        {"rtk-float", 3.0, "moderate", 0.05},
        {"rtk-fixed", -1.0, "excellent", 0.0},
    };
    scenario.telemetry.provisioning = {
        {"in_progress", 3.0},
        {"active", -1.0},
    };
    return scenario;
}

}  // namespace tarvisk::hostsim
