#include <gtest/gtest.h>

#include "support/core/FakeBackend.h"
#include "support/core/RecordingListener.h"
#include "backend/BackendCom.h"
#include "backend/BackendProtocol.h"
#include "backend/JsonTape.h"
#include "backend/TcpClient.h"
#include "backend/TcpLineBuffer.h"
#include "engine/log/Log.h"
#include "engine/log/LogCapture.h"
#include "engine/time/TimerService.h"

#include <asio.hpp>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <system_error>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tarvisk {
namespace {

using engine::Log;
using engine::LogCapture;
using engine::LogLevel;
using testing::FakeBackend;
using testing::RecordingListener;

const std::string Ping = R"({"ev":"Ping"})";
const std::string Pong = "{\"ev\":\"Pong\"}\r\n";

std::string DataStreamLine(float x) {
    DataStream ds{"DataStream", x, -40.25f, 101.75f, 0.5f, -1.25f, 87.5f, "rtk-fixed", "connected", "connected",
                  "disconnected", "excellent", false, 0.75f, 0.1f};
    return BackendProtocol::Encode(ds);
}

std::string Seen(const std::string& line) {
    const ReceivedRecord r = BackendProtocol::Decode(line);
    static const char* const names[] = {"",           "OnDataStream", "OnGnssStatus", "OnImuStatus",
                                        "OnSteerStatus", "OnSwitchStatus", "OnUtmStatus", "OnWheelAngle",
                                        "OnSteerMap", "OnSteerMapCtrl", "OnWheelMotorStatus", "OnImuReading",
                                        "OnTelemetry"};
    return std::string(names[static_cast<int>(r.ev)]) + " " + line;
}

// Polls a condition that another thread makes true; generous, so that a loaded machine only waits longer.
bool Eventually(const std::function<bool()>& condition) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A loopback port that refuses connections: bound, so that no other test can take it, but not listening.
class RefusingPort {
public:
    RefusingPort() : socket(io, asio::ip::tcp::endpoint(asio::ip::address_v4::loopback(), 0)) {}
    std::int32_t Port() const { return socket.local_endpoint().port(); }

private:
    asio::io_context io;
    asio::ip::tcp::socket socket;
};

class BackendComTest : public ::testing::Test {
protected:
    void SetUp() override {
        consoleWasEnabled = Log::IsConsoleEnabled();
        Log::SetConsoleEnabled(false);
    }
    void TearDown() override { Log::SetConsoleEnabled(consoleWasEnabled); }

    static BackendComConfig ConfigFor(const FakeBackend& backend) {
        return BackendComConfig{backend.Address(), false, backend.TcpPort(), 0};
    }

