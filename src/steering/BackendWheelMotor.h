#pragma once

#include "steering/IWheelMotor.h"

#include <cstdint>

namespace tarvisk {

class BackendCom;

// The steering motor as the backend link reaches it: "WheelAngle" and "WheelMotorStatus" records.
class BackendWheelMotor final : public IWheelMotor {
public:
    // `backend` must outlive this object.
    explicit BackendWheelMotor(BackendCom& backend) : backend(backend) {}

    void SendWheelAngle(float angle, std::int32_t aggressiveness) override;
    void SendWheelMotorStatus(std::uint32_t status) override;

private:
    BackendCom& backend;
};

}  // namespace tarvisk
