#include <gtest/gtest.h>

#include "support/core/FakeBackend.h"
#include "backend/BackendCom.h"
#include "backend/panels/ConnectivityPanel.h"
#include "engine/Engine.h"
#include "engine/controls/Button.h"
#include "engine/controls/Image.h"
#include "engine/controls/Panel.h"
#include "engine/log/Log.h"
#include "engine/scene/Node.h"
#include "engine/time/ManualClock.h"
#include "support/FrameLoopDriver.h"
#include "support/core/RecordingListener.h"

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace tarvisk {
namespace {

using engine::Button;
using engine::Image;
using testing::FakeBackend;
using testing::FrameLoopDriver;
using testing::RecordingListener;
using Device = ConnectivityPanel::Device;

struct DeviceCase {
    Device device;
    const char* row;
    std::function<void(ConnectivityPanel&, bool)> set;
    std::function<void(ConnectivityPanel&)> click;
    const char* request;
};

const DeviceCase kDevices[] = {
    {Device::gnss, "Gnss", [](ConnectivityPanel& p, bool on) { p.SetGnssStatus(on); },
     [](ConnectivityPanel& p) { p.OnGnssButtonClick(); },
     R"({"ev":"GnssConnectByRssi"})"},
    {Device::imu, "Imu", [](ConnectivityPanel& p, bool on) { p.SetImuStatus(on); },
     [](ConnectivityPanel& p) { p.OnImuButtonClick(); },
     R"({"ev":"ImuConnectByRssi"})"},
    {Device::steer, "Steer", [](ConnectivityPanel& p, bool on) { p.SetSteerStatus(on); },
     [](ConnectivityPanel& p) { p.OnSteerButtonClick(); },
     R"({"ev":"SteerConnectByRssi"})"},
    {Device::sw, "Switch", [](ConnectivityPanel& p, bool on) { p.SetSwitchStatus(on); },
     [](ConnectivityPanel& p) { p.OnSwitchButtonClick(); },
     R"({"ev":"SwitchConnectByRssi"})"},
};

class ConnectivityPanelTest : public ::testing::Test {
protected:
    engine::ManualClock clock;
    engine::Engine engine{clock, 1};
    ConnectivityPanel* panel = nullptr;
    bool consoleWasEnabled = true;

    void SetUp() override {
        consoleWasEnabled = engine::Log::IsConsoleEnabled();
        engine::Log::SetConsoleEnabled(false);
    }
    void TearDown() override { engine::Log::SetConsoleEnabled(consoleWasEnabled); }

    void Make(BackendCom* backendCom = nullptr) {
        panel = &engine.scene().CreateNode("Ui").AddComponent<ConnectivityPanel>(engine.controls().root(), backendCom);
        Frame();
    }
    void Frame() { FrameLoopDriver::RunFrames(engine.loop(), clock, 1, 0.02); }
    template <class T>
    T& Get(const std::string& row, const std::string& name) {
        return engine.controls().Get<T>("Canvas/ConnectivityPanel/" + row + "/" + name);
    }
    void ExpectRow(const DeviceCase& d, bool on, bool busy, const std::string& what) {
        EXPECT_EQ(Get<Image>(d.row, "Icon").sprite(), on ? panel->GetRow(d.device).onSprite : panel->GetRow(d.device).offSprite)
            << d.row << ": " << what;
        EXPECT_EQ(Get<Button>(d.row, "SearchButton").IsVisible(), !on && !busy) << d.row << ": " << what;
        EXPECT_EQ(Get<Image>(d.row, "BusyCircle").IsVisible(), busy) << d.row << ": " << what;
    }
};

TEST_F(ConnectivityPanelTest, EveryDeviceStartsOffWithItsSearchButton) {
    Make();
    for (const DeviceCase& d : kDevices) {
        ASSERT_NE(engine.controls().Find<engine::Panel>(std::string("Canvas/ConnectivityPanel/") + d.row), nullptr);
        ExpectRow(d, false, false, "start");
        EXPECT_NE(panel->GetRow(d.device).onSprite, panel->GetRow(d.device).offSprite);
    }
}

TEST_F(ConnectivityPanelTest, StatusesFromTheWorkerThreadAppearAfterTheNextFrame) {
    Make();
    for (const DeviceCase& d : kDevices) {
        for (bool status : {true, false, true}) {
            std::thread worker([&] { d.set(*panel, status); });
            worker.join();
            ExpectRow(d, !status, false, "before the frame");
            Frame();
            ExpectRow(d, status, false, "after the frame");
        }
        // Left on for the next devices: one device's status changes no other row.
        for (const DeviceCase& other : kDevices)
            if (static_cast<int>(other.device) > static_cast<int>(d.device)) ExpectRow(other, false, false, "untouched");
    }
}

TEST_F(ConnectivityPanelTest, SetActiveShowsAndHidesThePanel) {
    Make();
    panel->SetActive(false);
    EXPECT_FALSE(engine.controls().Get<engine::Panel>("Canvas/ConnectivityPanel").IsVisible());
    panel->SetActive(true);
    EXPECT_TRUE(engine.controls().Get<engine::Panel>("Canvas/ConnectivityPanel").IsVisible());
}

TEST_F(ConnectivityPanelTest, WithoutALinkASearchClickOnlyShowsTheBusyCircle) {
    Make();
    for (const DeviceCase& d : kDevices) {
        d.click(*panel);
        ExpectRow(d, false, true, "clicked");
    }
}

// One search request per click, by signal strength, and the busy circle until that device's next status.
TEST_F(ConnectivityPanelTest, ASearchClickSendsOneRequestAndIsBusyUntilTheDevicesNextStatus) {
    FakeBackend backend;
    RecordingListener listener;
    BackendComConfig config;
    config.backendIp = backend.Address();
    config.tcpPort = backend.TcpPort();
    config.udpPort = 0;
    BackendCom link(config);
    link.AddListener(listener);
    link.Enable(engine.timers());
    ASSERT_TRUE(listener.WaitForCount("OnConnected", 1));
    Make(&link);

    std::vector<std::string> expected;
    for (const DeviceCase& d : kDevices) {
        ASSERT_TRUE(Get<Button>(d.row, "SearchButton").Press()) << d.row;
        EXPECT_FALSE(Get<Button>(d.row, "SearchButton").Press()) << d.row << ": hidden while busy";
        expected.push_back(d.request);
        Frame();
        ExpectRow(d, false, true, "busy");

        // Another device's status does not end this one's search.
        const DeviceCase& other = kDevices[(static_cast<int>(d.device) + 1) % 4];
        other.set(*panel, false);
        Frame();
        ExpectRow(d, false, true, "another device reported");

        d.set(*panel, false);
        Frame();
        ExpectRow(d, false, false, "its own status, still off");
    }
    // A marker after the requests: nothing else was sent in between.
    link.SendStartStreaming();
    expected.push_back(R"({"ev":"StartStreaming"})");
    ASSERT_TRUE(backend.WaitForTcpLines(expected.size()));
    EXPECT_EQ(backend.TcpLines(), expected);

    // A status that finds the device on ends the busy state with the on picture.
    ASSERT_TRUE(Get<Button>("Gnss", "SearchButton").Press());
    panel->SetGnssStatus(true);
    Frame();
    ExpectRow(kDevices[0], true, false, "found");
    link.Disable();
}

}  // namespace
}  // namespace tarvisk