    bool consoleWasEnabled = true;
    LogCapture log;
    engine::TimerService timers;
};

TEST_F(BackendComTest, WithoutBackendEachMonitorTickLogsOneAttemptAndOneError) {
    RecordingListener listener;
    RefusingPort refusing;
    BackendCom link(BackendComConfig{"127.0.0.1", false, refusing.Port(), 0});
    link.AddListener(listener);
    link.Enable(timers);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Start listening on UDP port: " + std::to_string(link.GetUdpPort())));

    for (std::size_t tick = 1; tick <= 3; ++tick) {
        if (tick > 1) timers.Tick(BackendCom::MonitorInterval * static_cast<double>(tick - 1));
        ASSERT_TRUE(Eventually([&] { return log.Count(LogLevel::Error, "Connection refused") == tick; }));
        EXPECT_EQ(log.Count(LogLevel::Info, "Try connect with IP: 127.0.0.1"), tick);
    }
    std::size_t errors = 0;
    for (const auto& line : log.Lines()) errors += line.level == LogLevel::Error;
    EXPECT_EQ(errors, 3u);
    EXPECT_FALSE(link.IsConnected());
    link.Disable();
    EXPECT_TRUE(listener.Events().empty());
}

TEST_F(BackendComTest, ListenersSendAtOnceOnConnectAndEarlierSendsAreDropped) {
    FakeBackend backend;
    RecordingListener listener;
    BackendCom link(ConfigFor(backend));
    listener.onEvent = [&](const std::string& event) {
        if (event != "OnConnected") return;
        EXPECT_TRUE(link.IsConnected());
        link.SendGnssConnect("00:1A:7D:DA:71:13");
        link.SendStartStreaming();
    };
    link.AddListener(listener);
    link.SendGetTelemetry(); // not connected yet: dropped, not queued

    link.Enable(timers);
    ASSERT_TRUE(listener.WaitForCount("OnConnected", 1));
    ASSERT_TRUE(backend.WaitForTcpLines(2));
    EXPECT_EQ(backend.TcpLines(), (std::vector<std::string>{R"({"ev":"GnssConnectByMac","MAC":"00:1A:7D:DA:71:13"})",
                                                            R"({"ev":"StartStreaming"})"}));
    ASSERT_TRUE(Eventually([&] {
        return log.Contains(LogLevel::Info, "Socket connected to 127.0.0.1:" + std::to_string(backend.TcpPort()));
    }));
    const auto lines = log.Lines();
    const auto at = [&](const std::string& text) {
        return std::find_if(lines.begin(), lines.end(), [&](const auto& l) { return l.text == text; }) - lines.begin();
    };
    EXPECT_LT(at("BackendCom: CONNECTED"), at("Socket connected to 127.0.0.1:" + std::to_string(backend.TcpPort())));
}

TEST_F(BackendComTest, PingOverTcpIsAnsweredOverUdpOnlyOnceTheBackendHasSentADatagram) {
    FakeBackend backend;
    RecordingListener listener;
    BackendCom link(ConfigFor(backend));
    link.AddListener(listener);
    link.Enable(timers);
    ASSERT_TRUE(listener.WaitForCount("OnConnected", 1));

    // Ping and a position in one write: the record reaches the listener, the Pong has nowhere to go.
    backend.Write(Ping + "\r\n" + DataStreamLine(1) + "\r\n");
    ASSERT_TRUE(listener.WaitForPrefixCount("OnDataStream", 1));

    backend.SendDatagram(Ping, link.GetUdpPort()); // one record without CR LF is still a line
    ASSERT_TRUE(backend.WaitForDatagrams(1));

    backend.Write(Ping + "\r\n" + DataStreamLine(2) + "\r\n");
    ASSERT_TRUE(listener.WaitForPrefixCount("OnDataStream", 2));
    link.SendWheelAngle(-3.25f, 5);
    ASSERT_TRUE(backend.WaitForDatagrams(3));
    EXPECT_EQ(backend.Datagrams(),
              (std::vector<std::string>{Pong, Pong, "{\"ev\":\"WheelAngle\",\"angle\":-3.25,\"aggr\":5}\r\n"}));
}

TEST_F(BackendComTest, SeveralRecordsInOneReadOrDatagramAreAllHandledInOrder) {
    FakeBackend backend;
    RecordingListener listener;
    BackendCom link(ConfigFor(backend));
    link.AddListener(listener);
    link.Enable(timers);
    ASSERT_TRUE(listener.WaitForCount("OnConnected", 1));

    const std::string gnss = R"({"ev":"GnssStatus","result":{"MAC":"00:1A:7D:DA:71:13","status":"connected"}})";
    const std::string imu = R"({"ev":"ImuStatus","result":{"MAC":"","status":"device-not-found"}})";
    const std::string utm = R"({"ev":"UtmStatus","result":{"UtmZone":34,"EZero":512345.25,"NZero":5801234.5}})";
    const std::string telemetry = R"({"ev":"Telemetry","provisioningStatus":"active","telemetryOnline":true})";
    const std::string motor = R"({"ev":"WheelMotorStatus","status":1})";

    backend.Write(gnss + "\r\n" + imu + "\r\n");
    ASSERT_TRUE(Eventually([&] { return listener.Events().size() == 3; }));
    backend.SendDatagram(utm + "\r\n" + telemetry, link.GetUdpPort());
    ASSERT_TRUE(Eventually([&] { return listener.Events().size() == 5; }));
    backend.SendDatagram(motor, link.GetUdpPort());
    ASSERT_TRUE(Eventually([&] { return listener.Events().size() == 6; }));

    EXPECT_EQ(listener.Events(), (std::vector<std::string>{"OnConnected", Seen(gnss), Seen(imu), Seen(utm),
                                                           Seen(telemetry), Seen(motor)}));
}

TEST_F(BackendComTest, ARecordSplitOverTwoReadsIsDeliveredOnceAndCompleteLinesAreNotHeldBack) {
    FakeBackend backend;
    RecordingListener listener;
    BackendCom link(ConfigFor(backend));
    link.AddListener(listener);
    link.Enable(timers);
    ASSERT_TRUE(listener.WaitForCount("OnConnected", 1));

    const std::string first = DataStreamLine(1);
    const std::string second = DataStreamLine(2);
    backend.Write(first.substr(0, 40));
    backend.Write(first.substr(40) + "\r\n");
    ASSERT_TRUE(listener.WaitForPrefixCount("OnDataStream", 1));

    // A complete line followed by the start of the next: the complete one comes at once.
    backend.Write(first + "\r\n" + second.substr(0, 25));
    ASSERT_TRUE(listener.WaitForPrefixCount("OnDataStream", 2));
    backend.Write(second.substr(25) + "\r\n");
    ASSERT_TRUE(listener.WaitForPrefixCount("OnDataStream", 3));
    EXPECT_EQ(listener.Events(), (std::vector<std::string>{"OnConnected", Seen(first), Seen(first), Seen(second)}));
}

TEST_F(BackendComTest, AnUnfinishedLinePastOneMebibyteIsDroppedWithOneWarningAndTheLinkCarriesOn) {
    FakeBackend backend;
    RecordingListener listener;
    BackendCom link(ConfigFor(backend));
    link.AddListener(listener);
    link.Enable(timers);
    ASSERT_TRUE(listener.WaitForCount("OnConnected", 1));

    backend.Write(std::string((1 << 20) + 1, 'x'));
    backend.Write(std::string(5000, 'y') + "\"}\r\n" + DataStreamLine(7) + "\r\n");
    ASSERT_TRUE(listener.WaitForPrefixCount("OnDataStream", 1));
    EXPECT_EQ(log.Count(LogLevel::Warning, "TCP line longer than 1048576 bytes dropped"), 1u);
    EXPECT_EQ(log.Count(LogLevel::Error, "Cannot parse JSON"), 0u);
    EXPECT_TRUE(link.IsConnected());
    EXPECT_EQ(listener.Events(), (std::vector<std::string>{"OnConnected", Seen(DataStreamLine(7))}));
}

TEST_F(BackendComTest, ALineOfExactlyOneMebibytePassesAndOneByteMoreIsDropped) {
    FakeBackend backend;
    RecordingListener listener;
    BackendCom link(ConfigFor(backend));
    link.AddListener(listener);
    link.Enable(timers);
    ASSERT_TRUE(listener.WaitForCount("OnConnected", 1));

    // A position sample padded with blanks to the length wanted: still one valid record.
    const auto padded = [](float x, std::size_t length) {
        std::string line = DataStreamLine(x);
        line.append(length - line.size(), ' ');
        return line;
    };
    constexpr std::size_t Limit = TcpLineBuffer::DefaultLimit;
    struct Case {
        std::size_t length;
        bool passes;
    };
    const std::vector<Case> cases = {{Limit, true}, {Limit + 1, false}, {Limit + 1022, false}, {Limit - 1, true}};
    std::size_t dropped = 0;
    std::size_t passed = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const float x = static_cast<float>(i);
        backend.Write(padded(x, cases[i].length) + "\r\n" + DataStreamLine(100 + x) + "\r\n");
        (cases[i].passes ? passed : dropped) += 1;
        ASSERT_TRUE(listener.WaitForPrefixCount("OnDataStream", passed + i + 1)) << cases[i].length;
        const auto events = listener.Events();
        EXPECT_EQ(events.back(), Seen(DataStreamLine(100 + x))) << cases[i].length;
        if (cases[i].passes) EXPECT_EQ(events[events.size() - 2], Seen(DataStreamLine(x))) << cases[i].length;
        EXPECT_EQ(log.Count(LogLevel::Warning, "TCP line longer than 1048576 bytes dropped"), dropped) << cases[i].length;
    }
    EXPECT_EQ(log.Count(LogLevel::Error, "Cannot parse JSON"), 0u);
    EXPECT_TRUE(link.IsConnected());
}

