#include <gtest/gtest.h>

#include "support/core/FakeBackend.h"
#include "backend/BackendCom.h"
#include "backend/panels/TelemetryActivationCtrl.h"
#include "engine/Engine.h"
#include "engine/controls/Button.h"
#include "engine/controls/Image.h"
#include "engine/controls/Panel.h"
#include "engine/controls/Text.h"
#include "engine/controls/Toggle.h"
#include "engine/io/DataDirectory.h"
#include "engine/io/TempDirectory.h"
#include "engine/log/Log.h"
#include "engine/log/LogCapture.h"
#include "engine/scene/Node.h"
#include "engine/time/ManualClock.h"
#include "settings/Settings.h"
#include "support/FakeHostBridge.h"
#include "support/FrameLoopDriver.h"
#include "support/core/RecordingListener.h"

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tarvisk {
namespace {

using engine::Button;
using engine::LogCapture;
using engine::LogLevel;
using testing::FrameLoopDriver;

Telemetry Record(const std::string& state, bool online) { return {"Telemetry", state, online}; }

class TelemetryActivationCtrlTest : public ::testing::Test {
protected:
    engine::TempDirectory folder{"tarvisk-telemetry-"};
    engine::DataDirectory data{folder.Path()};
    Settings settings{data};
    testing::FakeHostBridge bridge;
    // Made by the tests that need a link; outlive the engine, so that the controller leaves the link first.
    std::unique_ptr<testing::FakeBackend> backend;
    std::unique_ptr<BackendCom> link;
    engine::ManualClock clock;
    engine::Engine engine{clock, 1};
    LogCapture log;
    TelemetryActivationCtrl* ctrl = nullptr;
    bool consoleWasEnabled = true;

    void SetUp() override {
        consoleWasEnabled = engine::Log::IsConsoleEnabled();
        engine::Log::SetConsoleEnabled(false);
        settings.Start();
        engine.services.hostBridge = &bridge;
    }
    void TearDown() override { engine::Log::SetConsoleEnabled(consoleWasEnabled); }

    void Make(BackendCom* backendCom = nullptr) {
        ctrl = &engine.scene().CreateNode("Ui").AddComponent<TelemetryActivationCtrl>(engine.controls().root(), settings,
                                                                                        backendCom);
        Frame();
    }
    void Frame() { FrameLoopDriver::RunFrames(engine.loop(), clock, 1, 0.02); }
    // The record as the link delivers it: on a worker thread, handled on the next frame.
    void Receive(const Telemetry& t) {
        std::thread worker([&] { ctrl->OnTelemetry(t); });
        worker.join();
        Frame();
    }

    template <class T = engine::Control>
    T& Get(const std::string& path) {
        return engine.controls().Get<T>("Canvas/TelemetryPanel/" + path);
    }
    engine::Toggle& Toggle() { return Get<engine::Toggle>("TelemetryActiveToggle"); }
    bool PanelOpen() { return Get<engine::Panel>("ActivationPanel").IsVisible(); }
    // The status indications shown, by control name.
    std::vector<std::string> Shown() {
        std::vector<std::string> shown;
        for (const char* name : {"StatusNotActive", "StatusRegistrationFailed", "StatusOffline", "StatusOnline"})
            if (Get(name).IsVisible()) shown.push_back(name);
        if (Get("ActivationPanel/LoadingBar").IsVisible()) shown.push_back("LoadingBar");
        return shown;
    }
    bool StoredTelemetryActive() {
        Settings reread(data);
        EXPECT_TRUE(reread.Load());
        return reread.TelemetryActive();
    }
    using Names = std::vector<std::string>;
};

TEST_F(TelemetryActivationCtrlTest, ControlsHaveStablePathsAndTranslatableStatusTexts) {
    Make();
    const struct {
        const char* name;
        const char* identifier;
        const char* english;
    } statuses[] = {{"StatusNotActive", "telemetry_not_active", "Not active"},
                    {"StatusRegistrationFailed", "telemetry_registration_failed", "Registration failed"},
                    {"StatusOffline", "telemetry_offline", "Offline"},
                    {"StatusOnline", "telemetry_online", "Online"}};
    for (const auto& status : statuses) {
        EXPECT_EQ(Get<engine::Text>(status.name).langIdentifier(), status.identifier) << status.name;
        EXPECT_EQ(Get<engine::Text>(status.name).text(), status.english) << status.name;
    }
    for (const char* name : {"ActivationPanel/ScanQrButton", "ActivationPanel/KeepProvisioningButton",
                             "ActivationPanel/CancelButton"})
        EXPECT_NE(engine.controls().Find<Button>(std::string("Canvas/TelemetryPanel/") + name), nullptr) << name;
    EXPECT_NE(engine.controls().Find<engine::Image>("Canvas/TelemetryPanel/ActivationPanel/LoadingBar"), nullptr);
}

// After a restart the toggle and the status agree before the host has said anything: a setting that
// is on shows telemetry as switched on but not yet online, never as "not active".
TEST_F(TelemetryActivationCtrlTest, StartsWithTheToggleOfTheSettingWithoutActingOnIt) {
    const std::pair<bool, Names> cases[] = {{false, {"StatusNotActive"}}, {true, {"StatusOffline"}}};
    for (const auto& [active, shown] : cases) {
        settings.SetTelemetryActive(active);
        Make();
        EXPECT_EQ(Toggle().isOn(), active);
        EXPECT_EQ(settings.TelemetryActive(), active);
        EXPECT_EQ(bridge.calls.Size(), 0u);
        EXPECT_FALSE(PanelOpen());
        EXPECT_EQ(Shown(), shown) << active;
        // The host's first report settles it.
        Receive(Record("active", true));
        EXPECT_EQ(Shown(), active ? Names{"StatusOnline"} : Names{"StatusNotActive"}) << active;
        EXPECT_EQ(Toggle().isOn(), active);
        ctrl->node().DestroyImmediate();
    }
}

TEST_F(TelemetryActivationCtrlTest, AnActiveReportNobodyAskedForOnlyRefreshesTheStatus) {
    struct Case {
        bool setting;
        bool online;
        Names shown;
    };
    const Case cases[] = {
        {false, true, {"StatusNotActive"}},
        {true, true, {"StatusOnline"}},
        {true, false, {"StatusOffline"}},
    };
    for (const Case& c : cases) {
        settings.SetTelemetryActive(c.setting);
        Make();
        Receive(Record("active", c.online));
        EXPECT_EQ(Shown(), c.shown) << c.setting << c.online;
        EXPECT_EQ(settings.TelemetryActive(), c.setting);
        EXPECT_EQ(Toggle().isOn(), c.setting);
        EXPECT_FALSE(PanelOpen());
        EXPECT_EQ(bridge.calls.Size(), 0u);
        ctrl->node().DestroyImmediate();
    }
}

TEST_F(TelemetryActivationCtrlTest, SwitchingOnOpensTheEnrolmentPanelWithTheToggleStillOff) {
    Make();
    ASSERT_TRUE(Toggle().Click());
    EXPECT_FALSE(Toggle().isOn());
    EXPECT_TRUE(ctrl->awaitingActivation);
    EXPECT_TRUE(ctrl->panelWaitingForUserDecision);
    EXPECT_TRUE(PanelOpen());
    EXPECT_TRUE(Get("ActivationPanel/ScanQrButton").IsInteractable());
    EXPECT_FALSE(Get("ActivationPanel/KeepProvisioningButton").IsInteractable()) << "no enrolment reported";
    EXPECT_FALSE(settings.TelemetryActive());
    EXPECT_EQ(bridge.calls.Size(), 0u);
}

TEST_F(TelemetryActivationCtrlTest, ScanningEnrolsAndTheActiveReportActivates) {
    Make();
    Toggle().Click();
    ASSERT_TRUE(Get<Button>("ActivationPanel/ScanQrButton").Press());
    EXPECT_EQ(bridge.calls.Names(), Names{"startProvisioning"});
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Provisioning: START"));
    EXPECT_FALSE(Get("ActivationPanel/ScanQrButton").IsInteractable());
    EXPECT_FALSE(Get("ActivationPanel/KeepProvisioningButton").IsInteractable());
    EXPECT_TRUE(Get("ActivationPanel/LoadingBar").IsVisible());
    EXPECT_FALSE(ctrl->panelWaitingForUserDecision);
    EXPECT_TRUE(PanelOpen());

    Receive(Record("in_progress", false));
    EXPECT_EQ(Shown(), (Names{"StatusNotActive", "LoadingBar"}));
    EXPECT_TRUE(PanelOpen());

    Receive(Record("active", true));
    EXPECT_TRUE(settings.TelemetryActive());
    EXPECT_TRUE(StoredTelemetryActive());
    EXPECT_EQ(bridge.calls.Names(), (Names{"startProvisioning", "startTelemetry"}));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Telemetry: START"));
    EXPECT_TRUE(Toggle().isOn());
    EXPECT_FALSE(PanelOpen());
    EXPECT_FALSE(ctrl->awaitingActivation);
    EXPECT_EQ(Shown(), Names{"StatusOnline"});
}

TEST_F(TelemetryActivationCtrlTest, AFailedEnrolmentLeavesTheSettingOff) {
    Make();
    Toggle().Click();
    Get<Button>("ActivationPanel/ScanQrButton").Press();
    Receive(Record("failed", false));
    EXPECT_FALSE(settings.TelemetryActive());
    EXPECT_FALSE(Toggle().isOn());
    EXPECT_FALSE(ctrl->awaitingActivation);
    EXPECT_FALSE(PanelOpen());
    EXPECT_EQ(Shown(), Names{"StatusRegistrationFailed"});
    EXPECT_EQ(bridge.calls.Names(), Names{"startProvisioning"});

    // Nothing awaited any more: a later success only refreshes the status.
    Receive(Record("active", true));
    EXPECT_FALSE(settings.TelemetryActive());
    EXPECT_EQ(Shown(), Names{"StatusNotActive"});
}

TEST_F(TelemetryActivationCtrlTest, AnExistingEnrolmentCanBeKept) {
    Make();
    Receive(Record("active", false));
    Toggle().Click();
    EXPECT_TRUE(Get("ActivationPanel/KeepProvisioningButton").IsInteractable());
    ASSERT_TRUE(Get<Button>("ActivationPanel/KeepProvisioningButton").Press());
    EXPECT_TRUE(settings.TelemetryActive());
    EXPECT_TRUE(StoredTelemetryActive());
    EXPECT_TRUE(Toggle().isOn());
    EXPECT_FALSE(PanelOpen());
    EXPECT_EQ(bridge.calls.Names(), Names{"startTelemetry"});
    EXPECT_EQ(Shown(), Names{"StatusOffline"});
}

TEST_F(TelemetryActivationCtrlTest, AnActiveReportWhileTheUserDecidesOnlyRefreshesThePanel) {
    Make();
    Toggle().Click();
    Receive(Record("active", true));
    EXPECT_TRUE(PanelOpen());
    EXPECT_TRUE(ctrl->awaitingActivation);
    EXPECT_TRUE(Get("ActivationPanel/KeepProvisioningButton").IsInteractable());
    EXPECT_FALSE(settings.TelemetryActive());
    EXPECT_EQ(bridge.calls.Size(), 0u);

    // Opened again after a report of an enrolment in progress, the panel offers no keeping.
    Get<Button>("ActivationPanel/CancelButton").Press();
    Receive(Record("in_progress", false));
    Toggle().Click();
    EXPECT_FALSE(Get("ActivationPanel/KeepProvisioningButton").IsInteractable());
}

TEST_F(TelemetryActivationCtrlTest, CancelEndsTheWait) {
    Make();
    Toggle().Click();
    ASSERT_TRUE(Get<Button>("ActivationPanel/CancelButton").Press());
    EXPECT_FALSE(PanelOpen());
    EXPECT_FALSE(ctrl->awaitingActivation);
    Receive(Record("active", true));
    EXPECT_FALSE(settings.TelemetryActive());
    EXPECT_EQ(bridge.calls.Size(), 0u);
}

TEST_F(TelemetryActivationCtrlTest, SwitchingOffDeactivates) {
    settings.SetTelemetryActive(true);
    Make();
    Receive(Record("active", true));
    ASSERT_TRUE(Toggle().Click());
    EXPECT_FALSE(Toggle().isOn());
    EXPECT_FALSE(settings.TelemetryActive());
    EXPECT_FALSE(StoredTelemetryActive());
    EXPECT_EQ(bridge.calls.Names(), Names{"stopTelemetry"});
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Telemetry: STOP"));
    EXPECT_EQ(Shown(), Names{"StatusNotActive"});
}

TEST_F(TelemetryActivationCtrlTest, AnInactiveReportSwitchesAnActiveSettingOff) {
    struct Case {
        bool setting;
        Names calls;
    };
    const Case cases[] = {{true, {"stopTelemetry"}}, {false, {}}};
    for (const Case& c : cases) {
        settings.SetTelemetryActive(c.setting);
        bridge.calls.Clear();
        Make();
        Receive(Record("inactive", false));
        EXPECT_FALSE(settings.TelemetryActive());
        EXPECT_FALSE(Toggle().isOn());
        EXPECT_EQ(bridge.calls.Names(), c.calls);
        EXPECT_EQ(Shown(), Names{"StatusNotActive"});
        ctrl->node().DestroyImmediate();
    }
}

TEST_F(TelemetryActivationCtrlTest, OnlyTheLaterOfTwoRecordsBetweenFramesIsHandled) {
    Make();
    Toggle().Click();
    std::thread worker([this] {
        ctrl->OnTelemetry(Record("failed", false));
        ctrl->OnTelemetry(Record("in_progress", false));
    });
    worker.join();
    EXPECT_EQ(ctrl->lastTelemetry, std::nullopt) << "nothing handled before the frame";
    Frame();
    EXPECT_EQ(ctrl->lastTelemetry, Record("in_progress", false));
    EXPECT_TRUE(ctrl->awaitingActivation) << "the failure was never handled";
    EXPECT_EQ(Shown(), (Names{"StatusNotActive", "LoadingBar"}));
}

TEST_F(TelemetryActivationCtrlTest, AnUnknownStateChangesNothing) {
    settings.SetTelemetryActive(true);
    Make();
    Receive(Record("active", true));
    Receive(Record("suspended", false));
    EXPECT_EQ(Shown(), Names{"StatusOnline"});
    EXPECT_TRUE(settings.TelemetryActive());
}

TEST_F(TelemetryActivationCtrlTest, WithoutABridgeTheCallsAreOnlyLogged) {
    engine.services.hostBridge = nullptr;
    Make();
    Toggle().Click();
    Get<Button>("ActivationPanel/ScanQrButton").Press();
    Receive(Record("active", false));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Provisioning: START"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Telemetry: START"));
    EXPECT_TRUE(settings.TelemetryActive());
    EXPECT_EQ(bridge.calls.Size(), 0u);
}

