#pragma once

#include <string>

namespace tarvisk {

// A state change of one Bluetooth device link ("GnssStatus", "ImuStatus", "SteerStatus", "SwitchStatus").
struct BTDeviceStatus {
    struct Result {
        std::string MAC; // may be empty
        std::string status;

        friend bool operator==(const Result&, const Result&) = default;
    };

    std::string ev;
    Result result;

    friend bool operator==(const BTDeviceStatus&, const BTDeviceStatus&) = default;
};

} // namespace tarvisk