TEST_F(BackendComTest, TheWorkersParseBufferShrinksAfterALongRecord) {
    FakeBackend backend;
    RecordingListener listener;
    std::vector<std::size_t> capacities; // seen on the worker, in the listener call, so after the decode
    std::mutex mutex;
    listener.onEvent = [&](const std::string& event) {
        if (event.rfind("OnSteerMap ", 0) != 0 && event.rfind("OnDataStream", 0) != 0) return;
        std::lock_guard lock(mutex);
        capacities.push_back(BackendProtocol::ParseBufferCapacity());
    };
    BackendCom link(ConfigFor(backend));
    link.AddListener(listener);
    link.Enable(timers);
    ASSERT_TRUE(listener.WaitForCount("OnConnected", 1));

    const auto steerMap = [](int count) {
        std::string line = R"({"ev":"SteerMap","map":[)";
        for (int i = 0; i < count; ++i) line += i == 0 ? "3" : ",3";
        return line + "]}";
    };
    backend.Write(steerMap(200000) + "\r\n" + DataStreamLine(1) + "\r\n");
    backend.SendDatagram(steerMap(20000), link.GetUdpPort()); // as long as one datagram allows
    backend.SendDatagram(DataStreamLine(2), link.GetUdpPort());
    ASSERT_TRUE(listener.WaitForPrefixCount("OnDataStream", 2));
    std::lock_guard lock(mutex);
    EXPECT_EQ(capacities, std::vector<std::size_t>(4, JsonTape::NormalNodes));
}

TEST_F(BackendComTest, AQuietLinkLogsOnlyItsFirstAttemptAndFailureUntilItHasConnected) {
    FakeBackend backend;
    backend.StopListening();
    RecordingListener listener;
    BackendComConfig config = ConfigFor(backend);
    config.quietAttempts = true;
    BackendCom link(config);
    link.AddListener(listener);
    link.Enable(timers);
    const std::string failure = "TcpClient: Connection refused (no backend yet; further attempts are not logged)";
    ASSERT_TRUE(Eventually([&] { return log.Count(LogLevel::Info, failure) == 1; }));
    double now = 0;
    for (int tick = 0; tick < 3; ++tick) timers.Tick(now += BackendCom::MonitorInterval);

    // It kept trying: once the backend is there, the next tick connects.
    backend.Listen();
    timers.Tick(now += BackendCom::MonitorInterval);
    ASSERT_TRUE(listener.WaitForCount("OnConnected", 1));
    EXPECT_EQ(log.Count(LogLevel::Info, "Try connect with IP: 127.0.0.1"), 1u);
    EXPECT_EQ(log.Count(LogLevel::Info, failure), 1u);

    // After losing the connection the first attempt and failure are logged again, once.
    backend.StopListening();
    ASSERT_TRUE(listener.WaitForCount("OnDisconnected", 1));
    timers.Tick(now += BackendCom::MonitorInterval);
    ASSERT_TRUE(Eventually([&] { return log.Count(LogLevel::Info, failure) == 2; }));
    for (int tick = 0; tick < 3; ++tick) timers.Tick(now += BackendCom::MonitorInterval);
    backend.Listen();
    timers.Tick(now += BackendCom::MonitorInterval);
    ASSERT_TRUE(listener.WaitForCount("OnConnected", 2));

    EXPECT_EQ(log.Count(LogLevel::Info, "Try connect with IP: 127.0.0.1"), 2u);
    EXPECT_EQ(log.Count(LogLevel::Info, failure), 2u);
    for (const auto& line : log.Lines()) EXPECT_NE(line.level, LogLevel::Error) << line.text;
}

