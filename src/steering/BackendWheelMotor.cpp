#include "steering/BackendWheelMotor.h"

#include "backend/BackendCom.h"

namespace tarvisk {

void BackendWheelMotor::SendWheelAngle(float angle, std::int32_t aggressiveness) {
    backend.SendWheelAngle(angle, aggressiveness);
}

void BackendWheelMotor::SendWheelMotorStatus(std::uint32_t status) { backend.SendWheelMotorStatus(status); }

}  // namespace tarvisk
