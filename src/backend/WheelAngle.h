#pragma once

#include <cstdint>
#include <string>

namespace tarvisk {

// Sent: the demanded steering-wheel angle; received: the measured one (`aggr` ignored).
struct WheelAngle {
    std::string ev;
    float angle = 0.0f;     // degrees, positive to the left
    std::int32_t aggr = 0;  // steering aggressiveness of the active configuration

    friend bool operator==(const WheelAngle&, const WheelAngle&) = default;
};

} // namespace tarvisk
