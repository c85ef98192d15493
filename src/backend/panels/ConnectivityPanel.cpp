#include "backend/panels/ConnectivityPanel.h"

#include "backend/BackendCom.h"
#include "engine/controls/Button.h"
#include "engine/controls/Image.h"
#include "engine/controls/Panel.h"
#include "settings/LangResolver.h"

namespace tarvisk {

namespace {

constexpr ConnectivityPanel::Device kDevices[] = {ConnectivityPanel::Device::gnss, ConnectivityPanel::Device::imu,
                                                  ConnectivityPanel::Device::steer, ConnectivityPanel::Device::sw};
constexpr const char* kRowNames[] = {"Gnss", "Imu", "Steer", "Switch"};
constexpr const char* kSpriteNames[] = {"gnss", "imu", "steer", "switch"};
constexpr const char* kNameIdentifiers[] = {"device_gnss", "device_imu", "device_steer", "device_switch"};
constexpr const char* kNameTexts[] = {"GNSS receiver", "IMU sensor", "Steering motor", "Section switch box"};

}  // namespace

ConnectivityPanel::ConnectivityPanel(engine::Control& parent, BackendCom* backendCom) : backendCom(backendCom) {
    root = &parent.Add<engine::Panel>(rootName);
    LangResolver::AddLabel(*root, "Title", "connectivity_title", "Devices");
    for (Device device : kDevices) {
        const int i = static_cast<int>(device);
        Row& row = rows[i];
        row.onSprite = std::string("connectivity_") + kSpriteNames[i] + "_on";
        row.offSprite = std::string("connectivity_") + kSpriteNames[i] + "_off";
        row.panel = &root->Add<engine::Panel>(kRowNames[i]);
        row.icon = &row.panel->Add<engine::Image>("Icon", row.offSprite);
        LangResolver::AddLabel(*row.panel, "Name", kNameIdentifiers[i], kNameTexts[i]);
        row.button = &row.panel->Add<engine::Button>("SearchButton");
        LangResolver::AddLabel(*row.button, "Caption", "connectivity_search", "Search");
        row.busyCircle = &row.panel->Add<engine::Image>("BusyCircle");
        row.busyCircle->SetVisible(false);
        row.button->onClick.AddListener([this, device] { SearchAgain(device); });
    }
}

std::atomic<bool>& ConnectivityPanel::StatusOf(Device device) {
    switch (device) {
        case Device::gnss: return gnssStatus;
        case Device::imu: return imuStatus;
        case Device::steer: return steerStatus;
        case Device::sw: break;
    }
    return switchStatus;
}

std::atomic<bool>& ConnectivityPanel::MarkOf(Device device) {
    switch (device) {
        case Device::gnss: return gnssNeedUpdate;
        case Device::imu: return imuNeedUpdate;
        case Device::steer: return steerNeedUpdate;
        case Device::sw: break;
    }
    return switchNeedUpdate;
}

void ConnectivityPanel::SetStatus(Device device, bool status) {
    // The flag before the mark: whoever sees the mark sees this flag or a newer one.
    StatusOf(device).store(status);
    MarkOf(device).store(true);
}

void ConnectivityPanel::SetGnssStatus(bool status) { SetStatus(Device::gnss, status); }
void ConnectivityPanel::SetImuStatus(bool status) { SetStatus(Device::imu, status); }
void ConnectivityPanel::SetSteerStatus(bool status) { SetStatus(Device::steer, status); }
void ConnectivityPanel::SetSwitchStatus(bool status) { SetStatus(Device::sw, status); }

void ConnectivityPanel::SetActive(bool active) { root->SetVisible(active); }

void ConnectivityPanel::OnGnssButtonClick() { SearchAgain(Device::gnss); }
void ConnectivityPanel::OnImuButtonClick() { SearchAgain(Device::imu); }
void ConnectivityPanel::OnSteerButtonClick() { SearchAgain(Device::steer); }
void ConnectivityPanel::OnSwitchButtonClick() { SearchAgain(Device::sw); }

void ConnectivityPanel::SearchAgain(Device device) {
    Row& row = GetRow(device);
    row.button->SetVisible(false);
    row.busyCircle->SetVisible(true);
    if (!backendCom) return;
    switch (device) {
        case Device::gnss: backendCom->SendGnssConnect(); break;
        case Device::imu: backendCom->SendImuConnect(); break;
        case Device::steer: backendCom->SendSteerConnect(); break;
        case Device::sw: backendCom->SendSwitchConnect(); break;
    }
}

void ConnectivityPanel::Update() {
    for (Device device : kDevices) Apply(device);
}

void ConnectivityPanel::Apply(Device device) {
    if (!MarkOf(device).exchange(false)) return;
    const bool on = StatusOf(device).load();
    Row& row = GetRow(device);
    row.busyCircle->SetVisible(false);
    row.icon->SetSprite(on ? row.onSprite : row.offSprite);
    row.button->SetVisible(!on);
}

void ConnectivityPanel::OnDestroy() {
    if (root) root->Destroy();
    root = nullptr;
}

}  // namespace tarvisk
