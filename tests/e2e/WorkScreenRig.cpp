#include "WorkScreenRig.h"

#include "backend/BackendCom.h"
#include "engine/log/Log.h"
#include "steering/BackendWheelMotor.h"
#include "steering/Steering.h"
#include "vehicle/Vehicle.h"

#include <asio.hpp>

#include <map>

namespace tarvisk::testing {
namespace {

std::uint16_t FreeUdpPort() {
    asio::io_context io;
    asio::ip::udp::socket s(io, asio::ip::udp::endpoint(asio::ip::address_v4::loopback(), 0));
    return s.local_endpoint().port();
}

}  // namespace

hostsim::Scenario WorkScreenRig::Quiet() {
    hostsim::Scenario scenario = hostsim::Scenario::Default();
    for (auto& step : scenario.gnss.sequence) step.noise = 0.0;
    return scenario;
}

void WorkScreenRig::SetUp() {
    consoleWasEnabled = engine::Log::IsConsoleEnabled();
    engine::Log::SetConsoleEnabled(false);
    settings.Start();
}

void WorkScreenRig::TearDown() {
    if (screen) screen->Stop();
    screen.reset();
    tap.reset();
    if (sim) sim->Stop();
    engine::Log::SetConsoleEnabled(consoleWasEnabled);
}

void WorkScreenRig::Launch(std::optional<std::string> work) {
    const std::uint16_t appUdp = FreeUdpPort();
    hostsim::Simulator::Options options;
    options.clock = &clock;
    options.realTime = false;
    options.endpoints.tcpPort = 0;
    options.endpoints.appUdpPort = appUdp;
    sim = std::make_unique<hostsim::Simulator>(scenario, options);
    ASSERT_TRUE(sim->Start());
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

    ASSERT_TRUE(sim->WaitFor([](const auto& s) { return s.clients == 1 && s.Received("GetTelemetry") >= 1; },
                             waitLimit))
        << "the app connects and sends its start-up records";
}

void WorkScreenRig::WaitForSamples() {
    const std::size_t sent = Sim().dataStreamsSent;
    ASSERT_TRUE(received.WaitForPrefixCount("OnDataStream", sent)) << "the app gets every sample";
}

void WorkScreenRig::WaitForAppRecords() {
    const auto events = tap->Events();
    std::map<std::string, std::size_t> expected;
    for (const auto& ev : events) ++expected[ev];
    const std::size_t angles = motor ? motor->angles.load() : 0;
    ASSERT_TRUE(sim->WaitFor(
        [&](const hostsim::Simulator::Snapshot& s) {
            for (const auto& [ev, count] : expected)
                if (!ev.empty() && s.Received(ev) < count) return false;
            return s.Received("WheelAngle") >= angles;
        },
        waitLimit))
        << "the backend gets every record of the app";
}

void WorkScreenRig::Tick() {
    clock.Advance(tickLength);
    sim->Step(clock.Now());
    WaitForSamples();
    eng.RunFrame();
    WaitForAppRecords();
}

void WorkScreenRig::RunFor(double seconds) {
    const double end = clock.Now() + seconds;
    while (clock.Now() < end - 1e-9 && !::testing::Test::HasFatalFailure()) Tick();
}

bool WorkScreenRig::RunUntil(const std::function<bool()>& condition, double seconds) {
    const double end = clock.Now() + seconds;
    while (clock.Now() < end - 1e-9) {
        if (condition()) return true;
        Tick();
        if (::testing::Test::HasFatalFailure()) return false;
    }
    return condition();
}

void WorkScreenRig::StallFor(double seconds) {
    const double end = clock.Now() + seconds;
    while (clock.Now() < end - 1e-9) {
        clock.Advance(tickLength);
        sim->Step(clock.Now());
        WaitForSamples();
    }
}

void WorkScreenRig::CutLink() {
    const std::size_t drops = received.Count("OnDisconnected");
    tap->Cut();
    ASSERT_TRUE(sim->WaitFor([](const auto& s) { return s.clients == 0; }, waitLimit));
    ASSERT_TRUE(received.WaitForCount("OnDisconnected", drops + 1));
}

engine::Vector3 WorkScreenRig::RealPosition() const {
    const engine::Vector3 world = screen->GetVehicle()->GetRealPivotPointPosition();
    return {world.x, world.z, world.y};
}

}  // namespace tarvisk::testing