TEST_F(BackendComTest, AfterABackendRestartTheNextTickReconnectsAndListenersSeeOnConnectedAgain) {
    FakeBackend backend;
    RecordingListener listener;
    BackendCom link(ConfigFor(backend));
    listener.onEvent = [&](const std::string& event) {
        if (event == "OnConnected") link.SendStartStreaming();
    };
    link.AddListener(listener);
    link.Enable(timers);
    ASSERT_TRUE(listener.WaitForCount("OnConnected", 1));
    ASSERT_TRUE(backend.WaitForTcpLines(1)); // read, so that closing sends a plain end of stream

    backend.StopListening();
    ASSERT_TRUE(listener.WaitForCount("OnDisconnected", 1));
    EXPECT_EQ(log.Count(LogLevel::Warning, "TCP connection broken"), 1u);
    EXPECT_EQ(log.Count(LogLevel::Info, "BackendCom: DISCONNECTED"), 1u);
    backend.Listen();

    timers.Tick(BackendCom::MonitorInterval);
    ASSERT_TRUE(listener.WaitForCount("OnConnected", 2));
    ASSERT_TRUE(backend.WaitForTcpLines(2));
    EXPECT_EQ(backend.TcpLines(), (std::vector<std::string>{R"({"ev":"StartStreaming"})", R"({"ev":"StartStreaming"})"}));
    EXPECT_EQ(listener.Events(), (std::vector<std::string>{"OnConnected", "OnDisconnected", "OnConnected"}));
    EXPECT_EQ(log.Count(LogLevel::Info, "Try connect with IP: 127.0.0.1"), 2u);
}

TEST_F(BackendComTest, AnIdleConnectionOutlastsTheReceiveTimeout) {
    FakeBackend backend;
    RecordingListener listener;
    BackendCom link(ConfigFor(backend));
    link.AddListener(listener);
    link.Enable(timers);
    ASSERT_TRUE(listener.WaitForCount("OnConnected", 1));

    // Silence for three receive time-outs: the reads are asynchronous, the time-out never breaks the link.
    std::this_thread::sleep_for(std::chrono::milliseconds(3 * TcpState::RecvTimeout));
    timers.Tick(BackendCom::MonitorInterval);
    backend.Write(DataStreamLine(5) + "\r\n");
    ASSERT_TRUE(listener.WaitForPrefixCount("OnDataStream", 1));
    EXPECT_TRUE(link.IsConnected());
    EXPECT_EQ(listener.Events(), (std::vector<std::string>{"OnConnected", Seen(DataStreamLine(5))}));
    EXPECT_EQ(log.Count(LogLevel::Info, "Try connect with IP: 127.0.0.1"), 1u); // the tick saw it connected
    EXPECT_EQ(backend.Accepted(), 1u);
}

TEST_F(BackendComTest, DisablingGivesOneOnDisconnectedWhenConnectedAndNoneOtherwise) {
    FakeBackend backend;
    RecordingListener first;
    RecordingListener second;
    BackendCom link(ConfigFor(backend));
    link.AddListener(first);
    link.AddListener(second);
    link.Enable(timers);
    ASSERT_TRUE(second.WaitForCount("OnConnected", 1));

    link.Disable(); // returns with the events delivered
    EXPECT_EQ(first.Events(), (std::vector<std::string>{"OnConnected", "OnDisconnected"}));
    EXPECT_EQ(second.Events(), (std::vector<std::string>{"OnConnected", "OnDisconnected"}));
    EXPECT_FALSE(link.IsConnected());
    EXPECT_EQ(link.GetUdpPort(), 0);
    EXPECT_FALSE(timers.HasAny(&link));
    EXPECT_TRUE(backend.WaitForClosedByApp(1));
    link.Disable();
    EXPECT_EQ(first.Count("OnDisconnected"), 1u);
    EXPECT_EQ(log.Count(LogLevel::Info, "BackendCom: DISCONNECTED"), 1u);

    RecordingListener idle;
    RefusingPort refusing;
    BackendCom unconnected(BackendComConfig{"127.0.0.1", false, refusing.Port(), 0});
    unconnected.AddListener(idle);
    unconnected.Enable(timers);
    ASSERT_TRUE(Eventually([&] { return log.Count(LogLevel::Error, "Connection refused") == 1; }));
    unconnected.Disable();
    EXPECT_TRUE(idle.Events().empty());
}

TEST_F(BackendComTest, InArchiveModeNothingIsOpenedOrAttempted) {
    FakeBackend backend;
    RecordingListener listener;
    BackendComConfig config = ConfigFor(backend);
    config.archiveMode = true;
    BackendCom link(config);
    link.AddListener(listener);
    link.Enable(timers);
    EXPECT_FALSE(link.IsEnabled());
    EXPECT_FALSE(timers.HasAny(&link));
    link.MonitorConnection();
    timers.Tick(BackendCom::MonitorInterval);
    link.SendStartStreaming();
    link.SendPong();
    link.Disable();

    EXPECT_EQ(link.GetUdpPort(), 0);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_TRUE(listener.Events().empty());
    EXPECT_EQ(backend.Accepted(), 0u);
}

