#pragma once

#include <cstdint>
#include <string>

namespace tarvisk {

// The open work's frame origin; the backend gives DataStream positions relative to it.
struct SetUtmMetadataMsg {
    std::string ev;
    std::int32_t UtmZone = 0;
    double EZero = 0.0; // m
    double NZero = 0.0; // m

    friend bool operator==(const SetUtmMetadataMsg&, const SetUtmMetadataMsg&) = default;
};

} // namespace tarvisk
