#include "SimHarness.h"

#include <gtest/gtest.h>

namespace tarvisk::hostsim::testing {
namespace {

Simulator::Options SteppedOn(const engine::Clock& clock, std::uint16_t appUdpPort) {
    Simulator::Options options;
    options.clock = &clock;
    options.realTime = false;
    options.endpoints.tcpPort = 0;
    options.endpoints.localUdpPort = 0;
    options.endpoints.appUdpPort = appUdpPort;
    return options;
}

}  // namespace

Scenario SimHarness::Quiet() {
    return Scenario::Default().WithoutNoise();
}

SimHarness::SimHarness(Scenario scenario) : sim(std::move(scenario), SteppedOn(clock, app.UdpPort())) {}

void SimHarness::Start() {
    ASSERT_TRUE(sim.Start());
    ASSERT_TRUE(app.Connect(sim.TcpPort()));
    ASSERT_TRUE(sim.WaitFor([](const Simulator::Snapshot& s) { return s.clients == 1; }, timeout));
    ASSERT_TRUE(app.WaitFor("Ping"));  // the first datagram: UDP now goes both ways
}

void SimHarness::Advance(double seconds) {
    clock.Advance(seconds);
    sim.Step();
}

void SimHarness::AdvanceIn(double seconds, double slice) {
    const double end = clock.Now() + seconds;
    while (clock.Now() + slice < end - 1e-9) Advance(slice);
    clock.Set(end);
    sim.Step();
}

void SimHarness::WaitTaken(const std::string& ev, std::size_t before) {
    ASSERT_TRUE(sim.WaitFor([&](const Simulator::Snapshot& s) { return s.Received(ev) > before; }, timeout))
        << "the simulator never took in " << ev;
}

void SimHarness::Send(const nlohmann::json& record) {
    const std::string ev = record.at("ev");
    const std::size_t before = Snap().Received(ev);
    app.Send(record);
    WaitTaken(ev, before);
}

void SimHarness::SendUdp(const nlohmann::json& record) {
    const std::string ev = record.at("ev");
    const std::size_t before = Snap().Received(ev);
    app.SendUdp(record.dump());
    WaitTaken(ev, before);
}

void SimHarness::ConnectDevices() {
    for (const char* ev : {"GnssConnectByRssi", "ImuConnectByRssi", "SteerConnectByRssi", "SwitchConnectByRssi"})
        Send({{"ev", ev}});
    Advance(sim.GetScenario().devices.connectDelay + 0.01);
    for (const char* ev : {"GnssStatus", "ImuStatus", "SteerStatus", "SwitchStatus"}) ASSERT_TRUE(app.WaitFor(ev)) << ev;
}

}  // namespace tarvisk::hostsim::testing