TEST_F(BackendComTest, UdpFromAnyOtherAddressIsDroppedWithAWarningAndNeverAnswered) {
    FakeBackend backend("127.0.0.1");
    FakeBackend stranger("127.0.0.2");
    RecordingListener listener;
    BackendCom link(ConfigFor(backend));
    link.AddListener(listener);
    link.Enable(timers);
    ASSERT_TRUE(listener.WaitForCount("OnConnected", 1));
    const std::int32_t port = link.GetUdpPort();

    stranger.SendDatagram(Ping, port);
    stranger.SendDatagram(DataStreamLine(9), port);
    ASSERT_TRUE(Eventually([&] { return log.ContainsSubstring(LogLevel::Warning, "UDP datagram from 127.0.0.2:"); }));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "UDP datagram from 127.0.0.2:" + std::to_string(stranger.UdpPort()) +
                                                    " dropped: not the backend (127.0.0.1)"));
    link.SendWheelAngle(1.5f, 2); // no peer yet: the stranger did not become one

    backend.SendDatagram(Ping, port);
    ASSERT_TRUE(backend.WaitForDatagrams(1));
    stranger.SendDatagram(Ping, port);
    backend.SendDatagram(DataStreamLine(3), port);
    ASSERT_TRUE(listener.WaitForPrefixCount("OnDataStream", 1));
    link.SendWheelAngle(-2.5f, 2);
    ASSERT_TRUE(backend.WaitForDatagrams(2));

    EXPECT_EQ(backend.Datagrams(), (std::vector<std::string>{Pong, "{\"ev\":\"WheelAngle\",\"angle\":-2.5,\"aggr\":2}\r\n"}));
    EXPECT_TRUE(stranger.Datagrams().empty());
    EXPECT_EQ(listener.Events(), (std::vector<std::string>{"OnConnected", Seen(DataStreamLine(3))}));
    std::size_t warnings = 0;
    for (const auto& line : log.Lines()) warnings += line.level == LogLevel::Warning;
    EXPECT_EQ(warnings, 1u); // once per foreign address
}

std::size_t Warnings(const LogCapture& log) {
    std::size_t warnings = 0;
    for (const auto& line : log.Lines()) warnings += line.level == LogLevel::Warning;
    return warnings;
}

TEST_F(BackendComTest, ABackendGivenByNameIsLookedUpByTheConnectionAndItsDatagramsCount) {
    FakeBackend backend("127.0.0.1");
    FakeBackend stranger("127.0.0.2");
    RecordingListener listener;
    BackendCom link(BackendComConfig{"localhost", false, backend.TcpPort(), 0});
    link.AddListener(listener);
    link.Enable(timers);
    ASSERT_TRUE(listener.WaitForCount("OnConnected", 1));
    const std::int32_t port = link.GetUdpPort();

    // The address the connection reached is the backend's: its datagrams are taken and answered,
    // anyone else's are not.
    stranger.SendDatagram(Ping, port);
    ASSERT_TRUE(Eventually([&] { return log.ContainsSubstring(LogLevel::Warning, "UDP datagram from 127.0.0.2:"); }));
    backend.SendDatagram(Ping, port);
    ASSERT_TRUE(backend.WaitForDatagrams(1));
    EXPECT_EQ(backend.Datagrams(), (std::vector<std::string>{Pong}));
    EXPECT_TRUE(stranger.Datagrams().empty());
    EXPECT_EQ(Warnings(log), 1u);
}

TEST_F(BackendComTest, TheUdpPeerPortIsFixedForAConnectionAndTakenAnewOnReconnection) {
    FakeBackend backend("127.0.0.1");
    FakeBackend sameHostOtherPort("127.0.0.1");
    RecordingListener listener;
    BackendCom link(ConfigFor(backend));
    link.AddListener(listener);
    link.Enable(timers);
    ASSERT_TRUE(listener.WaitForCount("OnConnected", 1));
    const std::int32_t port = link.GetUdpPort();

    backend.SendDatagram(Ping, port);
    ASSERT_TRUE(backend.WaitForDatagrams(1));
    // Many datagrams from another port of the backend's address: none is handled or answered, and
    // the log says so once.
    for (int i = 0; i < 50; ++i) sameHostOtherPort.SendDatagram(i % 2 ? Ping : DataStreamLine(9), port);
    backend.SendDatagram(DataStreamLine(1), port);
    ASSERT_TRUE(listener.WaitForPrefixCount("OnDataStream", 1));
    link.SendWheelAngle(4.0f, 1);
    ASSERT_TRUE(backend.WaitForDatagrams(2));
    EXPECT_EQ(backend.Datagrams(), (std::vector<std::string>{Pong, "{\"ev\":\"WheelAngle\",\"angle\":4,\"aggr\":1}\r\n"}));
    EXPECT_TRUE(sameHostOtherPort.Datagrams().empty());
    EXPECT_EQ(listener.Events(), (std::vector<std::string>{"OnConnected", Seen(DataStreamLine(1))}));
    const std::string otherPortDropped = "UDP datagram from 127.0.0.1:" + std::to_string(sameHostOtherPort.UdpPort()) +
                                         " dropped: the backend sends from port " + std::to_string(backend.UdpPort()) +
                                         " on this connection";
    EXPECT_EQ(log.Count(LogLevel::Warning, otherPortDropped), 1u);
    EXPECT_EQ(Warnings(log), 1u);

    // The backend restarts and now speaks from the other port: the new connection takes it.
    backend.StopListening();
    ASSERT_TRUE(listener.WaitForCount("OnDisconnected", 1));
    link.SendWheelAngle(5.0f, 1); // between connections there is no peer
    backend.Listen();
    timers.Tick(BackendCom::MonitorInterval);
    ASSERT_TRUE(listener.WaitForCount("OnConnected", 2));
    sameHostOtherPort.SendDatagram(Ping, port);
    ASSERT_TRUE(sameHostOtherPort.WaitForDatagrams(1));
    for (int i = 0; i < 10; ++i) backend.SendDatagram(Ping, port);
    sameHostOtherPort.SendDatagram(DataStreamLine(2), port);
    ASSERT_TRUE(listener.WaitForPrefixCount("OnDataStream", 2));
    link.SendWheelAngle(-1.5f, 3);
    ASSERT_TRUE(sameHostOtherPort.WaitForDatagrams(2));
    EXPECT_EQ(sameHostOtherPort.Datagrams(),
              (std::vector<std::string>{Pong, "{\"ev\":\"WheelAngle\",\"angle\":-1.5,\"aggr\":3}\r\n"}));
    EXPECT_EQ(backend.Datagrams().size(), 2u);
    EXPECT_EQ(log.Count(LogLevel::Warning, "UDP datagram from 127.0.0.1:" + std::to_string(backend.UdpPort()) +
                                               " dropped: the backend sends from port " +
                                               std::to_string(sameHostOtherPort.UdpPort()) + " on this connection"),
              1u);
}

