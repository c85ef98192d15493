#include "CalibrationRig.h"

#include "backend/BackendCom.h"
#include "engine/controls/Button.h"
#include "engine/scene/Node.h"
#include "hostsim/ScenarioLoader.h"
#include "settings/Settings.h"
#include "steering/panels/ImuCalibrationCtrl.h"
#include "steering/panels/SteerCalibrationCtrl.h"

#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvisk::testing {
namespace {

// The calibration dialogs on the work screen's link, against the simulated backend with its noise and
// lags on, their results stored the way the settings screen stores them when the user saves.
class CalibrationAgainstSimulator : public CalibrationRig {
protected:
    void SetUp() override { scenario = hostsim::Scenario::Default(); }
    void TearDown() override {
        // Before the screen and its link go.
        if (dialogNode) dialogNode->DestroyImmediate();
        WorkScreenRig::TearDown();
    }

    void LaunchWithServices() {
        ASSERT_TRUE(Launch());
        services = std::make_unique<SimulatorServices>(*sim);
        dialogNode = &eng.scene().CreateNode("SettingsDialogs");
    }
    engine::Node* dialogNode = nullptr;
};

TEST_F(CalibrationAgainstSimulator, SteeringCalibrationStoresTheMapMeasuredFromTheDrives) {
    // A motor whose true scale is not the one the backend assumes uncalibrated.
    scenario.vehicle.steerScale = 1480.0;
    LaunchWithServices();
    ASSERT_TRUE(RunUntil([&] { return DevicesConnected(); }, 20.0));

    auto& ctrl = dialogNode->AddComponent<SteerCalibrationCtrl>(eng.controls().root(), settings, screen->GetBackendCom());
    ctrl.hostBridge = services.get();
    bool closed = false;
    ctrl.onSteerMap = [&](const std::vector<std::int32_t>& map) {
        settings.SetSteerMap(std::make_shared<const std::vector<std::int32_t>>(map));
        ASSERT_TRUE(settings.Save());
    };
    ctrl.onClosed = [&] { closed = true; };
    ctrl.Open();
    ASSERT_TRUE(Sim().calibrationService);

    const std::string modal = std::string("Canvas/") + SteerCalibrationCtrl::rootName;
    ASSERT_TRUE(RunUntil([&] { return Shown(modal + "/NextButton"); }, 10.0));
    ASSERT_TRUE(Press(modal + "/NextButton"));  // the devices are there
    RunFor(0.1);
    ASSERT_EQ(ctrl.GetState().currentStage, SteerCalibrationCtrl::CalibStage::INITIAL_INFO);
    ASSERT_TRUE(Press(modal + "/NextButton"));  // the instructions read
    ASSERT_TRUE(RunUntil([&] { return Shown(modal + "/AcceptButton"); }, 60.0))
        << "stage " << SteerCalibrationCtrl::StageName(ctrl.GetState().currentStage);
    ASSERT_TRUE(Press(modal + "/AcceptButton"));
    EXPECT_TRUE(closed);
    EXPECT_FALSE(Sim().calibrationService);

    const auto stored = settings.SteerMap();
    ASSERT_NE(stored, nullptr);
    ASSERT_EQ(stored->size(), 1u);
    const double measured = (*stored)[0];
    const double trueScale = scenario.vehicle.steerScale;
    RecordProperty("true_scale", std::to_string(trueScale));
    RecordProperty("stored_map", std::to_string(measured));
    EXPECT_NEAR(measured, trueScale, 0.01 * trueScale) << "the map measured from the drives against the motor's true scale";

    // Stored with the settings, it reaches the backend on the work screen's next connection.
    Reconnect();
    // The connection's start-up records may still be on their way when it is up.
    ASSERT_TRUE(RunUntil([&] { return !Sim().steerMap.empty(); }, 5.0));
    EXPECT_EQ(Sim().steerMap, *stored);
}

TEST_F(CalibrationAgainstSimulator, ImuCalibrationOnTheSideSlopeTakesTheRollBiasOut) {
    auto loaded = hostsim::ScenarioLoader::FromFile(std::filesystem::path(TARVISK_RESOURCE_DIR) /
                                                    "hostsim/side-slope.json");
    ASSERT_TRUE(loaded.scenario) << loaded.error;
    scenario = *loaded.scenario;
    const double bias = scenario.imu.rollOffset;
    ASSERT_GT(std::fabs(bias), 0.1) << "a bias to take out";
    FollowSampleRoll();
    LaunchWithServices();
    ASSERT_TRUE(RunUntil([&] { return DevicesConnected(); }, 20.0));
    const double before = MeanRollError(10.0);

    auto& ctrl = dialogNode->AddComponent<ImuCalibrationCtrl>(eng.controls().root(), screen->GetBackendCom());
    ctrl.hostBridge = services.get();
    std::optional<float> offset;
    ctrl.onRollOffset = [&](float value) {
        offset = value;
        settings.SetImuRollOffset(value);
        ASSERT_TRUE(settings.Save());
    };
    const std::string modal = std::string("Canvas/") + ImuCalibrationCtrl::rootName;

    // Facing one way on the slope, a few seconds into a pass...
    ASSERT_TRUE(OnPass(0.0));
    const double firstRoll = Sim().truePose.roll;
    ctrl.Open();
    ASSERT_TRUE(RunUntil([&] { return Shown(modal + "/NextButton"); }, 10.0));
    ASSERT_TRUE(Press(modal + "/NextButton"));
    // The readings are counted as they come; the dialog moves on in the frame after the last.
    ASSERT_TRUE(RunUntil(
        [&] {
            return ctrl.GetState().roll1Ready &&
                   ctrl.GetState().currentStage == ImuCalibrationCtrl::CalibStage::WAIT_FOR_ROTATION;
        },
        10.0));

    // ... then the other way.
    ASSERT_TRUE(OnPass(180.0));
    const double secondRoll = Sim().truePose.roll;
    EXPECT_LT(firstRoll * secondRoll, 0.0) << "the slope tilts the two passes opposite ways";
    ASSERT_TRUE(Press(modal + "/NextButton"));
    ASSERT_TRUE(RunUntil([&] { return Shown(modal + "/AcceptButton"); }, 10.0));
    ASSERT_TRUE(Press(modal + "/AcceptButton"));
    ASSERT_TRUE(offset.has_value());
    EXPECT_FLOAT_EQ(settings.ImuRollOffset(), *offset);

    // Sent to the backend with the vehicle's dimensions on the next connection.
    Reconnect();
    EXPECT_FLOAT_EQ(static_cast<float>(Sim().imuRollOffset), *offset);

    // What is left of the bias: the roll the backend reckons with (its IMU's reading less the offset),
    // as the app's samples carry it, against the true roll under the vehicle the sample stands for.
    const double after = MeanRollError(20.0);
    RecordProperty("bias_true", std::to_string(bias));
    RecordProperty("bias_before", std::to_string(before));
    RecordProperty("bias_after", std::to_string(after));
    RecordProperty("offset", std::to_string(*offset));
    EXPECT_NEAR(before, bias, 0.05) << "uncalibrated, the samples carry the whole bias";
    EXPECT_LT(std::fabs(after), 0.1) << "offset " << *offset << " for a true bias of " << bias;
}

}  // namespace
}  // namespace tarvisk::testing
