#include "support/e2e/WorkScreenHarness.h"

#include "backend/BackendCom.h"
#include "engine/log/Log.h"
#include "engine/scene/Node.h"
#include "guidance/PathManager.h"
#include "steering/BackendWheelMotor.h"
#include "steering/Steering.h"
#include "turns/panels/AutoTurnPanel.h"
#include "vehicle/Vehicle.h"

#include <map>

namespace tarvisk::testing {

hostsim::Scenario WorkScreenHarness::Quiet() {
    return hostsim::Scenario::Default().WithoutNoise();
}

WorkScreenHarness::WorkScreenHarness() {
    consoleWasEnabled = engine::Log::IsConsoleEnabled();
    engine::Log::SetConsoleEnabled(false);
    settings.Start();
}

WorkScreenHarness::~WorkScreenHarness() {
    Shutdown();
}

void WorkScreenHarness::Shutdown() {
    if (shutDown) return;
    shutDown = true;
    if (screen) screen->Stop();
    screen.reset();
    tap.reset();
    if (sim) sim->Stop();
    engine::Log::SetConsoleEnabled(consoleWasEnabled);
}

void WorkScreenHarness::Fail(const std::string& what) {
    if (Failed()) return;
    failure = what;
    OnFailure(what);
}

bool WorkScreenHarness::Launch(std::optional<std::string> work) {
    const std::uint16_t appUdp = FreeUdpPort();
    hostsim::Simulator::Options options;
    options.clock = &clock;
    options.realTime = false;
    options.endpoints.tcpPort = 0;
    options.endpoints.appUdpPort = appUdp;
    sim = std::make_unique<hostsim::Simulator>(scenario, options);
    if (!sim->Start()) {
        Fail("the backend starts");
        return false;
    }
    tap = std::make_unique<TcpLineTap>(sim->TcpPort());

    settings.SetWorkFileName(std::move(work));
    WorkScreen::Options screenOptions;
    screenOptions.tcpPort = tap->Port();
    screenOptions.udpPort = appUdp;
    screen = std::make_unique<WorkScreen>(eng, settings, data, screenOptions);
    screen->Build();
    screenMotor = std::make_unique<BackendWheelMotor>(*screen->GetBackendCom());
    motor = std::make_unique<CountedWheelMotor>(*screenMotor);
    screen->GetSteering()->backend = motor.get();
    screen->Start();
    // After the work controller: when this listener has an event, the controller has handled it.
    screen->GetBackendCom()->AddListener(received);

    if (!sim->WaitFor([](const auto& s) { return s.clients == 1 && s.Received("GetTelemetry") >= 1; },
                      waitLimit)) {
        Fail("the app connects and sends its start-up records");
        return false;
    }
    return true;
}

bool WorkScreenHarness::WaitForSamples() {
    const std::size_t sent = Sim().dataStreamsSent;
    if (received.WaitForPrefixCount("OnDataStream", sent)) return true;
    Fail("the app gets every sample");
    return false;
}

bool WorkScreenHarness::WaitForAppRecords() {
    const auto events = tap->Events();
    std::map<std::string, std::size_t> expected;
    for (const auto& ev : events) ++expected[ev];
    const std::size_t angles = motor ? motor->angles.load() : 0;
    if (sim->WaitFor(
            [&](const hostsim::Simulator::Snapshot& s) {
                for (const auto& [ev, count] : expected)
                    if (!ev.empty() && s.Received(ev) < count) return false;
                return s.Received("WheelAngle") >= angles;
            },
            waitLimit))
        return true;
    Fail("the backend gets every record of the app");
    return false;
}

void WorkScreenHarness::Tick() {
    if (Failed()) return;
    clock.Advance(tickLength);
    sim->Step(clock.Now());
    if (!WaitForSamples()) return;
    eng.RunFrame();
    WaitForAppRecords();
}

void WorkScreenHarness::RunFor(double seconds) {
    const double end = clock.Now() + seconds;
    while (clock.Now() < end - 1e-9 && !Failed()) Tick();
}

bool WorkScreenHarness::RunUntil(const std::function<bool()>& condition, double seconds) {
    const double end = clock.Now() + seconds;
    while (clock.Now() < end - 1e-9) {
        if (condition()) return true;
        Tick();
        if (Failed()) return false;
    }
    return condition();
}

void WorkScreenHarness::StallFor(double seconds) {
    const double end = clock.Now() + seconds;
    while (clock.Now() < end - 1e-9 && !Failed()) {
        clock.Advance(tickLength);
        sim->Step(clock.Now());
        WaitForSamples();
    }
}

void WorkScreenHarness::CutLink() {
    if (Failed()) return;
    const std::size_t drops = received.Count("OnDisconnected");
    tap->Cut();
    if (!sim->WaitFor([](const auto& s) { return s.clients == 0; }, waitLimit)) {
        Fail("the backend sees the link cut");
        return;
    }
    if (!received.WaitForCount("OnDisconnected", drops + 1)) Fail("the app sees the link cut");
}

engine::Vector3 WorkScreenHarness::RealPosition() const {
    const engine::Vector3 world = screen->GetVehicle()->GetRealPivotPointPosition();
    return {world.x, world.z, world.y};
}

PathManager* WorkScreenHarness::Lines() const {
    return screen ? screen->GetPathManager() : nullptr;
}

AutoTurnPanel* WorkScreenHarness::Turns() const {
    return screen ? screen->GetAutoTurnPanel() : nullptr;
}

}  // namespace tarvisk::testing
