#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/controls/Button.h"
#include "engine/controls/Panel.h"
#include "engine/controls/Text.h"
#include "engine/log/Log.h"
#include "engine/log/LogCapture.h"
#include "engine/scene/Node.h"
#include "engine/time/ManualClock.h"
#include "steering/panels/ImuCalibrationCtrl.h"
#include "support/FakeHostBridge.h"
#include "support/FrameLoopDriver.h"

#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tarvisk {
namespace {

using Stage = ImuCalibrationCtrl::CalibStage;
using engine::LogLevel;
using testing::FrameLoopDriver;

// Without a link: the readings and statuses come as the link would hand them over.
class ImuCalibrationCtrlTest : public ::testing::Test {
protected:
    testing::FakeHostBridge bridge;
    engine::ManualClock clock;
    engine::Engine engine{clock, 1};
    engine::LogCapture log;
    ImuCalibrationCtrl* ctrl = nullptr;
    std::optional<float> handedOver;
    int closed = 0;
    bool consoleWasEnabled = true;

    void SetUp() override {
        consoleWasEnabled = engine::Log::IsConsoleEnabled();
        engine::Log::SetConsoleEnabled(false);
        engine.services.hostBridge = &bridge;
        ctrl = &engine.scene().CreateNode("Settings").AddComponent<ImuCalibrationCtrl>(engine.controls().root(), nullptr);
        ctrl->onRollOffset = [this](float offset) { handedOver = offset; };
        ctrl->onClosed = [this] { ++closed; };
        Frame();
    }
    void TearDown() override { engine::Log::SetConsoleEnabled(consoleWasEnabled); }

