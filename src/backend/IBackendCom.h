#pragma once

#include "backend/BTDeviceStatus.h"
#include "backend/DataStream.h"
#include "backend/ImuReading.h"
#include "backend/SteerMap.h"
#include "backend/SteerMapCtrl.h"
#include "backend/Telemetry.h"
#include "backend/UtmStatus.h"
#include "backend/WheelAngle.h"
#include "backend/WheelMotorStatus.h"

namespace tarvisk {

// A listener of the backend link. Every call comes on one of the link's worker threads, TCP and UDP
// records possibly on two threads at once: store what is needed and apply it on the main loop, or
// guard it.
class IBackendCom {
public:
    virtual ~IBackendCom() = default;
    virtual void OnConnected() = 0;
    virtual void OnDisconnected() = 0;
    virtual void OnDataStream(const DataStream& dataStream) = 0;
    virtual void OnGnssStatus(const BTDeviceStatus& devStatus) = 0;
    virtual void OnImuStatus(const BTDeviceStatus& devStatus) = 0;
    virtual void OnSteerStatus(const BTDeviceStatus& devStatus) = 0;
    virtual void OnSwitchStatus(const BTDeviceStatus& devStatus) = 0;
    virtual void OnUtmStatus(const UtmStatus& utmStatus) = 0;
    virtual void OnWheelAngle(const WheelAngle& wheelAngle) = 0;
    virtual void OnSteerMap(const SteerMap& steerMap) = 0;
    virtual void OnSteerMapCtrl(const SteerMapCtrl& steerMapCtrl) = 0;
    virtual void OnWheelMotorStatus(const WheelMotorStatus& motorStatus) = 0;
    virtual void OnImuReading(const ImuReading& imuReading) = 0;
    virtual void OnTelemetry(const Telemetry& telemetry) = 0;
};

} // namespace tarvisk
