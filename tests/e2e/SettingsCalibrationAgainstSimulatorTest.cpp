// The calibrations as a driver runs them: from the settings screen's buttons, over the screen's own
// link, against the simulated backend with its noise and lags on; saved with the settings, and what
// was saved reaching the backend when the next work starts.
#include "CalibrationRig.h"

#include "app/SettingsScreen.h"
#include "backend/BackendCom.h"
#include "hostsim/ScenarioLoader.h"
#include "settings/Settings.h"
#include "settings/panels/SettingsManager.h"
#include "steering/BackendWheelMotor.h"
#include "steering/Steering.h"
#include "steering/panels/ImuCalibrationCtrl.h"
#include "steering/panels/SteerCalibrationCtrl.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tarvisk::testing {
namespace {

class SettingsCalibrationAgainstSimulator : public CalibrationRig {
protected:
    void SetUp() override { scenario = hostsim::Scenario::Default(); }
    void TearDown() override {
        // Before the backend and the tap go.
        settingsScreen.reset();
        WorkScreenRig::TearDown();
    }

    // The backend runs (the host's service) and the settings screen is shown, its link up.
    void ShowSettings() {
        appUdp = FreeUdpPort();
        hostsim::Simulator::Options options;
        options.clock = &clock;
        options.realTime = false;
        options.endpoints.tcpPort = 0;
        options.endpoints.appUdpPort = appUdp;
        sim = std::make_unique<hostsim::Simulator>(scenario, options);
        ASSERT_TRUE(sim->Start());
        tap = std::make_unique<TcpLineTap>(sim->TcpPort());
        services = std::make_unique<SimulatorServices>(*sim);
        // The dialogs take the engine's host bridge when they open.
        eng.services.hostBridge = services.get();

        settingsScreen = std::make_unique<SettingsScreen>(eng, settings, SettingsScreen::Options{tap->Port(), appUdp});
        settingsScreen->Build();
        settingsScreen->GetBackendCom()->AddListener(received);
        settingsScreen->Start();
        ASSERT_TRUE(sim->WaitFor([](const auto& s) { return s.clients == 1; }, waitLimit));
        eng.RunFrame();
        ASSERT_TRUE(Press("Canvas/Settings/TabBar/Tab4Button"));
    }

    void Save() {
        ASSERT_TRUE(settingsScreen->GetSettingsManager()->IsSomethingChanged()) << "the result is an edit";
        ASSERT_TRUE(Press("Canvas/Settings/Buttons/SaveButton"));
        ASSERT_FALSE(settingsScreen->GetSettingsManager()->IsSomethingChanged());
    }

    // Leaves the settings and starts a work on the same backend: its connection sends what is stored.
    void StartWork() {
        const std::size_t telemetry = Sim().Received("GetTelemetry");
        settingsScreen->Stop();
        settingsScreen.reset();
        ASSERT_TRUE(sim->WaitFor([](const auto& s) { return s.clients == 0; }, waitLimit));

        settings.SetWorkFileName(std::string(workName));
        WorkScreen::Options options;
        options.tcpPort = tap->Port();
        options.udpPort = appUdp;
        screen = std::make_unique<WorkScreen>(eng, settings, data, options);
        screen->Build();
        screenMotor = std::make_unique<BackendWheelMotor>(*screen->GetBackendCom());
        motor = std::make_unique<CountedWheelMotor>(*screenMotor);
        screen->GetSteering()->backend = motor.get();
        screen->Start();
        screen->GetBackendCom()->AddListener(received);
        ASSERT_TRUE(sim->WaitFor(
            [&](const auto& s) { return s.clients == 1 && s.Received("GetTelemetry") > telemetry; }, waitLimit));
    }

