#include "SimHarness.h"
#include "engine/log/LogCapture.h"
#include "hostsim/TcpSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace tarvisk::hostsim::testing {
namespace {

using engine::LogCapture;
using engine::LogLevel;
using nlohmann::json;

std::size_t Warnings(const LogCapture& log) {
    std::size_t count = 0;
    for (const auto& line : log.Lines()) count += line.level == LogLevel::Warning;
    return count;
}

// A "SetRelays" record padded to exactly `length` bytes (CR LF not counted).
std::string PaddedRelays(std::size_t length) {
    const std::string head = R"({"ev":"SetRelays","relays":[1],"pad":")";
    const std::string end = R"("})";
    return head + std::string(length - head.size() - end.size(), 'x') + end;
}

TEST(SimulatorRobustness, AnOverLongLineIsDroppedWholeAndTheNextLineIsTaken) {
    struct Case {
        std::size_t length;
        bool taken;
    };
    const std::vector<Case> cases = {
        {TcpSession::maxTail, true},
        {TcpSession::maxTail + 1, false},
        {3 * TcpSession::maxTail + 17, false},  // past the limit several times over: still one line
    };
    for (const Case& c : cases) {
        SimHarness h;
        h.Start();
        LogCapture log;
        // Cut at odd places, so that the limit falls inside a read.
        const std::string line = PaddedRelays(c.length) + "\r\n";
        for (std::size_t at = 0; at < line.size(); at += 70001) h.app.SendTcpRaw(line.substr(at, 70001));
        h.app.SendTcpRaw("{\"ev\":\"SetRelays\",\"relays\":[0]}\r\n");

        const std::size_t expected = c.taken ? 2 : 1;
        ASSERT_TRUE(h.sim.WaitFor([&](const Simulator::Snapshot& s) { return s.relays.size() >= expected; },
                                  SimHarness::timeout))
            << c.length;
        const auto s = h.Snap();
        EXPECT_EQ(s.relays.back(), std::vector<std::int32_t>{0}) << c.length;
        EXPECT_EQ(s.relays.size(), expected) << c.length;
        EXPECT_EQ(s.unparsable, 0u) << c.length << ": the rest of a dropped line is no line of its own";
        EXPECT_EQ(Warnings(log), c.taken ? 0u : 1u) << c.length;
        if (!c.taken) EXPECT_TRUE(log.ContainsSubstring(LogLevel::Warning, "Simulator: dropped a line of over 1 MiB from "));
    }
}

TEST(SimulatorRobustness, AnAppThatReadsNothingIsCutOffOnceItsQueueIsFull) {
    SimHarness h;
    h.Start();
    LogCapture log;
    // A second app that connects and then never reads, with as small a receive buffer as the system gives.
    asio::io_context io;
    asio::ip::tcp::socket stuck(io);
    stuck.open(asio::ip::tcp::v4());
    stuck.set_option(asio::socket_base::receive_buffer_size(4096));
    stuck.connect({asio::ip::address_v4::loopback(), h.sim.TcpPort()});
    ASSERT_TRUE(h.sim.WaitFor([](const Simulator::Snapshot& s) { return s.clients == 2; }, SimHarness::timeout));

    // Lines for every app; the one that reads takes them in, the stuck one cannot. Far more than the
    // system's buffers and the queue hold together, unless the stuck app is let go first.
    const std::string chunk = R"({"ev":"Bulk","pad":")" + std::string(1 << 20, 'x') + R"("})";
    bool cutOff = false;
    for (int i = 0; i < 256 && !cutOff; ++i) {
        h.sim.SendLine(chunk, Transport::Tcp);
        ASSERT_TRUE(h.app.WaitFor("Bulk", static_cast<std::size_t>(i + 1)));
        cutOff = h.Snap().clients == 1;
    }
    ASSERT_TRUE(h.sim.WaitFor([](const Simulator::Snapshot& s) { return s.clients == 1; }, SimHarness::timeout));
    EXPECT_TRUE(log.ContainsSubstring(LogLevel::Warning, "takes nothing in, over 4 MiB wait to be sent; closing its connection"));
    // The app that reads is still served.
    h.sim.SendLine(R"({"ev":"After"})", Transport::Tcp);
    EXPECT_TRUE(h.app.WaitFor("After"));
}

std::string Status(const FakeApp& app, const char* ev, std::size_t n) {
    const auto all = app.All(ev);
    return all.size() < n ? std::string("none") : all[n - 1].record["result"]["status"].get<std::string>();
}

TEST(SimulatorRobustness, BluetoothOffDropsEveryDeviceLinkAndSearchesWaitForItsReturn) {
    SimHarness h;
    h.Start();
    h.ConnectDevices();
    const char* statuses[] = {"GnssStatus", "ImuStatus", "SteerStatus", "SwitchStatus"};

    h.sim.SetBluetoothEnabled(false);
    h.Advance(0.01);
    for (const char* ev : statuses) {
        ASSERT_TRUE(h.app.WaitFor(ev, 2)) << ev;
        EXPECT_EQ(Status(h.app, ev, 2), "disconnected") << ev;
    }
    const auto s = h.Snap();
    for (auto link : {s.gnss, s.imu, s.steer, s.switchBox}) EXPECT_EQ(link, SimDevice::Link::Disconnected);

    // The app asks again at once, as it does on "disconnected": no answer while the radio is off.
    h.Send({{"ev", "GnssConnectByRssi"}});
    h.Advance(5.0);
    EXPECT_EQ(h.Snap().gnss, SimDevice::Link::Searching);
    h.Send({{"ev", "StartStreaming"}});
    h.Advance(0.2);
    ASSERT_TRUE(h.app.WaitFor("DataStream"));
    EXPECT_EQ(h.app.All("DataStream").back().record["gnss"], "disconnected");

    // Back on: the search runs its full delay from then.
    h.sim.SetBluetoothEnabled(true);
    h.Advance(h.sim.GetScenario().devices.connectDelay - 0.05);
    EXPECT_EQ(h.Snap().gnss, SimDevice::Link::Searching);
    h.Advance(0.1);
    ASSERT_TRUE(h.app.WaitFor("GnssStatus", 3));
    EXPECT_EQ(Status(h.app, "GnssStatus", 3), "connected");
    EXPECT_EQ(h.Snap().imu, SimDevice::Link::Disconnected) << "only what the app asked for";
}

}  // namespace
}  // namespace tarvisk::hostsim::testing
