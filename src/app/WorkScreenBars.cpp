#include "app/WorkScreenBars.h"

#include "app/WorkScreenStatus.h"
#include "backend/panels/ConnectivityPanel.h"
#include "ui/FunctionButtons.h"
#include "ui/MainBar.h"
#include "ui/TopBar.h"

namespace tarvisk {

void WorkScreenBars::SetGnssState(const std::string& gnssState) {
    status.SetGnssState(gnssState);
    topBar.SetGnssState(gnssState);
}

void WorkScreenBars::SetImuState(const std::string& imuState) {
    status.SetImuState(imuState);
    topBar.SetImuState(imuState);
}

void WorkScreenBars::SetSteerState(const std::string& steerState) {
    status.SetSteerState(steerState);
    topBar.SetSteerState(steerState);
}

void WorkScreenBars::SetSwitchState(const std::string& switchState) {
    status.SetSwitchState(switchState);
    topBar.SetSwitchState(switchState);
}

void WorkScreenBars::SetSignalState(const std::string& dopState) {
    status.SetSignalState(dopState);
    topBar.SetSignalState(dopState);
}

void WorkScreenBars::SetTelemetryOnline(bool online) {
    status.SetTelemetryOnline(online);
    topBar.SetTelemetryOnline(online);
}

void WorkScreenBars::SetGnssStatus(bool connected) {
    status.SetGnssStatus(connected);
    connectivityPanel.SetGnssStatus(connected);
}

void WorkScreenBars::SetImuStatus(bool connected) {
    status.SetImuStatus(connected);
    connectivityPanel.SetImuStatus(connected);
}

void WorkScreenBars::SetSteerStatus(bool connected) {
    status.SetSteerStatus(connected);
    connectivityPanel.SetSteerStatus(connected);
}

void WorkScreenBars::SetSwitchStatus(bool connected) {
    status.SetSwitchStatus(connected);
    connectivityPanel.SetSwitchStatus(connected);
}

void WorkScreenBars::SetCultivationButtonState(bool state) {
    status.SetCultivationButtonState(state);
    mainBar.SetCultivationButton(state);
}

void WorkScreenBars::SetRevButtonState(bool state) {
    status.SetRevButtonState(state);
    functionButtons.SetReverseButton(state);
}

void WorkScreenBars::SetMiscDetails(const SerializableMiscDetails& details) {
    mainBar.SetMiscDetails(details);
    status.SetMiscDetails(details);
}

SerializableMiscDetails WorkScreenBars::GetMiscDetails() { return mainBar.GetMiscDetails(); }

}  // namespace tarvisk