TEST_F(BackendComTest, UdpDatagramsBeforeTheConnectionAreDroppedAndFixNoPeer) {
    FakeBackend backend("127.0.0.1");
    FakeBackend sameHostOtherPort("127.0.0.1");
    FakeBackend stranger("127.0.0.2");
    backend.StopListening(); // the TCP port refuses for now
    RecordingListener listener;
    BackendCom link(ConfigFor(backend));
    link.AddListener(listener);
    link.Enable(timers);
    ASSERT_TRUE(Eventually([&] { return log.Count(LogLevel::Error, "Connection refused") == 1; }));
    const std::int32_t port = link.GetUdpPort();

    sameHostOtherPort.SendDatagram(Ping, port);
    sameHostOtherPort.SendDatagram(DataStreamLine(9), port);
    // The stranger's warning shows that the datagrams before it have been taken off the socket.
    stranger.SendDatagram(Ping, port);
    ASSERT_TRUE(Eventually([&] { return log.ContainsSubstring(LogLevel::Warning, "UDP datagram from 127.0.0.2:"); }));

    backend.Listen();
    timers.Tick(BackendCom::MonitorInterval);
    ASSERT_TRUE(listener.WaitForCount("OnConnected", 1));
    backend.SendDatagram(Ping, port);
    ASSERT_TRUE(backend.WaitForDatagrams(1));
    EXPECT_TRUE(sameHostOtherPort.Datagrams().empty());
    EXPECT_EQ(listener.Events(), (std::vector<std::string>{"OnConnected"}));
}

TEST_F(BackendComTest, TheUdpPortIsBoundToLoopbackOnlyForALoopbackBackend) {
    struct Case {
        std::string backendIp;
        bool otherLocalAddressFree;
    };
    // 192.0.2.1 is a documentation address: not local, so the port is opened on every local address.
    const std::vector<Case> cases = {{"127.0.0.1", true}, {"192.0.2.1", false}};
    for (const Case& c : cases) {
        RefusingPort refusing;
        BackendCom link(BackendComConfig{c.backendIp, false, refusing.Port(), 0});
        link.Enable(timers);
        ASSERT_NE(link.GetUdpPort(), 0);

        asio::io_context io;
        asio::ip::udp::socket probe(io, asio::ip::udp::v4());
        asio::error_code ec;
        probe.bind(asio::ip::udp::endpoint(asio::ip::make_address_v4("127.0.0.2"),
                                           static_cast<unsigned short>(link.GetUdpPort())),
                   ec);
        EXPECT_EQ(!ec, c.otherLocalAddressFree) << c.backendIp << ": " << ec.message();
        link.Disable();
    }
}

TEST_F(BackendComTest, BadLinesAreLoggedOnceEachAndUnknownOnesSilently) {
    FakeBackend backend;
    RecordingListener listener;
    BackendCom link(ConfigFor(backend));
    link.AddListener(listener);
    link.Enable(timers);
    ASSERT_TRUE(listener.WaitForCount("OnConnected", 1));

    backend.Write("garbage\r\n{\"ev\":\"Unknown\"}\r\n{\"x\":1}\r\n\r\n\r\n{\"ev\":\"DataStream\",\"x\":\"a\"}\n" +
                  DataStreamLine(4) + "\r\n");
    ASSERT_TRUE(listener.WaitForPrefixCount("OnDataStream", 1));
    EXPECT_EQ(log.Count(LogLevel::Error, "Cannot parse JSON"), 2u);
    EXPECT_EQ(listener.Events(), (std::vector<std::string>{"OnConnected", Seen(DataStreamLine(4))}));
}

