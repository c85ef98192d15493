#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/services/IHostBridgeListener.h"
#include "support/FakeHostBridge.h"
#include "support/FakeUsbCameraManager.h"

namespace tarvisk::testing {
namespace {

struct RecordingListener : engine::IHostBridgeListener {
    std::vector<std::string> events;
    std::function<void()> onAvailable;

    void updateAvailableHandler() override {
        events.push_back("available");
        if (onAvailable) onAvailable();
    }
    void updateProgressHandler(const std::string& percent) override { events.push_back("progress " + percent); }
    void updateFinishedHandler() override { events.push_back("finished"); }
};

TEST(ServicesHostBridge, RecordsEachOperationUnderTheHostsName) {
    struct Case {
        std::function<void(FakeHostBridge&)> call;
        const char* name;
    };
    const std::vector<Case> cases = {
        {[](FakeHostBridge& b) { b.StartBackendService(); }, "startBackendService"},
        {[](FakeHostBridge& b) { b.StopBackendService(); }, "stopBackendService"},
        {[](FakeHostBridge& b) { b.EnableBluetooth(); }, "enableBluetooth"},
        {[](FakeHostBridge& b) { b.IsBluetoothEnabled(); }, "isBluetoothEnabled"},
        {[](FakeHostBridge& b) { b.StartCalibrationService(); }, "startCalibrationService"},
        {[](FakeHostBridge& b) { b.StopCalibrationService(); }, "stopCalibrationService"},
        {[](FakeHostBridge& b) { b.StartImuCalibrationService(); }, "startImuCalibrationService"},
        {[](FakeHostBridge& b) { b.StopImuCalibrationService(); }, "stopImuCalibrationService"},
        {[](FakeHostBridge& b) { b.StartTelemetry(); }, "startTelemetry"},
        {[](FakeHostBridge& b) { b.StopTelemetry(); }, "stopTelemetry"},
        {[](FakeHostBridge& b) { b.StartProvisioning(); }, "startProvisioning"},
        {[](FakeHostBridge& b) { b.IsInstalledFromStore(); }, "isInstalledFromStore"},
        {[](FakeHostBridge& b) { b.CheckForUpdate(engine::IHostBridge::stableChannel); }, "checkForUpdate"},
        {[](FakeHostBridge& b) { b.TriggerUpdate(); }, "triggerUpdate"},
    };
    for (const auto& c : cases) {
        FakeHostBridge bridge;
        c.call(bridge);
        EXPECT_EQ(bridge.calls.Names(), std::vector<std::string>{c.name});
    }
}

TEST(ServicesHostBridge, AnswersAsConfiguredAndKeepsTheUpdateChannels) {
    FakeHostBridge bridge;
    EXPECT_TRUE(bridge.IsBluetoothEnabled());
    EXPECT_EQ(bridge.StartBackendService(), "");

    bridge.bluetoothEnabled = false;
    bridge.installedFromStore = true;
    bridge.updateAnswer = 7;
    bridge.SetServiceAnswer("started");
    EXPECT_FALSE(bridge.IsBluetoothEnabled());
    EXPECT_TRUE(bridge.IsInstalledFromStore());
    EXPECT_EQ(bridge.StartTelemetry(), "started");
    EXPECT_EQ(bridge.CheckForUpdate("staging"), 7);
    EXPECT_EQ(bridge.CheckForUpdate("stable"), 7);
    EXPECT_EQ(bridge.UpdateChannels(), (std::vector<std::string>{"staging", "stable"}));
    EXPECT_EQ(bridge.calls.Count("checkForUpdate"), 2u);
}

TEST(ServicesHostBridge, UpdateCallbacksReachOnlyTheCurrentListener) {
    FakeHostBridge bridge;
    EXPECT_FALSE(bridge.EmitUpdateAvailable());

    RecordingListener listener;
    bridge.SetListener(&listener);
    EXPECT_TRUE(bridge.EmitUpdateAvailable());
    EXPECT_TRUE(bridge.EmitUpdateProgress("42.5"));
    EXPECT_TRUE(bridge.EmitUpdateProgress("n/a"));
    EXPECT_TRUE(bridge.EmitUpdateFinished());
    EXPECT_EQ(listener.events,
              (std::vector<std::string>{"available", "progress 42.5", "progress n/a", "finished"}));

    bridge.SetListener(nullptr);
    EXPECT_FALSE(bridge.HasListener());
    EXPECT_FALSE(bridge.EmitUpdateFinished());
    EXPECT_EQ(listener.events.size(), 4u);
}

TEST(ServicesHostBridge, ListenerMayCallTheBridgeFromItsCallback) {
    FakeHostBridge bridge;
    RecordingListener listener;
    listener.onAvailable = [&] {
        bridge.TriggerUpdate();
        bridge.SetListener(nullptr);
    };
    bridge.SetListener(&listener);
    EXPECT_TRUE(bridge.EmitUpdateAvailable());
    EXPECT_EQ(bridge.calls.Names(), std::vector<std::string>{"triggerUpdate"});
    EXPECT_FALSE(bridge.HasListener());
}

TEST(ServicesHostBridge, CallsFromWorkerThreadsAreAllRecorded) {
    FakeHostBridge bridge;
    constexpr int threads = 8, perThread = 500;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i) {
                if (t % 2) bridge.IsBluetoothEnabled();
                else bridge.CheckForUpdate("stable");
            }
        });
    }
    for (auto& worker : workers) worker.join();
    EXPECT_EQ(bridge.calls.Size(), static_cast<std::size_t>(threads * perThread));
    EXPECT_EQ(bridge.calls.Count("isBluetoothEnabled"), static_cast<std::size_t>(threads / 2 * perThread));
    EXPECT_EQ(bridge.UpdateChannels().size(), static_cast<std::size_t>(threads / 2 * perThread));
}

