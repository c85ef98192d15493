#include "steering/WheelPlayCompensator.h"

#include <algorithm>

namespace tarvisk {

float WheelPlayCompensator::Command(float demand) {
    demand = std::clamp(demand, -limit, limit);
    if (play <= 0.0f) return demand;
    // The direction changes only when the demand lies on the other side of the wheels; on the wheels
    // themselves the last direction stays, and the command keeps them where they are.
    if (demand > wheels)
        direction = 1;
    else if (demand < wheels)
        direction = -1;
    const float command = std::clamp(demand + static_cast<float>(direction) * play, -limit, limit);
    // The wheels end within the play of the command: pushed along when it lies further away, left
    // where they are otherwise.
    wheels = std::clamp(wheels, command - play, command + play);
    return command;
}

void WheelPlayCompensator::Reset(float at) {
    wheels = std::clamp(at, -limit, limit);
    direction = 0;
}

}  // namespace tarvisk