    void Frame() { FrameLoopDriver::RunFrames(engine.loop(), clock, 1, 0.02); }
    void Imu(const std::string& status) {
        std::thread worker([&] { ctrl->OnImuStatus(BTDeviceStatus{"ImuStatus", {"", status}}); });
        worker.join();
        Frame();
    }
    void Readings(int count, float roll) {
        std::thread worker([&] {
            for (int i = 0; i < count; ++i) ctrl->OnImuReading(ImuReading{"ImuReading", roll, 0.0f, 0.0f});
        });
        worker.join();
        Frame();
    }
    void Next() {
        ctrl->OnNext();
        Frame();
    }
    // Opened, the IMU connected, at the first measurement.
    void ToFirstReading() {
        ctrl->Open();
        Frame();
        Imu("connected");
        ASSERT_TRUE(Shown("NextButton"));
        Next();
        ASSERT_EQ(ctrl->GetState().currentStage, Stage::READ_POINT_1);
    }
    bool Shown(const std::string& name) {
        return engine.controls().Get("Canvas/ImuCalibrationModal/" + name).IsVisibleInHierarchy();
    }
    std::string TextOf(const std::string& name) {
        return engine.controls().Get<engine::Text>("Canvas/ImuCalibrationModal/InfoPanel5/" + name).text();
    }
};

struct OffsetCase {
    float firstRoll;
    float secondRoll;
    float offset;
};

TEST_F(ImuCalibrationCtrlTest, TheOffsetIsTheMeanOfTheTwoOppositeRolls) {
    const OffsetCase cases[] = {{1.25f, -0.75f, 0.25f}, {-6.2f, 6.0f, -0.1f}, {0.0f, 0.0f, 0.0f}, {3.0f, 3.5f, 3.25f}};
    for (const OffsetCase& c : cases) {
        handedOver.reset();
        ToFirstReading();
        Readings(40, c.firstRoll);
        EXPECT_EQ(ctrl->GetState().currentStage, Stage::WAIT_FOR_ROTATION);
        EXPECT_TRUE(Shown("NextButton"));
        Next();
        Readings(40, c.secondRoll);
        const auto state = ctrl->GetState();
        ASSERT_EQ(state.currentStage, Stage::FINALIZATION);
        EXPECT_FLOAT_EQ(state.imuRoll1, c.firstRoll);
        EXPECT_FLOAT_EQ(state.imuRoll2, c.secondRoll);
        EXPECT_NEAR(state.rollOffset, c.offset, 1e-6);
        EXPECT_EQ(TextOf("OffsetText"), ImuCalibrationCtrl::Format(state.rollOffset));
        EXPECT_TRUE(Shown("AcceptButton"));
        ASSERT_TRUE(engine.controls().Get<engine::Button>("Canvas/ImuCalibrationModal/AcceptButton").Press());
        ASSERT_TRUE(handedOver.has_value());
        EXPECT_NEAR(*handedOver, c.offset, 1e-6);
        EXPECT_FALSE(ctrl->IsOpen());
    }
    EXPECT_TRUE(log.Contains(LogLevel::Info, "IMU calibration process finished successfully"));
    EXPECT_EQ(bridge.calls.Count("startImuCalibrationService"), 4u);
    EXPECT_EQ(bridge.calls.Count("stopImuCalibrationService"), 4u);
    EXPECT_EQ(closed, 4);
}

TEST_F(ImuCalibrationCtrlTest, FortyReadingsCompleteAMeasurementAndTheFortyFirstIsIgnored) {
    ToFirstReading();
    Readings(39, 2.0f);
    EXPECT_EQ(ctrl->GetState().currentStage, Stage::READ_POINT_1);
    EXPECT_TRUE(Shown("BusySign"));
    EXPECT_FALSE(ctrl->GetState().roll1Ready);
    Readings(1, 2.0f);
    EXPECT_TRUE(ctrl->GetState().roll1Ready);
    EXPECT_EQ(ctrl->GetState().currentStage, Stage::WAIT_FOR_ROTATION);
    Readings(1, 50.0f);
    const auto state = ctrl->GetState();
    EXPECT_EQ(state.readingCnt1, 40);
    EXPECT_FLOAT_EQ(state.imuRoll1, 2.0f);
    EXPECT_EQ(state.readingCnt2, 0) << "no reading counts while the driver turns round";
}

// The averages live as long as the dialog; a new measurement's 40 readings leave nothing of the old.
TEST_F(ImuCalibrationCtrlTest, EachMeasurementReflectsItsLastTwentyReadings) {
    ToFirstReading();
    Readings(40, 5.0f);
    ctrl->OnClose();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(handedOver.has_value());

    ToFirstReading();
    EXPECT_EQ(ctrl->GetState().readingCnt1, 0);
    Readings(20, 9.0f);
    Readings(20, 1.0f);
    EXPECT_FLOAT_EQ(ctrl->GetState().imuRoll1, 1.0f);
}

TEST_F(ImuCalibrationCtrlTest, TheImuDroppingOutDuringTheFirstMeasurementGoesBackAndKeepsTheCount) {
    ToFirstReading();
    Readings(15, 1.0f);
    Imu("disconnected");
    EXPECT_EQ(ctrl->GetState().currentStage, Stage::CONNECTIVITY);
    EXPECT_TRUE(Shown("InfoPanel1"));
    EXPECT_FALSE(Shown("NextButton"));
    Readings(5, 1.0f);
    EXPECT_EQ(ctrl->GetState().readingCnt1, 15) << "no readings count while waiting for the IMU";

    Imu("connected");
    Next();
    EXPECT_EQ(ctrl->GetState().currentStage, Stage::READ_POINT_1);
    Readings(24, 1.0f);
    EXPECT_FALSE(ctrl->GetState().roll1Ready);
    Readings(1, 1.0f);
    EXPECT_TRUE(ctrl->GetState().roll1Ready);

    // Once a measurement is complete, a lost IMU no longer sends the dialog back.
    Imu("disconnected");
    EXPECT_EQ(ctrl->GetState().currentStage, Stage::WAIT_FOR_ROTATION);
}

TEST_F(ImuCalibrationCtrlTest, NothingIsHandedOverWithoutAccept) {
    ToFirstReading();
    Readings(40, 1.0f);
    Next();
    Readings(20, -1.0f);
    EXPECT_FALSE(Shown("AcceptButton"));
    ctrl->OnAccept();
    EXPECT_FALSE(handedOver.has_value());
    EXPECT_TRUE(ctrl->IsOpen());
    ctrl->OnNext();
    ctrl->OnNext();
    EXPECT_EQ(ctrl->GetState().currentStage, Stage::FINALIZATION);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "OnNext(): should never happen: FINALIZATION"));
    ASSERT_TRUE(engine.controls().Get<engine::Button>("Canvas/ImuCalibrationModal/CloseButton").Press());
    EXPECT_FALSE(handedOver.has_value());
    EXPECT_TRUE(log.Contains(LogLevel::Info, "IMU calibration service: STOP"));
}

}  // namespace
}  // namespace tarvisk
