#include "vehicle/Compensator.h"

#include "coverage/Actuator.h"
#include "vehicle/Vehicle.h"

namespace tarvisk {

void Compensator::SetAntennaRealPos(engine::Vector3 pos, engine::Vector3 rot, float deltaTime) {
    if (vehicle) vehicle->SetRealPositionAndHeading(pos, 90.0f - rot.z, deltaTime);
    if (actuator) actuator->SetRealHeight(pos.z);
}

void Compensator::SetDistanceLag(float lag) {
    const float smoothed = distanceLag.Update(lag);
    if (actuator) actuator->SetAheadDistance(smoothed);
}

}  // namespace tarvisk
