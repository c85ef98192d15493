#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tarvisk::engine {

class IHostBridgeListener;

// The host application's service bridge. The implementation holds the host's application context and
// activity itself, so the operations take only their own arguments. May be called from worker threads.
class IHostBridge {
public:
    // The host's own operation names, for bridges that dispatch by name and for logs of calls.
    struct Op {
        static constexpr std::string_view startBackendService = "startBackendService";
        static constexpr std::string_view stopBackendService = "stopBackendService";
        static constexpr std::string_view enableBluetooth = "enableBluetooth";
        static constexpr std::string_view isBluetoothEnabled = "isBluetoothEnabled";
        static constexpr std::string_view startCalibrationService = "startCalibrationService";
        static constexpr std::string_view stopCalibrationService = "stopCalibrationService";
        static constexpr std::string_view startImuCalibrationService = "startImuCalibrationService";
        static constexpr std::string_view stopImuCalibrationService = "stopImuCalibrationService";
        static constexpr std::string_view startTelemetry = "startTelemetry";
        static constexpr std::string_view stopTelemetry = "stopTelemetry";
        static constexpr std::string_view startProvisioning = "startProvisioning";
        // The host gives this query no name of its own; this one is ours.
        static constexpr std::string_view isInstalledFromStore = "isInstalledFromStore";
        static constexpr std::string_view checkForUpdate = "checkForUpdate";
        static constexpr std::string_view triggerUpdate = "triggerUpdate";
    };

    static constexpr std::string_view stagingChannel = "staging";
    static constexpr std::string_view stableChannel = "stable";

    virtual ~IHostBridge() = default;

    // The string and integer results are the host's; the app ignores them.
    virtual std::string StartBackendService() = 0;
    virtual std::string StopBackendService() = 0;
    virtual bool EnableBluetooth() = 0;
    virtual bool IsBluetoothEnabled() = 0;
    virtual std::string StartCalibrationService() = 0;
    virtual std::string StopCalibrationService() = 0;
    virtual std::string StartImuCalibrationService() = 0;
    virtual std::string StopImuCalibrationService() = 0;
    virtual std::string StartTelemetry() = 0;
    virtual std::string StopTelemetry() = 0;
    virtual std::string StartProvisioning() = 0;
    // True when the app was installed from the app store (its updates then go through the store).
    virtual bool IsInstalledFromStore() = 0;
    // channel: stagingChannel or stableChannel.
    virtual std::int32_t CheckForUpdate(std::string_view channel) = 0;
    virtual std::int32_t TriggerUpdate() = 0;

    // Where the host's update callbacks go; null detaches. The listener must outlive its registration.
    virtual void SetListener(IHostBridgeListener* listener) = 0;
};

}  // namespace tarvisk::engine
