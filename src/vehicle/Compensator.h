#pragma once

#include "engine/math/Vector3.h"
#include "vehicle/SimpleMovingAverage.h"

namespace tarvisk {

class Actuator;
class Vehicle;

// Where each position sample enters: the vehicle's real pose and model target, the implement's
// height and the sections' look-ahead distance. Runs on the backend link's worker thread. Either part
// may be absent (a work only viewed has neither).
class Compensator {
public:
    static constexpr int distanceLagWindow = 5;

    Compensator(Vehicle* vehicle, Actuator* actuator) : vehicle(vehicle), actuator(actuator) {}

    // pos = (x, y, z) = (east, north, height) and rot = (roll, pitch, yaw) of a "DataStream" record; yaw
    // is counter-clockwise from east, so the heading is 90 − yaw. Roll and pitch are not used.
    void SetAntennaRealPos(engine::Vector3 pos, engine::Vector3 rot, float deltaTime);
    // The 5-sample moving average of the backend's distanceLag becomes the implement's ahead distance.
    void SetDistanceLag(float lag);

    Vehicle* vehicle;
    Actuator* actuator;
    SimpleMovingAverage distanceLag{distanceLagWindow};
};

}  // namespace tarvisk
