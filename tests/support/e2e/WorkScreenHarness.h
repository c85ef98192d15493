#pragma once

#include "app/WorkScreen.h"
#include "engine/Engine.h"
#include "engine/io/DataDirectory.h"
#include "engine/io/TempDirectory.h"
#include "engine/math/Vector3.h"
#include "engine/time/ManualClock.h"
#include "hostsim/Scenario.h"
#include "hostsim/Simulator.h"
#include "settings/Settings.h"
#include "steering/IWheelMotor.h"
#include "support/core/RecordingListener.h"
#include "support/e2e/TcpLineTap.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tarvisk {
class AutoTurnPanel;
class PathManager;
}  // namespace tarvisk

namespace tarvisk::testing {

// The steering motor's link of the work screen with a count of the angles sent, so that a run can
// wait until the backend has taken each of them in.
class CountedWheelMotor final : public IWheelMotor {
public:
    explicit CountedWheelMotor(IWheelMotor& link) : link(link) {}
    void SendWheelAngle(float angle, std::int32_t aggressiveness) override {
        link.SendWheelAngle(angle, aggressiveness);
        ++angles;
    }
    void SendWheelMotorStatus(std::uint32_t status) override { link.SendWheelMotorStatus(status); }
    std::atomic<std::size_t> angles{0};

private:
    IWheelMotor& link;
};

// The whole work screen against the simulated backend on one test clock. Each tick moves the clock on,
// steps the backend, waits until the app has taken in every position sample sent so far (and with it
// everything sent before it on the same connection), runs one frame of the app, and waits until the
// backend has taken in the app's records seen so far. The app's TCP link runs through a tap that
// keeps the order of its records.
//
// Free of any test framework, so that the end-to-end tests and the benchmarks drive the same rig. A
// wait that runs out calls OnFailure once and stops the runs (Tick and the Run calls return at once
// from then on); by default the reason is only kept in Failure().
class WorkScreenHarness {
public:
    static constexpr double tickLength = 0.02;
    static constexpr std::chrono::seconds waitLimit{10};
    static constexpr const char* workName = "e2e/field";

    // The default scenario without its random sensor errors.
    static hostsim::Scenario Quiet();

    // Quietens the console log (restored by Shutdown) and starts the settings.
    WorkScreenHarness();
    virtual ~WorkScreenHarness();
    WorkScreenHarness(const WorkScreenHarness&) = delete;
    WorkScreenHarness& operator=(const WorkScreenHarness&) = delete;

    // Starts the backend on `scenario`, the tap and the work screen (on `work`, none: no work open),
    // and waits until the backend has the app's connection and its start-up records. Whether it did.
    bool Launch(std::optional<std::string> work = std::string(workName));
    // Stops the screen, the tap and the backend; also done on destruction.
    void Shutdown();

    void Tick();
    void RunFor(double seconds);
    // Runs ticks until `condition` holds or `seconds` have passed; whether it held.
    bool RunUntil(const std::function<bool()>& condition, double seconds);
    // The backend runs on while the app's loop stalls (position samples pile up).
    void StallFor(double seconds);
    // Cuts the app's connection and waits until both sides have seen it.
    void CutLink();

    hostsim::Simulator::Snapshot Sim() const { return sim->GetSnapshot(); }
    // The screen's guidance lines and its headland-turn panel, while the screen is built (else null).
    PathManager* Lines() const;
    AutoTurnPanel* Turns() const;
    // The app's vehicle position in the work frame as the samples give it: (east, north).
    engine::Vector3 RealPosition() const;

    bool Failed() const { return !failure.empty(); }
    const std::string& Failure() const { return failure; }

    bool consoleWasEnabled = true;
    bool shutDown = false;
    hostsim::Scenario scenario = Quiet();
    engine::ManualClock clock;
    engine::Engine eng{clock, 2};
    engine::TempDirectory folder{"tarvisk-e2e-"};
    engine::DataDirectory data{folder.Path()};
    Settings settings{data};
    std::unique_ptr<hostsim::Simulator> sim;
    std::unique_ptr<TcpLineTap> tap;
    std::unique_ptr<WorkScreen> screen;
    std::unique_ptr<IWheelMotor> screenMotor;
    std::unique_ptr<CountedWheelMotor> motor;
    RecordingListener received;

protected:
    // A wait ran out; `what` says what was waited for.
    virtual void OnFailure(const std::string& what) {}

private:
    void Fail(const std::string& what);
    bool WaitForSamples();
    bool WaitForAppRecords();

    std::string failure;
};

}  // namespace tarvisk::testing