    std::uint16_t appUdp = 0;
    std::unique_ptr<SettingsScreen> settingsScreen;
};

const std::string steerModal = std::string("Canvas/") + SteerCalibrationCtrl::rootName;
const std::string imuModal = std::string("Canvas/") + ImuCalibrationCtrl::rootName;

TEST_F(SettingsCalibrationAgainstSimulator, SteeringCalibrationFromTheSettingsStoresTheMeasuredMap) {
    // A motor whose true scale is not the one the backend assumes uncalibrated.
    scenario.vehicle.steerScale = 1480.0;
    ShowSettings();
    SteerCalibrationCtrl& ctrl = *settingsScreen->GetSteerCalibration();
    ASSERT_TRUE(Press("Canvas/Settings/Tab4/CalibCreateView/StartCalibrationButton"));
    ASSERT_TRUE(ctrl.IsOpen());
    ASSERT_TRUE(Sim().calibrationService);

    // The dialog asks for the devices over the screen's link. That link carries no position samples,
    // so the ticks wait for the IMU readings instead: the app keeps up with what the backend sends.
    settleImuReadings = true;
    ASSERT_TRUE(RunUntilSettled([&] { return Shown(steerModal + "/NextButton"); }, 20.0));
    settleImuReadings = false;
    EXPECT_TRUE(DevicesConnected());
    ASSERT_TRUE(Press(steerModal + "/NextButton"));
    RunFor(0.1);
    ASSERT_EQ(ctrl.GetState().currentStage, SteerCalibrationCtrl::CalibStage::INITIAL_INFO);
    ASSERT_TRUE(Press(steerModal + "/NextButton"));
    ASSERT_TRUE(RunUntil([&] { return Shown(steerModal + "/AcceptButton"); }, 60.0))
        << "stage " << SteerCalibrationCtrl::StageName(ctrl.GetState().currentStage);
    ASSERT_TRUE(Press(steerModal + "/AcceptButton"));
    EXPECT_FALSE(ctrl.IsOpen());
    EXPECT_FALSE(Sim().calibrationService);
    EXPECT_FALSE(settings.SteerMap()) << "stored only on save";
    EXPECT_TRUE(Shown("Canvas/Settings/Tab4/CalibOverwriteView")) << "the screen shows the steering calibrated";
    Save();

    const auto stored = settings.SteerMap();
    ASSERT_NE(stored, nullptr);
    ASSERT_EQ(stored->size(), 1u);
    const double measured = (*stored)[0];
    const double trueScale = scenario.vehicle.steerScale;
    RecordProperty("true_scale", std::to_string(trueScale));
    RecordProperty("stored_map", std::to_string(measured));
    EXPECT_NEAR(measured, trueScale, 0.01 * trueScale)
        << "the map measured from the drives against the motor's true scale";

    // The next work sends it to the backend on its connection.
    StartWork();
    ASSERT_TRUE(RunUntil([&] { return !Sim().steerMap.empty(); }, 5.0));
    EXPECT_EQ(Sim().steerMap, *stored);
}

TEST_F(SettingsCalibrationAgainstSimulator, ImuCalibrationFromTheSettingsTakesTheRollBiasOutOnTheSideSlope) {
    auto loaded = hostsim::ScenarioLoader::FromFile(std::filesystem::path(TARVISK_RESOURCE_DIR) /
                                                    "hostsim/side-slope.json");
    ASSERT_TRUE(loaded.scenario) << loaded.error;
    scenario = *loaded.scenario;
    const double bias = scenario.imu.rollOffset;
    ASSERT_GT(std::fabs(bias), 0.1) << "a bias to take out";
    FollowSampleRoll();
    ShowSettings();
    // The settings screen's link carries no position samples: each tick waits for the IMU's readings.
    settleImuReadings = true;
    ImuCalibrationCtrl& ctrl = *settingsScreen->GetImuCalibration();
    ASSERT_TRUE(Press("Canvas/Settings/Tab4/ImuView/ImuCalibrationButton"));
    ASSERT_TRUE(ctrl.IsOpen());
    ASSERT_TRUE(Sim().imuCalibrationService);
    ASSERT_TRUE(RunUntilSettled([&] { return Shown(imuModal + "/NextButton"); }, 20.0)) << "the IMU connects";

    // Facing one way on the slope, a few seconds into a pass...
    ASSERT_TRUE(OnPass(0.0));
    const double firstRoll = Sim().truePose.roll;
    ASSERT_TRUE(Press(imuModal + "/NextButton"));
    ASSERT_TRUE(RunUntilSettled([&] { return ctrl.GetState().roll1Ready; }, 10.0));
    ASSERT_TRUE(RunUntilSettled(
        [&] { return ctrl.GetState().currentStage == ImuCalibrationCtrl::CalibStage::WAIT_FOR_ROTATION; }, 1.0));

    // ... then the other way.
    ASSERT_TRUE(OnPass(180.0));
    const double secondRoll = Sim().truePose.roll;
    EXPECT_LT(firstRoll * secondRoll, 0.0) << "the slope tilts the two passes opposite ways";
    ASSERT_TRUE(Press(imuModal + "/NextButton"));
    ASSERT_TRUE(RunUntilSettled([&] { return Shown(imuModal + "/AcceptButton"); }, 10.0));
    const float offset = ctrl.GetState().rollOffset;
    ASSERT_TRUE(Press(imuModal + "/AcceptButton"));
    EXPECT_FALSE(ctrl.IsOpen());
    EXPECT_FALSE(Sim().imuCalibrationService);
    EXPECT_EQ(settings.ImuRollOffset(), 0.0f) << "stored only on save";
    Save();
    EXPECT_FLOAT_EQ(settings.ImuRollOffset(), offset);
    settleImuReadings = false;

    // The next work sends it with the vehicle's dimensions.
    StartWork();
    EXPECT_FLOAT_EQ(static_cast<float>(Sim().imuRollOffset), offset);

    // What is left of the bias: the roll the backend reckons with (its IMU's reading less the offset),
    // as the app's samples carry it, against the true roll under the vehicle the sample stands for.
    const double after = MeanRollError(20.0);
    RecordProperty("bias_true", std::to_string(bias));
    RecordProperty("bias_after", std::to_string(after));
    RecordProperty("offset", std::to_string(offset));
    EXPECT_NEAR(offset, bias, 0.1) << "the offset measured against the IMU's true mounting bias";
    EXPECT_LT(std::fabs(after), 0.1) << "offset " << offset << " for a true bias of " << bias;
}

}  // namespace
}  // namespace tarvisk::testing
