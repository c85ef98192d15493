/*
 * Tests the panel that sends a slider's angle to the wheel motor by hand. Each test calls Make
 * once, which builds the panel on the fixture's engine and settings with a link that is either
 * connected or left disabled. Slider moves then go in through the controls, time passes through
 * RunFor, and the angles sent are read back from panelMotor.
 */
#include "SteeringFixture.h"

#include "backend/BackendCom.h"
#include "engine/controls/Slider.h"
#include "engine/controls/Text.h"
#include "steering/panels/SteerTestPanel.h"
#include "support/core/FakeBackend.h"
#include "support/core/RecordingListener.h"

#include <memory>

namespace tarvisk::testing {
namespace {

class SteerTestPanelTest : public SteeringFixture {
protected:
    FakeBackend backend;
    RecordingListener listener;
    // Declared after backend and listener, so it is destroyed before both.
    std::unique_ptr<BackendCom> link;
    // Kept apart from the fixture's motor, which takes the controller's own angles, so counts here
    // cover the panel alone.
    RecordingWheelMotor panelMotor;
    SteerTestPanel* panel = nullptr;

    void SetUp() override {
        SteeringFixture::SetUp();
        settings.Start();
        settings.SetSteerAggressivenessFactor(4);
        BackendComConfig config;
        config.backendIp = backend.Address();
        config.tcpPort = backend.TcpPort();
        config.udpPort = 0;
        link = std::make_unique<BackendCom>(config);
        link->AddListener(listener);
    }
    void TearDown() override {
        link->Disable();
        SteeringFixture::TearDown();
    }
    void Make(bool connected) {
        if (connected) {
            link->Enable(eng.timers());
            // Blocks until the connection is reported, so the panel is built on a link that is
            // already up.
            ASSERT_TRUE(listener.WaitForCount("OnConnected", 1));
        }
        panel = &eng.scene().CreateNode("Test").AddComponent<SteerTestPanel>(eng.controls().root(), settings,
                                                                             link.get(), &panelMotor, steering);
        Frame();
    }
    // Runs on by `seconds` in frames of 0.02 s.
    void RunFor(double seconds) {
        // Adding 0.5 rounds to the nearest frame count, so a quotient just under a whole number
        // loses no frame: 0.5 s gives 25 frames.
        for (int i = 0; i < static_cast<int>(seconds / 0.02 + 0.5); ++i) {
            clock.Advance(0.02);
            eng.RunFrame();
        }
    }
    engine::Slider& Slider() { return eng.controls().Get<engine::Slider>("Canvas/SteerTestPanel/AngleSlider"); }
};

TEST_F(SteerTestPanelTest, SendsTheSliderAngleTenTimesASecondWhileShown) {
    Make(true);
    RunFor(0.5);
    EXPECT_EQ(panelMotor.AngleCount(), 0u) << "hidden";
    panel->SetActive(true);
    EXPECT_FLOAT_EQ(Slider().value(), 0.0f);
    // 0.125 is exact in binary, a true tie between 0.12 and 0.13.
    ASSERT_TRUE(Slider().Slide(0.125f));
    EXPECT_FLOAT_EQ(panel->currValue, 0.12f) << "halves to even";
    EXPECT_EQ(eng.controls().Get<engine::Text>("Canvas/SteerTestPanel/AngleValueText").text(), "0.12\xc2\xb0");
    RunFor(1.0);
    const auto angles = panelMotor.Angles();
    // 50 frames of 0.02 s make 1 s, so one send falls on every fifth frame.
    EXPECT_EQ(angles.size(), 10u);
    for (const auto& a : angles) {
        EXPECT_FLOAT_EQ(a.angle, 0.12f);
        EXPECT_EQ(a.aggressiveness, 4);
    }
    panel->SetActive(false);
    RunFor(0.5);
    EXPECT_EQ(panelMotor.AngleCount(), 10u) << "the timer stops with the panel";
}

TEST_F(SteerTestPanelTest, RoundsToTwoDecimalsHalvesToEven) {
    const std::pair<float, float> cases[] = {{0.375f, 0.38f}, {-0.125f, -0.12f}, {12.3449f, 12.34f}, {-3.0f, -3.0f}};
    for (const auto& [in, out] : cases) EXPECT_FLOAT_EQ(SteerTestPanel::Round2(in), out) << in;
}

TEST_F(SteerTestPanelTest, SendsNothingWithoutALink) {
    // The panel still gets a non-null link here, but one that was never enabled.
    Make(false);
    panel->SetActive(true);
    ASSERT_TRUE(Slider().Slide(5.0f));
    RunFor(1.0);
    EXPECT_EQ(panelMotor.AngleCount(), 0u);
}

TEST_F(SteerTestPanelTest, WithTheControllerEngagedItSendsNothingAndMirrorsItsAngle) {
    Make(true);
    Engage();
    Place(2.0f, 0.0f, 0.0f);
    steering->Steer();
    // With a zero angle the slider check below would pass even if nothing were mirrored; standing
    // 2 m east of the north line forces a correction.
    ASSERT_NE(steering->GetLastSteerAngle(), 0.0f);
    panel->SetActive(true);
    RunFor(0.5);
    EXPECT_EQ(panelMotor.AngleCount(), 0u);
    EXPECT_FLOAT_EQ(Slider().value(), SteerTestPanel::Round2(steering->GetLastSteerAngle()));
}

}  // namespace
}  // namespace tarvisk::testing
