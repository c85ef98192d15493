#pragma once

#include "backend/IBackendCom.h"

namespace tarvisk {

// A backend listener that ignores every call: panels that follow one or two records derive from it and
// override only those.
class BackendComListener : public IBackendCom {
public:
    void OnConnected() override {}
    void OnDisconnected() override {}
    void OnDataStream(const DataStream&) override {}
    void OnGnssStatus(const BTDeviceStatus&) override {}
    void OnImuStatus(const BTDeviceStatus&) override {}
    void OnSteerStatus(const BTDeviceStatus&) override {}
    void OnSwitchStatus(const BTDeviceStatus&) override {}
    void OnUtmStatus(const UtmStatus&) override {}
    void OnWheelAngle(const WheelAngle&) override {}
    void OnSteerMap(const SteerMap&) override {}
    void OnSteerMapCtrl(const SteerMapCtrl&) override {}
    void OnWheelMotorStatus(const WheelMotorStatus&) override {}
    void OnImuReading(const ImuReading&) override {}
    void OnTelemetry(const Telemetry&) override {}
};

}  // namespace tarvisk
