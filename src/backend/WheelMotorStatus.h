#pragma once

#include <cstdint>
#include <string>

namespace tarvisk {

struct WheelMotorStatus {
    // Bit 0 of `status`: the motor has been blocked.
    static constexpr std::uint32_t BlockedBit = 1u;

    std::string ev;
    std::uint32_t status = 0;

    friend bool operator==(const WheelMotorStatus&, const WheelMotorStatus&) = default;
};

} // namespace tarvisk
