#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "engine/services/IHostBridge.h"
#include "support/FakeCallLog.h"

namespace tarvisk::testing {

// Records every bridge call by the host's operation name; a test fires the host's update callbacks.
class FakeHostBridge : public engine::IHostBridge {
public:
    FakeCallLog calls;

    std::atomic<bool> bluetoothEnabled{true};
    std::atomic<bool> installedFromStore{false};
    std::atomic<std::int32_t> updateAnswer{0};  // result of CheckForUpdate and TriggerUpdate

    // Result of every string operation; empty unless set.
    void SetServiceAnswer(std::string answer);
    // The channel of each CheckForUpdate, in order.
    std::vector<std::string> UpdateChannels() const;
    bool HasListener() const;

    // Each gives false when no listener is set.
    bool EmitUpdateAvailable();
    bool EmitUpdateProgress(const std::string& percent);
    bool EmitUpdateFinished();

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
    std::int32_t CheckForUpdate(std::string_view channel) override;
    std::int32_t TriggerUpdate() override;
    void SetListener(engine::IHostBridgeListener* listener) override;

private:
    std::string ServiceCall(std::string_view op);
    engine::IHostBridgeListener* CurrentListener() const;

    mutable std::mutex mutex;
    std::string serviceAnswer;
    std::vector<std::string> updateChannels;
    engine::IHostBridgeListener* listener = nullptr;
};

}  // namespace tarvisk::testing