TEST_F(BackendComTest, AThrowingListenerEndsOnlyThatRecordsFanOut) {
    FakeBackend backend;
    RecordingListener first;
    RecordingListener second;
    std::atomic<int> throws{0};
    first.onEvent = [&](const std::string& event) {
        if (event == "OnConnected" || (event.rfind("OnDataStream", 0) == 0 && throws == 1)) {
            ++throws;
            throw std::runtime_error("listener failed");
        }
    };
    BackendCom link(ConfigFor(backend));
    link.AddListener(first);
    link.AddListener(second);
    link.Enable(timers);
    ASSERT_TRUE(first.WaitForCount("OnConnected", 1));
    ASSERT_TRUE(Eventually([&] { return log.Contains(LogLevel::Error, "listener failed"); }));

    backend.Write(DataStreamLine(1) + "\r\n" + DataStreamLine(2) + "\r\n");
    ASSERT_TRUE(second.WaitForPrefixCount("OnDataStream", 1));
    EXPECT_EQ(first.Events(), (std::vector<std::string>{"OnConnected", Seen(DataStreamLine(1)), Seen(DataStreamLine(2))}));
    EXPECT_EQ(second.Events(), (std::vector<std::string>{Seen(DataStreamLine(2))}));
    EXPECT_EQ(log.Count(LogLevel::Error, "Cannot parse JSON"), 1u);
    EXPECT_TRUE(link.IsConnected());
}

TEST_F(BackendComTest, ListenersMayBeAddedAndRemovedDuringAFanOut) {
    FakeBackend backend;
    RecordingListener steady;
    RecordingListener extras[3];
    BackendCom link(ConfigFor(backend));
    int flip = 0;
    steady.onEvent = [&](const std::string&) {
        // From the worker thread, in the middle of the fan-out that is calling this listener.
        RecordingListener& extra = extras[flip++ % 3];
        link.AddListener(extra);
        link.RemoveListener(extra);
    };
    link.AddListener(steady);
    link.Enable(timers);
    ASSERT_TRUE(steady.WaitForCount("OnConnected", 1));

    std::atomic<bool> done{false};
    std::thread churn([&] {
        for (int i = 0; !done; ++i) {
            link.RemoveListener(extras[i % 3]);
            link.AddListener(extras[(i + 1) % 3]);
            std::this_thread::yield();
        }
    });
    constexpr int Count = 2000;
    for (int batch = 0; batch < Count / 100; ++batch) {
        std::string text;
        for (int i = 0; i < 100; ++i) text += DataStreamLine(static_cast<float>(batch * 100 + i)) + "\r\n";
        backend.Write(text);
    }
    const bool all = steady.WaitForPrefixCount("OnDataStream", Count);
    done = true;
    churn.join();
    ASSERT_TRUE(all);
    const auto events = steady.Events();
    for (int i = 0; i < Count; ++i) EXPECT_EQ(events[static_cast<std::size_t>(i) + 1], Seen(DataStreamLine(static_cast<float>(i))));
}

TEST_F(BackendComTest, EachSendOperationWritesItsRecord) {
    FakeBackend backend;
    RecordingListener listener;
    BackendCom link(ConfigFor(backend));
    link.AddListener(listener);
    link.Enable(timers);
    ASSERT_TRUE(listener.WaitForCount("OnConnected", 1));

    struct Case {
        std::function<void()> send;
        std::string line;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Case> cases = {
        {[&] { link.SendGnssConnect(); }, R"({"ev":"GnssConnectByRssi"})"},
        {[&] { link.SendGnssConnect("00:1A:7D:DA:71:13"); }, R"({"ev":"GnssConnectByMac","MAC":"00:1A:7D:DA:71:13"})"},
        {[&] { link.SendImuConnect(""); }, R"({"ev":"ImuConnectByRssi"})"},
        {[&] { link.SendImuConnect("AA"); }, R"({"ev":"ImuConnectByMac","MAC":"AA"})"},
        {[&] { link.SendSteerConnect(); }, R"({"ev":"SteerConnectByRssi"})"},
        {[&] { link.SendSteerConnect("BB"); }, R"({"ev":"SteerConnectByMac","MAC":"BB"})"},
        {[&] { link.SendSwitchConnect(); }, R"({"ev":"SwitchConnectByRssi"})"},
        {[&] { link.SendSwitchConnect("CC"); }, R"({"ev":"SwitchConnectByMac","MAC":"CC"})"},
        {[&] { link.SendStartStreaming(); }, R"({"ev":"StartStreaming"})"},
        {[&] { link.SendUtmMetadata(UtmStatus::Result{34, 512345.25, 5801234.5}); },
         R"({"ev":"UtmSetMetadata","UtmZone":34,"EZero":512345.25,"NZero":5801234.5})"},
        {[&] { link.SendVehicleDimensions(2.5f, 5.0f, 1.0f, 0.1f); },
         R"({"ev":"VehicleSetDimensions","Wheelbase":2.5,"AntennaHeight":5,"AntennaOffset":1,"ImuRollOffset":0.10000000149011612})"},
        {[&] { link.SendVehicleDimensions(nan, 5.0f, 1.0f, 0.0f); }, ""},
        {[&] { link.SendUtmMetadata(UtmStatus::Result{34, std::nan(""), 0.0}); }, ""},
        {[&] { link.SendReverseToggle(); }, R"({"ev":"ReverseGearToggle"})"},
        {[&] { link.SendSteerMapCtrl("start_left"); }, R"({"ev":"SteerMapCtrl","cmd":"start_left"})"},
        {[&] { link.SendSteerMap({}); }, R"({"ev":"SteerMap","map":[]})"},
        {[&] { link.SendSteerMap({17}); }, R"({"ev":"SteerMap","map":[17]})"},
        {[&] { link.SendWheelMotorStatus(6u); }, R"({"ev":"WheelMotorStatus","status":6})"},
        {[&] { link.SendNtripCasterCredentials("caster", "2101", "j\xC3\xB6rg", "p\xC3\xA4ss\"\r\n", "MP"); },
         R"({"ev":"NtripCasterCredentials","address":"caster","port":"2101","user":"j?rg","password":"p?ss\"\r\n","mountpoint":"MP"})"},
        {[&] { link.SendSetRelays({}); }, R"({"ev":"SetRelays","relays":[]})"},
        {[&] { link.SendSetRelays({1, 0, 1}); }, R"({"ev":"SetRelays","relays":[1,0,1]})"},
        {[&] { link.SendGetTelemetry(); }, R"({"ev":"GetTelemetry"})"},
    };
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        c.send();
        if (!c.line.empty()) expected.push_back(c.line);
    }
    ASSERT_TRUE(backend.WaitForTcpLines(expected.size()));
    EXPECT_EQ(backend.TcpLines(), expected);
    EXPECT_EQ(log.Count(LogLevel::Warning, "BackendCom: VehicleSetDimensions not sent, a value is not a finite number"), 1u);
    EXPECT_EQ(log.Count(LogLevel::Warning, "BackendCom: UtmSetMetadata not sent, a value is not a finite number"), 1u);

    backend.SendDatagram(Ping, link.GetUdpPort());
    ASSERT_TRUE(backend.WaitForDatagrams(1));
    link.SendWheelAngle(nan, 3);
    link.SendWheelAngle(0.1f, 3);
    ASSERT_TRUE(backend.WaitForDatagrams(2));
    EXPECT_EQ(backend.Datagrams().back(), "{\"ev\":\"WheelAngle\",\"angle\":0.1,\"aggr\":3}\r\n");
    EXPECT_EQ(log.Count(LogLevel::Warning, "BackendCom: WheelAngle not sent, a value is not a finite number"), 1u);
}

