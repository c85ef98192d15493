#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarvisk {

// A usable calibration result holds exactly one element.
struct SteerMap {
    std::string ev;
    std::vector<std::int32_t> map;

    friend bool operator==(const SteerMap&, const SteerMap&) = default;
};

} // namespace tarvisk
