#include "ui/TopBar.h"

#include "engine/Engine.h"
#include "engine/controls/Image.h"
#include "engine/controls/Panel.h"
#include "engine/controls/Text.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "settings/LangResolver.h"
#include "storage/StoragePaths.h"
#include "storage/WorkStorage.h"
#include "ui/DialogControls.h"

#include <chrono>
#include <ctime>

namespace tarvisk {

namespace {

TopBar::LocalTime SystemLocalTime() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_hour, local.tm_min};
}

std::string TwoDigits(int value) {
    std::string text = std::to_string(value);
    return text.size() < 2 ? "0" + text : text;
}

// "connected" shows a device's icon, "device-not-found" and "disconnected" hide it, anything else
// leaves it as it is.
void ShowDevice(engine::Image& icon, const std::string& state) {
    if (state == "connected")
        icon.SetVisible(true);
    else if (state == "device-not-found" || state == "disconnected")
        icon.SetVisible(false);
}

}  // namespace

TopBar::TopBar(engine::Control& parent) : localTime(SystemLocalTime) {
    root = &parent.Add<engine::Panel>(rootName);
    sigStateImage = &root->Add<engine::Image>("SigStateImage", signalDisconnected);
    sigValueImage = &root->Add<engine::Image>("SigValueImage");
    rtkStateImage = &root->Add<engine::Image>("RtkStateImage");
    imuImage = &root->Add<engine::Image>("ImuImage", "imu");
    steerImage = &root->Add<engine::Image>("SteerImage", "steer");
    switchImage = &root->Add<engine::Image>("SwitchImage", "switch");
    telemetryIndicator = &root->Add<engine::Image>("TelemetryIndicator", "telemetry");
    timeText = &root->Add<engine::Text>("TimeText");
    workModeText = &LangResolver::AddLabel(*root, "WorkModeText", "work_mode_working", "Work");
    workNameText = &root->Add<engine::Text>("WorkNameText");
    for (engine::Image* hidden : {sigValueImage, rtkStateImage, imuImage, steerImage, switchImage, telemetryIndicator})
        hidden->SetVisible(false);
}

void TopBar::SetWork(const std::string& workFileName, bool archiveMode) {
    if (archiveMode)
        DialogControls::ShowTranslated(*workModeText, "work_mode_viewing", "Viewing only (archive)");
    else
        DialogControls::ShowTranslated(*workModeText, "work_mode_working", "Work");
    workNameText->SetText(WorkDisplayName(workFileName));
}

std::string TopBar::WorkDisplayName(const std::string& workFileName) {
    const std::size_t extensionSize = WorkStorage::extension.size();
    if (workFileName.size() <= extensionSize || !StoragePaths::HasExtensionIgnoringCase(workFileName, WorkStorage::extension))
        return workFileName;
    return workFileName.substr(0, workFileName.size() - extensionSize);
}

void TopBar::Store(std::string States::*field, const std::string& value) {
    std::lock_guard lock(statesMutex);
    if (current.*field == value) return;
    current.*field = value;
    shouldUpdate.store(true);
}

std::string TopBar::Read(std::string States::*field) const {
    std::lock_guard lock(statesMutex);
    return current.*field;
}

void TopBar::SetGnssState(const std::string& gnssState) { Store(&States::gnss, gnssState); }
void TopBar::SetImuState(const std::string& imuState) { Store(&States::imu, imuState); }
void TopBar::SetSteerState(const std::string& steerState) { Store(&States::steer, steerState); }
void TopBar::SetSwitchState(const std::string& switchState) { Store(&States::sw, switchState); }
void TopBar::SetSignalState(const std::string& dopState) { Store(&States::dop, dopState); }

void TopBar::SetTelemetryOnline(bool state) {
    telemetryOnline.store(state);
    shouldUpdate.store(true);
}

std::string TopBar::GetGnssState() const { return Read(&States::gnss); }
std::string TopBar::GetImuState() const { return Read(&States::imu); }
std::string TopBar::GetSteerState() const { return Read(&States::steer); }
std::string TopBar::GetSwitchState() const { return Read(&States::sw); }
std::string TopBar::GetDopState() const { return Read(&States::dop); }

void TopBar::Start() {
    ShowTime();
    if (engine::Engine* e = node().scene().engine())
        e->timers().ScheduleRepeating(this, clockPeriod, clockPeriod, [this] { ShowTime(); });
}

void TopBar::OnDestroy() {
    if (engine::Engine* e = node().scene().engine()) e->timers().CancelAll(this);
    if (root) root->Destroy();
    root = nullptr;
}

void TopBar::ShowTime() {
    if (!localTime) return;
    const LocalTime t = localTime();
    timeText->SetText(TwoDigits(t.hour) + ":" + TwoDigits(t.minute));
}

void TopBar::Update() {
    // Cleared before the values are read, so that a change arriving meanwhile is drawn next frame.
    if (!shouldUpdate.exchange(false)) return;
    States states;
    {
        std::lock_guard lock(statesMutex);
        states = current;
    }
    Redraw(states);
}

void TopBar::Redraw(const States& states) {
    const std::string& gnss = states.gnss;
    if (gnss == "disconnected") {
        sigStateImage->SetVisible(true);
        sigStateImage->SetSprite(signalDisconnected);
        sigValueImage->SetVisible(false);
        rtkStateImage->SetVisible(false);
    } else if (gnss == "connected" || gnss == "invalid-data") {
        sigStateImage->SetVisible(true);
        sigStateImage->SetSprite(signalIvalideData);
        sigValueImage->SetVisible(false);
        rtkStateImage->SetVisible(false);
    } else if (gnss == "fix") {
        sigStateImage->SetVisible(false);
        sigValueImage->SetVisible(true);
        rtkStateImage->SetVisible(false);
    } else if (gnss == "rtk-float" || gnss == "rtk-fixed") {
        sigStateImage->SetVisible(false);
        sigValueImage->SetVisible(true);
        rtkStateImage->SetVisible(true);
        rtkStateImage->SetSprite(gnss == "rtk-float" ? rtkFloat : rtkFixed);
    }

    ShowDevice(*imuImage, states.imu);
    ShowDevice(*steerImage, states.steer);
    ShowDevice(*switchImage, states.sw);

    const std::string& dop = states.dop;
    if (dop == "poor")
        sigValueImage->SetSprite(signalValue1);
    else if (dop == "moderate")
        sigValueImage->SetSprite(signalValue2);
    else if (dop == "excellent")
        sigValueImage->SetSprite(signalValue3);

    telemetryIndicator->SetVisible(telemetryOnline.load());
}

}  // namespace tarvisk
