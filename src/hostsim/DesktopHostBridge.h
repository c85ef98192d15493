#pragma once

#include "engine/services/IHostBridge.h"
#include "hostsim/Scenario.h"
#include "hostsim/Simulator.h"

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace tarvisk::hostsim {

// The host application's service bridge on a desktop. The backend service, and the calibration
// services (which on a tablet run the same protocol while the settings screen is shown), are the
// simulator: it runs while any of them is started. Telemetry and provisioning drive the simulator's
// enrolment state; Bluetooth is always there; there is no app store and never an update.
class DesktopHostBridge final : public engine::IHostBridge {
public:
    struct Options {
        bool bluetoothEnabled = true;
        // For runs that exercise the app's update dialogs: the check reports an update and the
        // update reports its progress, as a host would.
        bool updateAvailable = false;
        // Where the host keeps the tablet's telemetry enrolment between runs, as a host does (its
        // status in one line); empty: the scenario's initial status every run.
        std::filesystem::path enrolmentFile;
    };

    // The ports the app's link uses: the simulator's TCP port and the app's own UDP port.
    struct LinkPorts {
        std::uint16_t tcp = 0;
        std::uint16_t udp = 0;
    };

    // A TCP port or app UDP port of 0 in the simulator's endpoints is taken here, a free one from the
    // system, and kept for the bridge's life: the simulator listens on it each time it starts, and the
    // app's link is given it (GetLinkPorts). So another app or backend on the usual ports is never met.
    // Throws std::system_error when no free port can be had, and what Simulator's constructor throws.
    DesktopHostBridge(Scenario scenario, Simulator::Options simulatorOptions);
    DesktopHostBridge(Scenario scenario, Simulator::Options simulatorOptions, Options options);
    ~DesktopHostBridge() override;

    Simulator& GetSimulator() { return simulator; }
    LinkPorts GetLinkPorts() const { return ports; }

    // Stands for the user switching Bluetooth off in the system settings (the devices' links drop);
    // EnableBluetooth switches it on.
    void SetBluetoothEnabled(bool enabled);
    // Whether the next update check finds an update (Options::updateAvailable until changed here).
    void SetUpdateAvailable(bool available);
    // The channels of every CheckForUpdate, in order.
    std::vector<std::string> UpdateChecks() const;

    // "" on success, else the reason the service could not start.
    std::string StartBackendService() override;
    std::string StopBackendService() override;
    bool EnableBluetooth() override;
    bool IsBluetoothEnabled() override;
    std::string StartCalibrationService() override;
    std::string StopCalibrationService() override;
    std::string StartImuCalibrationService() override;
    std::string StopImuCalibrationService() override;
    std::string StartTelemetry() override;
    std::string StopTelemetry() override;
    std::string StartProvisioning() override;
    bool IsInstalledFromStore() override;
    // The callbacks run on the calling thread before these return.
    std::int32_t CheckForUpdate(std::string_view channel) override;
    std::int32_t TriggerUpdate() override;
    void SetListener(engine::IHostBridgeListener* listener) override;

private:
    enum class User { Backend, Calibration, ImuCalibration };

    std::string Want(User user, bool wanted);
    engine::IHostBridgeListener* Listener() const;

    static Simulator::Options WithPorts(Simulator::Options options, LinkPorts ports);
    static Scenario WithEnrolment(Scenario scenario, const Options& options);
    void KeepEnrolment();

    LinkPorts ports;
    Simulator simulator;
    Options options;

    mutable std::mutex mutex;
    bool backendWanted = false;
    bool calibrationWanted = false;
    bool imuCalibrationWanted = false;
    bool bluetoothEnabled;
    bool updateAvailable;
    std::vector<std::string> updateChecks;
    engine::IHostBridgeListener* listener = nullptr;
};

}  // namespace tarvisk::hostsim
