#include <gtest/gtest.h>

#include "backend/BackendCom.h"
#include "engine/log/LogCapture.h"
#include "engine/time/ManualClock.h"
#include "engine/time/TimerService.h"
#include "hostsim/Scenario.h"
#include "hostsim/Simulator.h"
#include "support/core/RecordingListener.h"
#include "support/e2e/TcpLineTap.h"

namespace tarvisk {
namespace {

using hostsim::Scenario;
using hostsim::Simulator;
using testing::FreeUdpPort;

// The app's own link code and the simulated backend each build and parse the records with their
// own code; here they must understand each other.
class BackendLinkAgainstSimulator : public ::testing::Test {
protected:
    void SetUp() override {
        Scenario scenario = Scenario::Default().WithoutNoise();
        const std::uint16_t appUdp = FreeUdpPort();
        Simulator::Options options;
        options.clock = &clock;
        options.realTime = false;
        options.endpoints.tcpPort = 0;
        options.endpoints.appUdpPort = appUdp;
        sim = std::make_unique<Simulator>(std::move(scenario), options);
        ASSERT_TRUE(sim->Start());

        BackendComConfig config;
        config.tcpPort = sim->TcpPort();
        config.udpPort = appUdp;
        com = std::make_unique<BackendCom>(config);
        com->AddListener(listener);
        com->Enable(timers);
        ASSERT_TRUE(listener.WaitForCount("OnConnected", 1));
    }
    void TearDown() override {
        if (com) com->Disable();
        if (sim) sim->Stop();
    }
    // Steps both sides on the one clock, letting the sockets carry what each step sent.
    void Advance(double seconds, double step = 0.05) {
        for (double t = 0; t < seconds - 1e-9; t += step) {
            clock.Advance(step);
            sim->Step(clock.Now());
            timers.Tick(clock.Now());
        }
    }
    bool SimSees(const std::function<bool(const Simulator::Snapshot&)>& until) {
        return sim->WaitFor(until, std::chrono::seconds(5));
    }

    engine::ManualClock clock;
    engine::TimerService timers;
    testing::RecordingListener listener;
    std::unique_ptr<Simulator> sim;
    std::unique_ptr<BackendCom> com;
};

TEST_F(BackendLinkAgainstSimulator, DevicesStreamAndOriginFlowBothWays) {
    engine::LogCapture log;
    com->SendGnssConnect();
    com->SendImuConnect();
    com->SendSteerConnect();
    com->SendSwitchConnect();
    ASSERT_TRUE(SimSees([](const auto& s) {
        for (const char* ev : {"GnssConnectByRssi", "ImuConnectByRssi", "SteerConnectByRssi", "SwitchConnectByRssi"})
            if (!s.received.count(ev)) return false;
        return true;
    }));
    Advance(3.0);
    EXPECT_TRUE(listener.WaitForPrefixCount("OnGnssStatus", 1));
    EXPECT_TRUE(listener.WaitForPrefixCount("OnSteerStatus", 1));
    EXPECT_TRUE(listener.WaitForPrefixCount("OnSwitchStatus", 1));

    com->SendStartStreaming();
    ASSERT_TRUE(SimSees([](const auto& s) { return s.streaming; }));
    Advance(3.0);
    // Without an origin from the app the backend proposes one, and streams samples in its frame.
    EXPECT_TRUE(listener.WaitForPrefixCount("OnUtmStatus", 1));
    EXPECT_TRUE(listener.WaitForPrefixCount("OnDataStream", 10));
    // Pings from the backend are answered by the app.
    EXPECT_TRUE(SimSees([](const auto& s) { return s.pongsReceived > 0; }));
    EXPECT_FALSE(log.ContainsSubstring(engine::LogLevel::Error, "Cannot parse JSON"));

    com->SendWheelAngle(5.0f, 50);
    EXPECT_TRUE(SimSees([](const auto& s) { return s.lastWheelAngle.has_value(); }));
    com->SendSetRelays({1, 0, 1});
    EXPECT_TRUE(SimSees([](const auto& s) {
        return !s.relays.empty() && s.relays.back() == std::vector<std::int32_t>{1, 0, 1};
    }));
    EXPECT_EQ(sim->GetSnapshot().unparsable, 0u);
}

}  // namespace
}  // namespace tarvisk