TEST(ServicesUsbCamera, RecordsEachCallUnderTheHostsName) {
    FakeUsbCameraManager camera;
    camera.Create();
    camera.GetCameraFrame();
    camera.SetImageFlip(true, false);
    camera.StartRecording();
    camera.StopRecording();
    camera.GetSupportedResolutionSize();
    camera.GetSupportedResolution(0);
    camera.Destroy();
    EXPECT_EQ(camera.calls.Names(),
              (std::vector<std::string>{"create", "getCameraFrame", "setImageFlip", "startRecording",
                                        "stopRecording", "getSupportedResolutionSize",
                                        "getSupportedResolution", "destroy"}));
}

TEST(ServicesUsbCamera, FramesAreFullSizeRgb565) {
    EXPECT_EQ(engine::IUsbCameraManager::frameBytes, 1843200);
    const auto frame = FakeUsbCameraManager::SolidFrame(0xF800);  // pure red
    ASSERT_EQ(frame.size(), 1843200u);
    EXPECT_EQ(frame[0], 0x00);
    EXPECT_EQ(frame[1], 0xF8);
    EXPECT_EQ(frame[frame.size() - 1], 0xF8);
}

TEST(ServicesUsbCamera, AnswersAndStateFollowTheCalls) {
    FakeUsbCameraManager camera;
    EXPECT_TRUE(camera.GetCameraFrame().empty());
    camera.SetFrame(FakeUsbCameraManager::SolidFrame(0x07E0));
    EXPECT_EQ(camera.GetCameraFrame().size(), 1843200u);

    camera.SetResolutions({"1280x720", "640x480"});
    EXPECT_EQ(camera.GetSupportedResolutionSize(), 2);
    EXPECT_EQ(camera.GetSupportedResolution(1), "640x480");
    EXPECT_EQ(camera.GetSupportedResolution(2), "");
    EXPECT_EQ(camera.GetSupportedResolution(-1), "");
    EXPECT_EQ(camera.ResolutionIndices(), (std::vector<std::int32_t>{1, 2, -1}));

    camera.SetImageFlip(true, false);
    camera.SetImageFlip(true, true);
    EXPECT_EQ(camera.Flips(), (std::vector<FakeUsbCameraManager::Flip>{{true, false}, {true, true}}));

    camera.Create();
    camera.StartRecording();
    EXPECT_TRUE(camera.IsCreated());
    EXPECT_TRUE(camera.IsRecording());
    camera.StopRecording();
    camera.Destroy();
    EXPECT_FALSE(camera.IsCreated());
    EXPECT_FALSE(camera.IsRecording());
}

TEST(ServicesUsbCamera, FrameCallbackRunsOnTheCallersThreadAndMayCallBack) {
    FakeUsbCameraManager camera;
    EXPECT_FALSE(camera.EmitFrame({}));

    std::size_t received = 0;
    camera.SetFrameCallback([&](const std::vector<std::uint8_t>& frame) {
        received = frame.size();
        camera.GetCameraFrame();
    });
    std::thread worker([&] { EXPECT_TRUE(camera.EmitFrame(FakeUsbCameraManager::SolidFrame(0))); });
    worker.join();
    EXPECT_EQ(received, 1843200u);
    EXPECT_EQ(camera.calls.Count("getCameraFrame"), 1u);

    camera.SetFrameCallback(nullptr);
    EXPECT_FALSE(camera.EmitFrame({}));
}

}  // namespace
}  // namespace tarvisk::testing
