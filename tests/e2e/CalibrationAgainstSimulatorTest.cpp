#include "WorkScreenRig.h"

#include "backend/BackendCom.h"
#include "engine/controls/Button.h"
#include "engine/scene/Node.h"
#include "hostsim/ScenarioLoader.h"
#include "settings/Settings.h"
#include "steering/panels/ImuCalibrationCtrl.h"
#include "steering/panels/SteerCalibrationCtrl.h"
#include "support/FakeHostBridge.h"

#include <atomic>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvisk::testing {
namespace {

// The host's calibration services are the simulator's: its calibration answers only while they run.
class SimulatorServices final : public FakeHostBridge {
public:
    explicit SimulatorServices(hostsim::Simulator& sim) : sim(sim) {}
    std::string StartCalibrationService() override {
        sim.SetCalibrationService(true);
        return FakeHostBridge::StartCalibrationService();
    }
    std::string StopCalibrationService() override {
        sim.SetCalibrationService(false);
        return FakeHostBridge::StopCalibrationService();
    }
    std::string StartImuCalibrationService() override {
        sim.SetImuCalibrationService(true);
        return FakeHostBridge::StartImuCalibrationService();
    }
    std::string StopImuCalibrationService() override {
        sim.SetImuCalibrationService(false);
        return FakeHostBridge::StopImuCalibrationService();
    }

private:
    hostsim::Simulator& sim;
};

// Degrees from `heading` to `target`, -180 … 180.
double HeadingError(double heading, double target) {
    return std::remainder(heading - target, 360.0);
}

// The calibration dialogs on the work screen's link, against the simulated backend with its noise and
// lags on, their results stored the way the settings screen stores them when the user saves.
class CalibrationAgainstSimulator : public WorkScreenRig {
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
    bool DevicesConnected() const {
        const auto s = Sim();
        return s.gnss == hostsim::SimDevice::Link::Connected && s.imu == hostsim::SimDevice::Link::Connected &&
               s.steer == hostsim::SimDevice::Link::Connected;
    }
    bool Press(const std::string& path) { return eng.controls().Get<engine::Button>(path).Press(); }
    bool Shown(const std::string& path) { return eng.controls().Get(path).IsVisibleInHierarchy(); }

    // The app's next connection sends what the settings now hold.
    void Reconnect() {
        const std::size_t dimensions = Sim().Received("VehicleSetDimensions");
        CutLink();
        ASSERT_TRUE(RunUntil([&] { return Sim().Received("VehicleSetDimensions") > dimensions; }, 15.0));
    }

    // Follows the roll of each sample the app takes in (set before Launch).
    void FollowSampleRoll() {
        received.onEvent = [this](const std::string& event) {
            static const std::string key = "\"roll\":";
            if (event.rfind("OnDataStream", 0) != 0) return;
            const auto at = event.find(key);
            if (at == std::string::npos) return;
            sampleRoll.store(std::stod(event.substr(at + key.size())));
            ++samples;
        };
    }
    // The mean of the app's sample roll less the true roll the sample stands for, over `seconds`.
    double MeanRollError(double seconds) {
        double sum = 0.0;
        int n = 0;
        std::size_t seen = samples.load();
        const double end = clock.Now() + seconds;
        while (clock.Now() < end && !Failed()) {
            Tick();
            if (samples.load() == seen) continue;
            seen = samples.load();
            sum += sampleRoll.load() - Sim().sampledPose.roll;
            ++n;
        }
        EXPECT_GT(n, 0);
        return n > 0 ? sum / n : 0.0;
    }

    std::unique_ptr<SimulatorServices> services;
    engine::Node* dialogNode = nullptr;
    std::atomic<double> sampleRoll{0.0};
    std::atomic<std::size_t> samples{0};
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
    const auto onPass = [&](double heading) {
        std::optional<double> since;
        return RunUntil(
            [&] {
                if (std::fabs(HeadingError(Sim().truePose.heading, heading)) >= 1.0)
                    since.reset();
                else if (!since)
                    since = clock.Now();
                return since && clock.Now() - *since >= 3.0;
            },
            200.0);
    };
    ASSERT_TRUE(onPass(0.0));
    const double firstRoll = Sim().truePose.roll;
    ctrl.Open();
    ASSERT_TRUE(RunUntil([&] { return Shown(modal + "/NextButton"); }, 10.0));
    ASSERT_TRUE(Press(modal + "/NextButton"));
    ASSERT_TRUE(RunUntil([&] { return ctrl.GetState().roll1Ready; }, 10.0));
    EXPECT_EQ(ctrl.GetState().currentStage, ImuCalibrationCtrl::CalibStage::WAIT_FOR_ROTATION);

    // ... then the other way.
    ASSERT_TRUE(onPass(180.0));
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
