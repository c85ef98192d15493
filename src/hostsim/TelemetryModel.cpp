#include "hostsim/TelemetryModel.h"

namespace tarvisk::hostsim {

TelemetryModel::TelemetryModel(const Scenario::Telemetry& config) : config(config), settled(config.initial) {}

void TelemetryModel::StartProvisioning(double now) {
    if (config.provisioning.empty()) return;
    // A provisioning that is still running is replaced; one that has ended leaves its result.
    if (provisioningSince) settled = Status(now);
    provisioningSince = now;
}

void TelemetryModel::SetRunning(bool on) {
    running = on;
}

std::string TelemetryModel::Status(double now) const {
    if (!provisioningSince) return settled;
    double elapsed = now - *provisioningSince;
    for (const auto& step : config.provisioning) {
        if (step.duration < 0.0 || elapsed < step.duration) return step.status;
        elapsed -= step.duration;
    }
    return config.provisioning.back().status;
}

bool TelemetryModel::Online(double now) const {
    return running && config.online && Status(now) == "active";
}

}  // namespace tarvisk::hostsim