// The attempt-handling rules of the TCP client, on the client alone so that two attempts can go to
// two addresses.
class RecordingTcpHandler : public ITcpHandler {
public:
    void OnConnected() override { ++connected; }
    void OnDisconnected() override { ++disconnected; }
    void OnDataReceived(std::string_view data) override {
        std::lock_guard lock(mutex);
        received += data;
    }
    std::string Received() {
        std::lock_guard lock(mutex);
        return received;
    }
    std::atomic<int> connected{0};
    std::atomic<int> disconnected{0};

private:
    std::mutex mutex;
    std::string received;
};

TEST_F(BackendComTest, AStaleAttemptNeverClosesOrReplacesANewerConnection) {
    // A listener that never accepts, with its queue full: an attempt towards it stays pending. The
    // backend listens on the same port at another address; another test may hold that one, so retry.
    asio::io_context peerIo;
    asio::ip::tcp::acceptor blocked(peerIo);
    std::unique_ptr<FakeBackend> listening;
    for (int tries = 0; !listening && tries < 20; ++tries) {
        if (blocked.is_open()) blocked.close();
        blocked.open(asio::ip::tcp::v4());
        blocked.bind(asio::ip::tcp::endpoint(asio::ip::make_address_v4("127.0.0.2"), 0));
        blocked.listen(0);
        try {
            listening = std::make_unique<FakeBackend>("127.0.0.1", blocked.local_endpoint().port());
        } catch (const std::system_error&) {
        }
    }
    ASSERT_TRUE(listening);
    FakeBackend& backend = *listening;
    const auto port = static_cast<std::uint16_t>(blocked.local_endpoint().port());
    asio::ip::tcp::socket filler(peerIo);
    filler.connect(blocked.local_endpoint());

    asio::io_context io;
    auto guard = asio::make_work_guard(io);
    std::thread worker([&] { io.run(); });
    RecordingTcpHandler handler;
    {
        TcpClient client(io, handler);
        client.Connect("127.0.0.2", port);
        client.Connect("127.0.0.1", port);
        ASSERT_TRUE(Eventually([&] { return handler.connected == 1; }));
        EXPECT_EQ(log.Count(LogLevel::Error, "Connection attempt timed out"), 1u);

        // Let the stale target accept now: its attempt is gone and cannot come back.
        asio::ip::tcp::socket taken(peerIo);
        blocked.accept(taken);
        client.Connect("127.0.0.2", port); // while connected: ignored
        client.Send("hello\r\n");
        ASSERT_TRUE(backend.WaitForTcpLines(1));
        backend.Write("world\r\n");
        ASSERT_TRUE(Eventually([&] { return handler.Received() == "world\r\n"; }));
        EXPECT_EQ(client.GetConnState(), ConnState::CONNECTED);
        EXPECT_EQ(handler.connected, 1);
        EXPECT_EQ(handler.disconnected, 0);
        EXPECT_EQ(backend.Accepted(), 1u);
        EXPECT_EQ(log.Count(LogLevel::Error, "Connection attempt timed out"), 1u);

        // Disconnecting abandons a pending attempt without a disconnect event for it.
        client.Disconnect();
        EXPECT_EQ(handler.disconnected, 1);
        asio::ip::tcp::socket refill(peerIo);
        refill.connect(blocked.local_endpoint());
        client.Connect("127.0.0.2", port);
        client.Disconnect();
        EXPECT_EQ(handler.disconnected, 1);
        EXPECT_EQ(client.GetConnState(), ConnState::DISCONNECTED);
    }
    guard.reset();
    io.stop();
    worker.join();
}

} // namespace
} // namespace tarvisk
