#include "FakeApp.h"
#include "engine/services/IHostBridgeListener.h"
#include "engine/time/ManualClock.h"
#include "engine/io/TempDirectory.h"
#include "hostsim/DesktopHostBridge.h"

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/ip/udp.hpp>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace tarvisk::hostsim::testing {
namespace {

using Snapshot = Simulator::Snapshot;

Simulator::Options Stepped(const engine::Clock& clock, std::uint16_t appUdpPort) {
    Simulator::Options options;
    options.clock = &clock;
    options.realTime = false;
    options.endpoints.tcpPort = 0;
    options.endpoints.appUdpPort = appUdpPort;
    return options;
}

// Whether a socket of our own could take the port now (the TIME_WAIT of a closed connection aside).
bool TcpPortFree(std::uint16_t port) {
    asio::io_context io;
    asio::ip::tcp::acceptor acceptor(io);
    asio::error_code ec;
    acceptor.open(asio::ip::tcp::v4(), ec);
    acceptor.set_option(asio::ip::tcp::acceptor::reuse_address(true), ec);
    acceptor.bind({asio::ip::address_v4::loopback(), port}, ec);
    if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
    return !ec;
}

bool UdpPortFree(std::uint16_t port) {
    asio::io_context io;
    asio::ip::udp::socket socket(io);
    asio::error_code ec;
    socket.open(asio::ip::udp::v4(), ec);
    socket.bind({asio::ip::address_v4::loopback(), port}, ec);
    return !ec;
}

TEST(DesktopHostBridge, StopBackendServiceClosesEverySocket) {
    engine::ManualClock clock;
    FakeApp app;
    DesktopHostBridge bridge(Scenario::Default(), Stepped(clock, app.UdpPort()));
    ASSERT_EQ(bridge.StartBackendService(), "");
    Simulator& sim = bridge.GetSimulator();
    const std::uint16_t tcpPort = sim.TcpPort();
    const std::uint16_t udpPort = sim.UdpPort();
    ASSERT_TRUE(app.Connect(tcpPort));
    ASSERT_TRUE(sim.WaitFor([](const Snapshot& s) { return s.clients == 1; }, FakeApp::timeout));
    EXPECT_FALSE(TcpPortFree(tcpPort));
    EXPECT_FALSE(UdpPortFree(udpPort));

    EXPECT_EQ(bridge.StopBackendService(), "");
    EXPECT_FALSE(sim.IsRunning());
    EXPECT_TRUE(app.WaitForClosed());
    EXPECT_TRUE(TcpPortFree(tcpPort));
    EXPECT_TRUE(UdpPortFree(udpPort));
    EXPECT_FALSE(app.Connect(tcpPort));

    // And again: a second visit to the work screen.
    ASSERT_EQ(bridge.StartBackendService(), "");
    EXPECT_TRUE(app.Connect(sim.TcpPort()));
    EXPECT_EQ(bridge.StopBackendService(), "");
}

TEST(DesktopHostBridge, TheServiceRunsWhileAnyOfItsUsersWantsIt) {
    struct Case {
        const char* what;
        std::vector<std::function<std::string(DesktopHostBridge&)>> calls;
        bool running;
    };
    using B = DesktopHostBridge;
    const std::vector<Case> cases = {
        {"backend", {&B::StartBackendService}, true},
        {"backend twice, stopped once", {&B::StartBackendService, &B::StartBackendService, &B::StopBackendService}, false},
        {"steering calibration", {&B::StartCalibrationService}, true},
        {"IMU calibration", {&B::StartImuCalibrationService}, true},
        {"calibration outlives a backend stop", {&B::StartCalibrationService, &B::StopBackendService}, true},
        {"both stopped", {&B::StartBackendService, &B::StartImuCalibrationService, &B::StopBackendService, &B::StopImuCalibrationService}, false},
        {"stop without start", {&B::StopCalibrationService}, false},
    };
    for (const auto& c : cases) {
        engine::ManualClock clock;
        FakeApp app;
        DesktopHostBridge bridge(Scenario::Default(), Stepped(clock, app.UdpPort()));
        for (const auto& call : c.calls) EXPECT_EQ(call(bridge), "") << c.what;
        EXPECT_EQ(bridge.GetSimulator().IsRunning(), c.running) << c.what;
    }
}

TEST(DesktopHostBridge, CalibrationServicesAreKnownToTheSimulator) {
    engine::ManualClock clock;
    FakeApp app;
    DesktopHostBridge bridge(Scenario::Default(), Stepped(clock, app.UdpPort()));
    bridge.StartCalibrationService();
    bridge.StartImuCalibrationService();
    auto s = bridge.GetSimulator().GetSnapshot();
    EXPECT_TRUE(s.calibrationService);
    EXPECT_TRUE(s.imuCalibrationService);
    bridge.StopCalibrationService();
    bridge.StopImuCalibrationService();
    s = bridge.GetSimulator().GetSnapshot();
    EXPECT_FALSE(s.calibrationService);
    EXPECT_FALSE(s.imuCalibrationService);
}

TEST(DesktopHostBridge, AServiceThatCannotStartSaysWhy) {
    engine::ManualClock clock;
    FakeApp app;
    DesktopHostBridge first(Scenario::Default(), Stepped(clock, app.UdpPort()));
    ASSERT_EQ(first.StartBackendService(), "");
    Simulator::Options options = Stepped(clock, app.UdpPort());
    options.endpoints.tcpPort = first.GetSimulator().TcpPort();
    DesktopHostBridge second(Scenario::Default(), options);
    EXPECT_NE(second.StartBackendService(), "");
    EXPECT_FALSE(second.GetSimulator().IsRunning());
}

TEST(DesktopHostBridge, TelemetryAndProvisioningDriveTheEnrolment) {
    engine::ManualClock clock;
    FakeApp app;
    DesktopHostBridge bridge(Scenario::Default(), Stepped(clock, app.UdpPort()));
    // At app start, before any backend service runs.
    EXPECT_EQ(bridge.StartTelemetry(), "");
    EXPECT_TRUE(bridge.GetSimulator().GetSnapshot().telemetryRunning);
    EXPECT_EQ(bridge.StartProvisioning(), "");
    EXPECT_EQ(bridge.GetSimulator().GetSnapshot().telemetryStatus, "in_progress");
    clock.Advance(3.0);
    auto s = bridge.GetSimulator().GetSnapshot();
    EXPECT_EQ(s.telemetryStatus, "active");
    EXPECT_TRUE(s.telemetryOnline);
    EXPECT_EQ(bridge.StopTelemetry(), "");
    EXPECT_FALSE(bridge.GetSimulator().GetSnapshot().telemetryOnline);
}

TEST(DesktopHostBridge, BluetoothIsOnAndThereIsNoStore) {
    engine::ManualClock clock;
    DesktopHostBridge bridge(Scenario::Default(), Stepped(clock, 10201));
    EXPECT_TRUE(bridge.IsBluetoothEnabled());
    bridge.SetBluetoothEnabled(false);
    EXPECT_FALSE(bridge.IsBluetoothEnabled());
    EXPECT_TRUE(bridge.EnableBluetooth());
    EXPECT_TRUE(bridge.IsBluetoothEnabled());
    EXPECT_FALSE(bridge.IsInstalledFromStore());
}

TEST(DesktopHostBridge, SwitchingBluetoothOffDropsTheDeviceLinks) {
    engine::ManualClock clock;
    FakeApp app;
    DesktopHostBridge::Options off;
    off.bluetoothEnabled = false;
    DesktopHostBridge bridge(Scenario::Default(), Stepped(clock, app.UdpPort()), off);
    Simulator& sim = bridge.GetSimulator();
    ASSERT_EQ(bridge.StartBackendService(), "");
    ASSERT_TRUE(app.Connect(sim.TcpPort()));
    ASSERT_TRUE(sim.WaitFor([](const Snapshot& s) { return s.clients == 1; }, FakeApp::timeout));
    auto step = [&](double seconds) {
        clock.Advance(seconds);
        sim.Step();
    };

    app.Send({{"ev", "GnssConnectByRssi"}});
    ASSERT_TRUE(sim.WaitFor([](const Snapshot& s) { return s.Received("GnssConnectByRssi") == 1; }, FakeApp::timeout));
    step(2.0);
    EXPECT_EQ(sim.GetSnapshot().gnss, SimDevice::Link::Searching) << "no search without the radio";

    EXPECT_TRUE(bridge.EnableBluetooth());  // entering the work screen
    step(1.01);
    EXPECT_EQ(sim.GetSnapshot().gnss, SimDevice::Link::Connected);

    bridge.SetBluetoothEnabled(false);
    step(0.01);
    EXPECT_EQ(sim.GetSnapshot().gnss, SimDevice::Link::Disconnected);
    const auto dropped = app.WaitFor("GnssStatus", 2);
    ASSERT_TRUE(dropped);
    EXPECT_EQ(dropped->record["result"]["status"], "disconnected");
}

// Free ports of the system, taken by each bridge for itself: two apps at once meet only their own
// simulated backends, and neither uses the usual ports.
TEST(DesktopHostBridge, TwoBridgesAtOnceEachKeepTheirOwnPorts) {
    engine::ManualClock clock;
    auto freePorts = [&] { return Stepped(clock, 0); };  // TCP and app UDP port 0: free ones
    DesktopHostBridge first(Scenario::Default(), freePorts());
    DesktopHostBridge second(Scenario::Default(), freePorts());
    const auto a = first.GetLinkPorts();
    const auto b = second.GetLinkPorts();
    for (const auto port : {a.tcp, a.udp, b.tcp, b.udp}) {
        EXPECT_NE(port, 0);
        EXPECT_NE(port, 10200);
        EXPECT_NE(port, 10201);
    }
    EXPECT_NE(a.tcp, b.tcp);
    EXPECT_NE(a.udp, b.udp);

    // The app's UDP socket on its port, as the app binds it.
    asio::io_context io;
    asio::ip::udp::socket appUdp(io, asio::ip::udp::endpoint(asio::ip::address_v4::loopback(), a.udp));
    ASSERT_EQ(first.StartBackendService(), "");
    ASSERT_EQ(second.StartBackendService(), "");
    EXPECT_EQ(first.GetSimulator().TcpPort(), a.tcp);
    EXPECT_EQ(second.GetSimulator().TcpPort(), b.tcp);

    // The first datagram on the app's port comes from its own simulator.
    std::array<char, 512> buffer{};
    asio::ip::udp::endpoint sender;
    std::size_t n = 0;
    bool received = false;
    appUdp.async_receive_from(asio::buffer(buffer), sender, [&](const asio::error_code& ec, std::size_t count) {
        received = !ec;
        n = count;
    });
    io.run_for(FakeApp::timeout);
    ASSERT_TRUE(received);
    EXPECT_EQ(std::string(buffer.data(), n), "{\"ev\":\"Ping\"}\r\n");
    EXPECT_EQ(sender.port(), first.GetSimulator().UdpPort());

    FakeApp app;
    ASSERT_TRUE(app.Connect(a.tcp));
    ASSERT_TRUE(first.GetSimulator().WaitFor([](const Snapshot& s) { return s.clients == 1; }, FakeApp::timeout));
    EXPECT_EQ(second.GetSimulator().GetSnapshot().clients, 0u);

    // A restart of the service listens on the same port, where the app's link still goes.
    first.StopBackendService();
    ASSERT_EQ(first.StartBackendService(), "");
    EXPECT_EQ(first.GetSimulator().TcpPort(), a.tcp);
}

struct UpdateListener : engine::IHostBridgeListener {
    std::vector<std::string> events;
    void updateAvailableHandler() override { events.push_back("available"); }
    void updateProgressHandler(const std::string& percent) override { events.push_back("progress " + percent); }
    void updateFinishedHandler() override { events.push_back("finished"); }
};

TEST(DesktopHostBridge, UpdatesReportThroughTheCallbacks) {
    engine::ManualClock clock;
    {
        DesktopHostBridge bridge(Scenario::Default(), Stepped(clock, 10201));
        EXPECT_EQ(bridge.CheckForUpdate("stable"), 0);  // no listener: nothing to call
        UpdateListener listener;
        bridge.SetListener(&listener);
        EXPECT_EQ(bridge.CheckForUpdate("staging"), 0);
        EXPECT_EQ(bridge.TriggerUpdate(), 0);
        EXPECT_EQ(listener.events, (std::vector<std::string>{"finished", "finished"}));
        EXPECT_EQ(bridge.UpdateChecks(), (std::vector<std::string>{"stable", "staging"}));
        bridge.SetListener(nullptr);
        bridge.CheckForUpdate("stable");
        EXPECT_EQ(listener.events.size(), 2u);
    }
    {
        DesktopHostBridge::Options options;
        options.updateAvailable = true;
        DesktopHostBridge bridge(Scenario::Default(), Stepped(clock, 10201), options);
        UpdateListener listener;
        bridge.SetListener(&listener);
        bridge.CheckForUpdate("stable");
        bridge.TriggerUpdate();
        EXPECT_EQ(listener.events, (std::vector<std::string>{"available", "progress 0", "progress 50", "progress 100", "finished"}));
    }
}

}  // namespace
}  // namespace tarvisk::hostsim::testing

