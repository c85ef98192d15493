#pragma once

#include <string>

namespace tarvisk {

// The configuration keeps these as 32-bit values; the wire carries them widened to 64 bits.
struct SetVehicleDimensionsMsg {
    std::string ev;
    double Wheelbase = 0.0;
    double AntennaHeight = 0.0;
    double AntennaOffset = 0.0;
    double ImuRollOffset = 0.0;

    friend bool operator==(const SetVehicleDimensionsMsg&, const SetVehicleDimensionsMsg&) = default;
};

} // namespace tarvisk
