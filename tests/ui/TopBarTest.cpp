#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/controls/Image.h"
#include "engine/controls/Text.h"
#include "engine/scene/Node.h"
#include "engine/time/ManualClock.h"
#include "support/FrameLoopDriver.h"
#include "ui/TopBar.h"

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace tarvisk {
namespace {

using engine::Image;
using testing::FrameLoopDriver;

class TopBarTest : public ::testing::Test {
protected:
    engine::ManualClock clock;
    engine::Engine engine{clock, 1};
    TopBar* bar = nullptr;
    TopBar::LocalTime now{7, 5};

    void SetUp() override {
        bar = &engine.scene().CreateNode("Ui").AddComponent<TopBar>(engine.controls().root());
        bar->localTime = [this] { return now; };
        Frame();
    }
    void Frame() { FrameLoopDriver::RunFrames(engine.loop(), clock, 1, 0.02); }
    Image& Icon(const std::string& name) { return engine.controls().Get<Image>("Canvas/TopBar/" + name); }
};

TEST_F(TopBarTest, ControlsHaveStablePaths) {
    for (const char* name : {"SigStateImage", "SigValueImage", "RtkStateImage", "ImuImage", "SteerImage", "SwitchImage",
                             "TelemetryIndicator"})
        EXPECT_NE(engine.controls().Find<Image>(std::string("Canvas/TopBar/") + name), nullptr) << name;
    EXPECT_NE(engine.controls().Find<engine::Text>("Canvas/TopBar/TimeText"), nullptr);
}

TEST_F(TopBarTest, StartsWithOnlyTheDisconnectedReceiverShown) {
    EXPECT_TRUE(Icon("SigStateImage").IsVisible());
    EXPECT_EQ(Icon("SigStateImage").sprite(), bar->signalDisconnected);
    for (const char* name : {"SigValueImage", "RtkStateImage", "ImuImage", "SteerImage", "SwitchImage", "TelemetryIndicator"})
        EXPECT_FALSE(Icon(name).IsVisible()) << name;
}

TEST_F(TopBarTest, GnssStateSequencesDrawTheReceiverIcons) {
    struct Expect {
        bool sigState;
        std::string sigSprite;  // checked while shown
        bool sigValue;
        bool rtk;
        std::string rtkSprite;  // checked while shown
    };
    struct Case {
        const char* name;
        std::vector<std::string> states;
        Expect expect;
    };
    const Case cases[] = {
        {"disconnected", {"fix", "disconnected"}, {true, "signal_disconnected", false, false, ""}},
        {"connected", {"connected"}, {true, "signal_invalid_data", false, false, ""}},
        {"invalid data", {"rtk-fixed", "invalid-data"}, {true, "signal_invalid_data", false, false, ""}},
        {"fix", {"fix"}, {false, "", true, false, ""}},
        {"rtk float", {"rtk-float"}, {false, "", true, true, "rtk_float"}},
        {"rtk fixed", {"rtk-fixed"}, {false, "", true, true, "rtk_fixed"}},
        {"rtk fixed then fix hides the rtk icon", {"rtk-fixed", "fix"}, {false, "", true, false, ""}},
        {"unknown state leaves the icons", {"rtk-float", "warming-up"}, {false, "", true, true, "rtk_float"}},
        {"empty state leaves the icons", {"fix", ""}, {false, "", true, false, ""}},
    };
    for (const Case& c : cases) {
        bar->SetGnssState("disconnected");
        Frame();
        for (const std::string& s : c.states) {
            bar->SetGnssState(s);
            Frame();
        }
        EXPECT_EQ(Icon("SigStateImage").IsVisible(), c.expect.sigState) << c.name;
        if (c.expect.sigState) EXPECT_EQ(Icon("SigStateImage").sprite(), c.expect.sigSprite) << c.name;
        EXPECT_EQ(Icon("SigValueImage").IsVisible(), c.expect.sigValue) << c.name;
        EXPECT_EQ(Icon("RtkStateImage").IsVisible(), c.expect.rtk) << c.name;
        if (c.expect.rtk) EXPECT_EQ(Icon("RtkStateImage").sprite(), c.expect.rtkSprite) << c.name;
    }
}

TEST_F(TopBarTest, DeviceStatesShowAndHideTheirIcons) {
    struct Device {
        const char* icon;
        std::function<void(const std::string&)> set;
    };
    const Device devices[] = {
        {"ImuImage", [this](const std::string& s) { bar->SetImuState(s); }},
        {"SteerImage", [this](const std::string& s) { bar->SetSteerState(s); }},
        {"SwitchImage", [this](const std::string& s) { bar->SetSwitchState(s); }},
    };
    struct Case {
        const char* before;
        const char* state;
        bool visible;
    };
    const Case cases[] = {
        {"disconnected", "connected", true},     {"connected", "disconnected", false},
        {"connected", "device-not-found", false}, {"connected", "searching", true},
        {"disconnected", "searching", false},
    };
    for (const Device& d : devices) {
        for (const Case& c : cases) {
            d.set(c.before);
            Frame();
            d.set(c.state);
            Frame();
            EXPECT_EQ(Icon(d.icon).IsVisible(), c.visible) << d.icon << ": " << c.before << " -> " << c.state;
        }
    }
}

TEST_F(TopBarTest, SignalQualityPicksTheBars) {
    struct Case {
        const char* dop;
        const char* sprite;
    };
    const Case cases[] = {{"poor", "signal_value_1"},
                          {"moderate", "signal_value_2"},
                          {"excellent", "signal_value_3"},
                          {"unknown", "signal_value_3"},  // left as it was
                          {"poor", "signal_value_1"}};
    bar->SetGnssState("fix");
    for (const Case& c : cases) {
        bar->SetSignalState(c.dop);
        Frame();
        EXPECT_EQ(Icon("SigValueImage").sprite(), c.sprite) << c.dop;
    }
}

TEST_F(TopBarTest, AStateSentTwiceRedrawsOnce) {
    bar->SetGnssState("rtk-fixed");
    EXPECT_TRUE(bar->shouldUpdate.load());
    Frame();
    const auto version = Icon("RtkStateImage").version();
    bar->SetGnssState("rtk-fixed");
    bar->SetImuState("");  // the stored string is still the empty one
    EXPECT_FALSE(bar->shouldUpdate.load());
    Frame();
    EXPECT_EQ(Icon("RtkStateImage").version(), version);
}

TEST_F(TopBarTest, TelemetryAlwaysRedrawsAndShowsTheIndicatorWhileOnline) {
    bar->SetTelemetryOnline(true);
    Frame();
    EXPECT_TRUE(Icon("TelemetryIndicator").IsVisible());
    bar->SetTelemetryOnline(true);
    EXPECT_TRUE(bar->shouldUpdate.load());
    bar->SetTelemetryOnline(false);
    Frame();
    EXPECT_FALSE(Icon("TelemetryIndicator").IsVisible());
}

TEST_F(TopBarTest, WorkerThreadStatesAppearAfterTheNextFrame) {
    std::thread worker([this] {
        bar->SetGnssState("rtk-float");
        bar->SetImuState("connected");
        bar->SetSignalState("moderate");
        bar->SetTelemetryOnline(true);
    });
    worker.join();
    EXPECT_EQ(bar->GetGnssState(), "rtk-float");
    EXPECT_FALSE(Icon("RtkStateImage").IsVisible());
    EXPECT_FALSE(Icon("ImuImage").IsVisible());
    Frame();
    EXPECT_TRUE(Icon("RtkStateImage").IsVisible());
    EXPECT_TRUE(Icon("ImuImage").IsVisible());
    EXPECT_EQ(Icon("SigValueImage").sprite(), "signal_value_2");
    EXPECT_TRUE(Icon("TelemetryIndicator").IsVisible());
    EXPECT_FALSE(bar->shouldUpdate.load());
}

TEST_F(TopBarTest, ClockShowsTheLocalTimeOnceASecond) {
    EXPECT_EQ(engine.controls().Get<engine::Text>("Canvas/TopBar/TimeText").text(), "07:05");
    now = {23, 59};
    FrameLoopDriver::RunFor(engine.loop(), clock, 0.9, 0.1);
    EXPECT_EQ(engine.controls().Get<engine::Text>("Canvas/TopBar/TimeText").text(), "07:05");
    FrameLoopDriver::RunFor(engine.loop(), clock, 0.2, 0.1);
    EXPECT_EQ(engine.controls().Get<engine::Text>("Canvas/TopBar/TimeText").text(), "23:59");
}

TEST_F(TopBarTest, DestroyingTheBarRemovesItsControls) {
    bar->node().DestroyImmediate();
    EXPECT_EQ(engine.controls().Find("Canvas/TopBar"), nullptr);
}

}  // namespace
}  // namespace tarvisk
