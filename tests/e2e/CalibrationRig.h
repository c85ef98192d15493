// What the calibration tests against the simulator share: the host's calibration services on the
// simulator, presses on what is shown, the vehicle's passes on the field, and the roll the app's
// samples carry against the simulator's true roll.
#pragma once

#include "WorkScreenRig.h"

#include "engine/controls/Button.h"
#include "engine/controls/ControlTree.h"
#include "support/FakeHostBridge.h"

#include <atomic>
#include <cmath>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tarvisk::testing {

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
inline double HeadingError(double heading, double target) {
    return std::remainder(heading - target, 360.0);
}

class CalibrationRig : public WorkScreenRig {
protected:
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

    // Runs ticks as RunUntil does; with settleImuReadings, after each tick also until the app has taken
    // in every IMU reading sent so far (on a link that carries no position samples to wait for).
    bool RunUntilSettled(const std::function<bool()>& condition, double seconds) {
        const double end = clock.Now() + seconds;
        while (clock.Now() < end - 1e-9) {
            if (condition()) return true;
            Tick();
            if (settleImuReadings && !received.WaitForPrefixCount("OnImuReading", Sim().imuReadingsSent)) {
                ADD_FAILURE() << "the app gets every IMU reading";
                return false;
            }
            if (Failed()) return false;
        }
        return condition();
    }

    // Facing `heading` on the field, a few seconds into a pass.
    bool OnPass(double heading) {
        std::optional<double> since;
        return RunUntilSettled(
            [&] {
                if (std::fabs(HeadingError(Sim().truePose.heading, heading)) >= 1.0)
                    since.reset();
                else if (!since)
                    since = clock.Now();
                return since && clock.Now() - *since >= 3.0;
            },
            200.0);
    }

    // Follows the roll of each sample the app takes in (set before the link comes up).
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
    bool settleImuReadings = false;
    std::atomic<double> sampleRoll{0.0};
    std::atomic<std::size_t> samples{0};
};

}  // namespace tarvisk::testing
