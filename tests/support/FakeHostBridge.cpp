#include "support/FakeHostBridge.h"

#include "engine/services/IHostBridgeListener.h"

namespace tarvisk::testing {

void FakeHostBridge::SetServiceAnswer(std::string answer) {
    std::lock_guard lock(mutex);
    serviceAnswer = std::move(answer);
}

std::vector<std::string> FakeHostBridge::UpdateChannels() const {
    std::lock_guard lock(mutex);
    return updateChannels;
}

bool FakeHostBridge::HasListener() const { return CurrentListener() != nullptr; }

// The listener is called outside the lock: it may call back into the bridge.
bool FakeHostBridge::EmitUpdateAvailable() {
    auto* target = CurrentListener();
    if (target) target->updateAvailableHandler();
    return target != nullptr;
}

bool FakeHostBridge::EmitUpdateProgress(const std::string& percent) {
    auto* target = CurrentListener();
    if (target) target->updateProgressHandler(percent);
    return target != nullptr;
}

bool FakeHostBridge::EmitUpdateFinished() {
    auto* target = CurrentListener();
    if (target) target->updateFinishedHandler();
    return target != nullptr;
}

std::string FakeHostBridge::StartBackendService() { return ServiceCall(Op::startBackendService); }
std::string FakeHostBridge::StopBackendService() { return ServiceCall(Op::stopBackendService); }

bool FakeHostBridge::EnableBluetooth() {
    calls.Record(Op::enableBluetooth);
    return true;
}

bool FakeHostBridge::IsBluetoothEnabled() {
    calls.Record(Op::isBluetoothEnabled);
    return bluetoothEnabled;
}

std::string FakeHostBridge::StartCalibrationService() { return ServiceCall(Op::startCalibrationService); }
std::string FakeHostBridge::StopCalibrationService() { return ServiceCall(Op::stopCalibrationService); }
std::string FakeHostBridge::StartImuCalibrationService() { return ServiceCall(Op::startImuCalibrationService); }
std::string FakeHostBridge::StopImuCalibrationService() { return ServiceCall(Op::stopImuCalibrationService); }
std::string FakeHostBridge::StartTelemetry() { return ServiceCall(Op::startTelemetry); }
std::string FakeHostBridge::StopTelemetry() { return ServiceCall(Op::stopTelemetry); }
std::string FakeHostBridge::StartProvisioning() { return ServiceCall(Op::startProvisioning); }

bool FakeHostBridge::IsInstalledFromStore() {
    calls.Record(Op::isInstalledFromStore);
    return installedFromStore;
}

std::int32_t FakeHostBridge::CheckForUpdate(std::string_view channel) {
    {
        std::lock_guard lock(mutex);
        updateChannels.emplace_back(channel);
    }
    calls.Record(Op::checkForUpdate);
    return updateAnswer;
}

std::int32_t FakeHostBridge::TriggerUpdate() {
    calls.Record(Op::triggerUpdate);
    return updateAnswer;
}

void FakeHostBridge::SetListener(engine::IHostBridgeListener* newListener) {
    std::lock_guard lock(mutex);
    listener = newListener;
}

std::string FakeHostBridge::ServiceCall(std::string_view op) {
    calls.Record(op);
    std::lock_guard lock(mutex);
    return serviceAnswer;
}

engine::IHostBridgeListener* FakeHostBridge::CurrentListener() const {
    std::lock_guard lock(mutex);
    return listener;
}

}  // namespace tarvisk::testing
