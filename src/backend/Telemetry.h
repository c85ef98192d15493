#pragma once

#include <string>

namespace tarvisk {

// `provisioningStatus`: "inactive", "in_progress", "failed" or "active".
struct Telemetry {
    std::string ev;
    std::string provisioningStatus;
    bool telemetryOnline = false;

    friend bool operator==(const Telemetry&, const Telemetry&) = default;
};

} // namespace tarvisk
