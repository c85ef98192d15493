#pragma once

#include <cstdint>

namespace tarvisk {

// The auto-steer controller's state; stored and compared as integers by the displays that read it.
// `blocked` and `inactive` behave alike: both show the off icon and both may be engaged.
enum class SteeringState : std::int32_t {
    disconnected = 0, // no steering motor: button disabled
    blocked = 1,      // motor present, not engaged; entered when it connects or reports a block
    inactive = 2,     // motor present, disengaged by the driver or the program
    active = 3,       // engaged: wheel angles are sent
};

}  // namespace tarvisk
