#pragma once

#include "FakeApp.h"
#include "engine/time/ManualClock.h"
#include "hostsim/Scenario.h"
#include "hostsim/Simulator.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <string>

namespace tarvisk::hostsim::testing {

// A stepped simulator on ephemeral ports, a fake app connected to it and the one clock of both.
class SimHarness {
public:
    static constexpr std::chrono::seconds timeout{10};

    // The default scenario without position noise.
    static Scenario Quiet();

    explicit SimHarness(Scenario scenario = Quiet());

    // Starts the simulator and connects the app; both wait until the other side has seen it.
    void Start();

    // Moves the clock on and steps the simulator to it.
    void Advance(double seconds);
    // Advances in steps of `slice` (the simulation must come out the same however it is sliced).
    void AdvanceIn(double seconds, double slice);

    // Sends a record and waits until the simulator has taken it in, so that the next Advance sees it.
    void Send(const nlohmann::json& record);
    void SendUdp(const nlohmann::json& record);
    // Connects all four devices by signal strength and waits for their statuses.
    void ConnectDevices();

    Simulator::Snapshot Snap() const { return sim.GetSnapshot(); }

    engine::ManualClock clock;
    FakeApp app;
    Simulator sim;

private:
    void WaitTaken(const std::string& ev, std::size_t before);
};

}  // namespace tarvisk::hostsim::testing
