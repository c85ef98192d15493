#pragma once

#include <cstdint>

namespace tarvisk {

// Where the steering controller's commands go: the backend link in the app (BackendWheelMotor), a
// recorder in tests. Called from the main loop and from the backend's worker threads.
class IWheelMotor {
public:
    virtual ~IWheelMotor() = default;

    // Degrees, positive to the left; the aggressiveness goes to the motor unchanged.
    virtual void SendWheelAngle(float angle, std::int32_t aggressiveness) = 0;
    virtual void SendWheelMotorStatus(std::uint32_t status) = 0;
};

}  // namespace tarvisk
