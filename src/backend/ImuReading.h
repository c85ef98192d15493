#pragma once

#include <string>

namespace tarvisk {

// Raw IMU attitude angles.
struct ImuReading {
    std::string ev;
    float roll = 0.0f;
    float pitch = 0.0f;
    float yaw = 0.0f;

    friend bool operator==(const ImuReading&, const ImuReading&) = default;
};

} // namespace tarvisk