// Registered with the link when it starts; asks for the telemetry state on every connection.
TEST_F(TelemetryActivationCtrlTest, AsksForTheTelemetryStateWhenTheLinkConnects) {
    backend = std::make_unique<testing::FakeBackend>();
    BackendComConfig config;
    config.backendIp = backend->Address();
    config.tcpPort = backend->TcpPort();
    config.udpPort = 0;
    link = std::make_unique<BackendCom>(config);
    Make(link.get());
    link->Enable(engine.timers());
    ASSERT_TRUE(backend->WaitForTcpLines(1));
    link->SendStartStreaming();  // a marker: nothing else went out before it
    ASSERT_TRUE(backend->WaitForTcpLines(2));
    EXPECT_EQ(backend->TcpLines(), (Names{R"({"ev":"GetTelemetry"})", R"({"ev":"StartStreaming"})"}));
    link->Disable();
}

}  // namespace
}  // namespace tarvisk

namespace tarvisk {
namespace {

// The work screen's link may be up before the panel starts; its answer to the work controller's
// request went by before the panel listened, and the host repeats it only on a change.
TEST_F(TelemetryActivationCtrlTest, AsksForTheTelemetryStateWhenItStartsOnALinkAlreadyUp) {
    backend = std::make_unique<testing::FakeBackend>();
    BackendComConfig config;
    config.backendIp = backend->Address();
    config.tcpPort = backend->TcpPort();
    config.udpPort = 0;
    link = std::make_unique<BackendCom>(config);
    testing::RecordingListener listener;
    link->AddListener(listener);
    link->Enable(engine.timers());
    ASSERT_TRUE(listener.WaitForCount("OnConnected", 1));
    Make(link.get());
    link->SendStartStreaming();  // a marker
    ASSERT_TRUE(backend->WaitForTcpLines(2));
    EXPECT_EQ(backend->TcpLines(), (Names{R"({"ev":"GetTelemetry"})", R"({"ev":"StartStreaming"})"}));
    link->Disable();
    link->RemoveListener(listener);
}

}  // namespace
}  // namespace tarvisk
