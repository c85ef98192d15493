#pragma once

#include "hostsim/Scenario.h"

#include <optional>
#include <string>

namespace tarvisk::hostsim {

// The host's telemetry: the enrolment status, which provisioning moves through the scenario's steps,
// and whether telemetry is running. Times are the clock's, since the host keeps this state whether or
// not the backend service runs.
class TelemetryModel {
public:
    explicit TelemetryModel(const Scenario::Telemetry& config);

    void StartProvisioning(double now);
    void SetRunning(bool running);
    bool IsRunning() const { return running; }

    std::string Status(double now) const;
    bool Online(double now) const;

private:
    Scenario::Telemetry config;
    std::string settled;  // the status once the running provisioning, if any, is over
    std::optional<double> provisioningSince;
    bool running = false;
};

}  // namespace tarvisk::hostsim
