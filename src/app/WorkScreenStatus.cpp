#include "app/WorkScreenStatus.h"

#include "vehicle/Vehicle.h"

namespace tarvisk {

WorkScreenStatus::Indicators WorkScreenStatus::Get() const {
    std::lock_guard lock(mutex);
    return indicators;
}

template <class T>
void WorkScreenStatus::Store(T Indicators::*field, const T& value) {
    std::lock_guard lock(mutex);
    if (indicators.*field == value) return;
    indicators.*field = value;
    ++indicators.version;
}

void WorkScreenStatus::SetGnssState(const std::string& v) { Store(&Indicators::gnssState, v); }
void WorkScreenStatus::SetImuState(const std::string& v) { Store(&Indicators::imuState, v); }
void WorkScreenStatus::SetSteerState(const std::string& v) { Store(&Indicators::steerState, v); }
void WorkScreenStatus::SetSwitchState(const std::string& v) { Store(&Indicators::switchState, v); }
void WorkScreenStatus::SetSignalState(const std::string& v) { Store(&Indicators::dopState, v); }
void WorkScreenStatus::SetTelemetryOnline(bool v) { Store(&Indicators::telemetryOnline, v); }
void WorkScreenStatus::SetGnssStatus(bool v) { Store(&Indicators::gnssStatus, v); }
void WorkScreenStatus::SetImuStatus(bool v) { Store(&Indicators::imuStatus, v); }
void WorkScreenStatus::SetSteerStatus(bool v) { Store(&Indicators::steerStatus, v); }
void WorkScreenStatus::SetSwitchStatus(bool v) { Store(&Indicators::switchStatus, v); }
void WorkScreenStatus::SetCultivationButtonState(bool v) { Store(&Indicators::cultivationButtonState, v); }
void WorkScreenStatus::SetRevButtonState(bool v) { Store(&Indicators::revButtonState, v); }

void WorkScreenStatus::SetMiscDetails(const SerializableMiscDetails& details) {
    miscDetails = details;
    if (vehicle) vehicle->InitDistanceTraveled(details.distanceTraveled);
}

SerializableMiscDetails WorkScreenStatus::GetMiscDetails() {
    if (vehicle) miscDetails.distanceTraveled = vehicle->GetDistanceTraveled();
    return miscDetails;
}

} // namespace tarvisk
