#include "hostsim/DesktopHostBridge.h"

#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "engine/services/IHostBridgeListener.h"

namespace tarvisk::hostsim {

DesktopHostBridge::DesktopHostBridge(Scenario scenario, Simulator::Options simulatorOptions)
    : DesktopHostBridge(std::move(scenario), std::move(simulatorOptions), Options{}) {}

namespace {

DesktopHostBridge::LinkPorts ChoosePorts(const LinkServer::Endpoints& endpoints) {
    DesktopHostBridge::LinkPorts ports{endpoints.tcpPort, endpoints.appUdpPort};
    if (ports.tcp == 0 || ports.udp == 0) {
        const LinkServer::FreePorts free = LinkServer::PickFreePorts();
        if (ports.tcp == 0) ports.tcp = free.tcp;
        if (ports.udp == 0) ports.udp = free.udp;
    }
    return ports;
}

}  // namespace

Simulator::Options DesktopHostBridge::WithPorts(Simulator::Options options, LinkPorts ports) {
    options.endpoints.tcpPort = ports.tcp;
    options.endpoints.appUdpPort = ports.udp;
    return options;
}

namespace {

// The enrolment outcomes a host keeps; a provisioning under way is not one.
bool IsSettledEnrolment(std::string_view status) {
    return status == "inactive" || status == "active" || status == "failed";
}

}  // namespace

Scenario DesktopHostBridge::WithEnrolment(Scenario scenario, const Options& options) {
    if (options.enrolmentFile.empty()) return scenario;
    if (auto text = engine::Files::ReadAllText(options.enrolmentFile)) {
        while (!text->empty() && (text->back() == '\n' || text->back() == '\r')) text->pop_back();
        if (IsSettledEnrolment(*text)) scenario.telemetry.initial = *text;
    }
    return scenario;
}

void DesktopHostBridge::KeepEnrolment() {
    if (options.enrolmentFile.empty()) return;
    const std::string status = simulator.GetSnapshot().telemetryStatus;
    if (!IsSettledEnrolment(status)) return;
    const auto written = engine::Files::WriteAtomically(options.enrolmentFile, status + "\n");
    if (!written) engine::Log::Warning("DesktopHostBridge: telemetry enrolment not kept: " + written.error);
}

DesktopHostBridge::DesktopHostBridge(Scenario scenario, Simulator::Options simulatorOptions, Options options)
    : ports(ChoosePorts(simulatorOptions.endpoints)),
      simulator(WithEnrolment(std::move(scenario), options), WithPorts(std::move(simulatorOptions), ports)),
      options(options),
      bluetoothEnabled(options.bluetoothEnabled),
      updateAvailable(options.updateAvailable) {
    if (!bluetoothEnabled) simulator.SetBluetoothEnabled(false);
}

DesktopHostBridge::~DesktopHostBridge() {
    KeepEnrolment();
    simulator.Stop();
}

std::string DesktopHostBridge::Want(User user, bool wanted) {
    // One lock for the whole change, so that a start and a stop from two threads cannot cross.
    std::lock_guard lock(mutex);
    switch (user) {
        case User::Backend: backendWanted = wanted; break;
        case User::Calibration: calibrationWanted = wanted; break;
        case User::ImuCalibration: imuCalibrationWanted = wanted; break;
    }
    if (user == User::Calibration) simulator.SetCalibrationService(wanted);
    if (user == User::ImuCalibration) simulator.SetImuCalibrationService(wanted);

    if (backendWanted || calibrationWanted || imuCalibrationWanted) {
        std::string error;
        if (!simulator.Start(&error)) return error;
    } else {
        simulator.Stop();
    }
    return "";
}

std::string DesktopHostBridge::StartBackendService() {
    return Want(User::Backend, true);
}

std::string DesktopHostBridge::StopBackendService() {
    return Want(User::Backend, false);
}

bool DesktopHostBridge::EnableBluetooth() {
    SetBluetoothEnabled(true);
    return true;
}

bool DesktopHostBridge::IsBluetoothEnabled() {
    std::lock_guard lock(mutex);
    return bluetoothEnabled;
}

void DesktopHostBridge::SetBluetoothEnabled(bool enabled) {
    // Under the lock, so that two switches from two threads reach the simulator in their order.
    std::lock_guard lock(mutex);
    if (enabled == bluetoothEnabled) return;
    bluetoothEnabled = enabled;
    simulator.SetBluetoothEnabled(enabled);
}

std::string DesktopHostBridge::StartCalibrationService() {
    return Want(User::Calibration, true);
}

std::string DesktopHostBridge::StopCalibrationService() {
    return Want(User::Calibration, false);
}

std::string DesktopHostBridge::StartImuCalibrationService() {
    return Want(User::ImuCalibration, true);
}

std::string DesktopHostBridge::StopImuCalibrationService() {
    return Want(User::ImuCalibration, false);
}

std::string DesktopHostBridge::StartTelemetry() {
    simulator.SetTelemetryRunning(true);
    // The app starts telemetry once an enrolment has come through: kept from here on.
    KeepEnrolment();
    return "";
}

std::string DesktopHostBridge::StopTelemetry() {
    simulator.SetTelemetryRunning(false);
    return "";
}

std::string DesktopHostBridge::StartProvisioning() {
    // On a tablet the host scans the enrolment QR code here; the scenario decides how that goes.
    simulator.StartProvisioning();
    return "";
}

bool DesktopHostBridge::IsInstalledFromStore() {
    return false;
}

void DesktopHostBridge::SetListener(engine::IHostBridgeListener* newListener) {
    std::lock_guard lock(mutex);
    listener = newListener;
}

engine::IHostBridgeListener* DesktopHostBridge::Listener() const {
    std::lock_guard lock(mutex);
    return listener;
}

std::vector<std::string> DesktopHostBridge::UpdateChecks() const {
    std::lock_guard lock(mutex);
    return updateChecks;
}

void DesktopHostBridge::SetUpdateAvailable(bool available) {
    std::lock_guard lock(mutex);
    updateAvailable = available;
}

std::int32_t DesktopHostBridge::CheckForUpdate(std::string_view channel) {
    bool available = false;
    {
        std::lock_guard lock(mutex);
        updateChecks.emplace_back(channel);
        available = updateAvailable;
    }
    // Called without the lock: a listener may call straight back into the bridge.
    if (auto* l = Listener()) {
        if (available)
            l->updateAvailableHandler();
        else
            l->updateFinishedHandler();
    }
    return 0;
}

std::int32_t DesktopHostBridge::TriggerUpdate() {
    bool available = false;
    {
        std::lock_guard lock(mutex);
        available = updateAvailable;
    }
    if (auto* l = Listener()) {
        if (available)
            for (const char* percent : {"0", "50", "100"}) l->updateProgressHandler(percent);
        l->updateFinishedHandler();
    }
    return 0;
}

}  // namespace tarvisk::hostsim