namespace tarvisk::hostsim::testing {
namespace {

// The host keeps the tablet's enrolment from one run of the app to the next; a provisioning under
// way is not kept.
TEST(DesktopHostBridge, TheTelemetryEnrolmentOutlivesTheRun) {
    engine::TempDirectory folder{"tarvisk-enrolment-"};
    DesktopHostBridge::Options options;
    options.enrolmentFile = folder.Path() / "enrolment.txt";
    engine::ManualClock clock;
    FakeApp app;
    {
        DesktopHostBridge bridge(Scenario::Default(), Stepped(clock, app.UdpPort()), options);
        EXPECT_EQ(bridge.GetSimulator().GetSnapshot().telemetryStatus, "inactive");
        bridge.StartProvisioning();
        clock.Advance(1.0);
        EXPECT_EQ(bridge.GetSimulator().GetSnapshot().telemetryStatus, "in_progress");
    }
    {
        DesktopHostBridge bridge(Scenario::Default(), Stepped(clock, app.UdpPort()), options);
        EXPECT_EQ(bridge.GetSimulator().GetSnapshot().telemetryStatus, "inactive") << "still under way: not kept";
        bridge.StartProvisioning();
        clock.Advance(10.0);
        ASSERT_EQ(bridge.GetSimulator().GetSnapshot().telemetryStatus, "active");
        bridge.StartTelemetry();
    }
    DesktopHostBridge bridge(Scenario::Default(), Stepped(clock, app.UdpPort()), options);
    bridge.StartTelemetry();
    const Snapshot s = bridge.GetSimulator().GetSnapshot();
    EXPECT_EQ(s.telemetryStatus, "active");
    EXPECT_TRUE(s.telemetryOnline);

    // Without a file each run starts from the scenario.
    DesktopHostBridge plain(Scenario::Default(), Stepped(clock, app.UdpPort()));
    EXPECT_EQ(plain.GetSimulator().GetSnapshot().telemetryStatus, "inactive");
}

}  // namespace
}  // namespace tarvisk::hostsim::testing
