#include "SimHarness.h"
#include "engine/log/LogCapture.h"
#include "engine/time/RealClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace tarvisk::hostsim::testing {
namespace {

using nlohmann::json;
using engine::LogCapture;
using engine::LogLevel;

TEST(SimulatorLink, SendsAFirstDatagramAtOnceFromItsOwnPort) {
    SimHarness h;
    ASSERT_TRUE(h.sim.Start());
    // Before any step and before any TCP connection.
    const auto ping = h.app.WaitFor("Ping");
    ASSERT_TRUE(ping);
    EXPECT_EQ(ping->transport, Transport::Udp);
    EXPECT_EQ(ping->text, R"({"ev":"Ping"})");
    const auto from = h.app.BackendUdp();
    ASSERT_TRUE(from);
    EXPECT_TRUE(from->address().is_loopback());
    EXPECT_EQ(from->port(), h.sim.UdpPort());
    EXPECT_NE(h.sim.UdpPort(), h.sim.TcpPort());
}

TEST(SimulatorLink, ReadsTheEphemeralPortsBack) {
    SimHarness a, b;
    ASSERT_TRUE(a.sim.Start());
    ASSERT_TRUE(b.sim.Start());
    EXPECT_NE(a.sim.TcpPort(), 0);
    EXPECT_NE(a.sim.TcpPort(), b.sim.TcpPort());
    EXPECT_EQ(a.Snap().tcpPort, a.sim.TcpPort());
}

TEST(SimulatorLink, ABusyPortFailsTheStartWithAnErrorLine) {
    SimHarness a;
    ASSERT_TRUE(a.sim.Start());
    Simulator::Options options;
    options.clock = &a.clock;
    options.realTime = false;
    options.endpoints.tcpPort = a.sim.TcpPort();
    options.endpoints.appUdpPort = a.app.UdpPort();
    Simulator second(Scenario::Default(), options);
    LogCapture log;
    std::string error;
    EXPECT_FALSE(second.Start(&error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Simulator: cannot start: " + error));
    EXPECT_FALSE(second.IsRunning());
}

TEST(SimulatorLink, PingsOverBothLinksAndCountsPongs) {
    SimHarness h;
    h.Start();
    h.app.SetAnswerPings(true);
    h.Advance(3.0);
    ASSERT_TRUE(h.app.WaitUntil([&] {
        std::size_t tcp = 0, udp = 0;
        for (const auto& p : h.app.All("Ping")) (p.transport == Transport::Tcp ? tcp : udp)++;
        return tcp == 3 && udp >= 4;  // the first datagrams, then one round a second
    }));
    // Every ping after the answering started is answered over UDP.
    EXPECT_TRUE(h.sim.WaitFor([](const Simulator::Snapshot& s) { return s.pongsReceived >= 6; }, SimHarness::timeout));
}

TEST(SimulatorLink, LogsAMissingPongOnceAndItsReturn) {
    SimHarness h;
    h.Start();
    LogCapture log;
    h.Advance(7.0);
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.ContainsSubstring(LogLevel::Warning, "Simulator: no Pong from the app for"));
    h.SendUdp({{"ev", "Pong"}});
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Simulator: Pong from the app again"));
}

TEST(SimulatorLink, ConnectRequestsFindTheDevicesAfterTheDelay) {
    struct Case {
        const char* request;
        const char* status;
        const char* mac;
    };
    const Scenario scenario = SimHarness::Quiet();
    const std::vector<Case> cases = {
        {"GnssConnectByRssi", "GnssStatus", "00:1A:7D:DA:71:13"},
        {"ImuConnectByRssi", "ImuStatus", "00:1A:7D:DA:71:14"},
        {"SteerConnectByRssi", "SteerStatus", "00:1A:7D:DA:71:15"},
        {"SwitchConnectByRssi", "SwitchStatus", "00:1A:7D:DA:71:16"},
    };
    for (const auto& c : cases) {
        SimHarness h(scenario);
        h.Start();
        h.Send({{"ev", c.request}});
        h.Advance(0.99);
        EXPECT_EQ(h.app.Count(c.status), 0u) << c.request;
        h.Advance(0.02);
        const auto status = h.app.WaitFor(c.status);
        ASSERT_TRUE(status) << c.request;
        EXPECT_EQ(status->transport, Transport::Tcp);
        EXPECT_EQ(status->record, json::parse(std::string(R"({"ev":")") + c.status + R"(","result":{"MAC":")" + c.mac +
                                              R"(","status":"connected"}})"));
    }
}

TEST(SimulatorLink, ConnectByMacFindsOnlyThatDevice) {
    SimHarness h;
    h.Start();
    h.Send({{"ev", "GnssConnectByMac"}, {"MAC", "00:1a:7d:da:71:13"}});
    h.Send({{"ev", "ImuConnectByMac"}, {"MAC", "00:00:00:00:00:01"}});
    h.Advance(1.01);
    EXPECT_EQ(h.app.WaitFor("GnssStatus")->record["result"]["status"], "connected");
    const auto imu = h.app.WaitFor("ImuStatus");
    EXPECT_EQ(imu->record["result"]["status"], "device-not-found");
    EXPECT_EQ(imu->record["result"]["MAC"], "");
}

TEST(SimulatorLink, ScenarioDevicesGoMissingAndDrop) {
    Scenario scenario = SimHarness::Quiet();
    scenario.devices.switchBox.missing = true;
    scenario.devices.gnss.dropAt = 5.0;
    scenario.devices.gnss.returnAfter = 2.0;
    SimHarness h(scenario);
    h.Start();
    h.ConnectDevices();
    EXPECT_EQ(h.app.WaitFor("SwitchStatus")->record["result"]["status"], "device-not-found");
    EXPECT_EQ(h.app.WaitFor("GnssStatus")->record["result"]["status"], "connected");

    h.Advance(4.0);  // t = 5.01
    const auto dropped = h.app.WaitFor("GnssStatus", 2);
    ASSERT_TRUE(dropped);
    EXPECT_EQ(dropped->record["result"], json::parse(R"({"MAC":"00:1A:7D:DA:71:13","status":"disconnected"})"));
    EXPECT_EQ(h.Snap().gnss, SimDevice::Link::Disconnected);

    // The app asks again at once, as it does on "disconnected": still gone.
    h.Send({{"ev", "GnssConnectByMac"}, {"MAC", "00:1A:7D:DA:71:13"}});
    h.Advance(1.0);
    EXPECT_EQ(h.app.WaitFor("GnssStatus", 3)->record["result"]["status"], "device-not-found");
    // Back after two seconds.
    h.Advance(1.0);
    h.Send({{"ev", "GnssConnectByRssi"}});
    h.Advance(1.0);
    EXPECT_EQ(h.app.WaitFor("GnssStatus", 4)->record["result"]["status"], "connected");
}

TEST(SimulatorLink, ProposesAnOriginOnlyToAnAppThatSentNone) {
    {
        SimHarness h;
        h.Start();
        h.Send({{"ev", "StartStreaming"}});
        h.ConnectDevices();
        h.Advance(0.1);
        const auto status = h.app.WaitFor("UtmStatus");
        ASSERT_TRUE(status);
        EXPECT_EQ(status->record["result"]["UtmZone"], 34);
        EXPECT_NEAR(status->record["result"]["EZero"].get<double>(), 564820.563731, 1e-6);
        EXPECT_NEAR(status->record["result"]["NZero"].get<double>(), 5808347.665109, 1e-6);
        // Only once; positions are then in that frame, near its origin where the route starts.
        h.Advance(2.0);
        EXPECT_EQ(h.app.Count("UtmStatus"), 1u);
        const auto sample = h.app.WaitFor("DataStream", h.Snap().dataStreamsSent);
        EXPECT_NEAR(sample->record["x"].get<double>(), 0.0, 0.5);
        EXPECT_NEAR(sample->record["y"].get<double>(), 2.5 * h.Snap().time - 0.25, 1.0);
    }
    {
        SimHarness h;
        h.Start();
        // The work's origin 100 m west and 50 m south of the scenario's in the grid.
        h.Send({{"ev", "UtmSetMetadata"}, {"UtmZone", 34}, {"EZero", 564720.563731}, {"NZero", 5808297.665109}});
        h.Send({{"ev", "StartStreaming"}});
        h.ConnectDevices();
        h.Advance(3.0);
        EXPECT_EQ(h.app.Count("UtmStatus"), 0u);
        EXPECT_FALSE(h.Snap().utmProposed);
        EXPECT_EQ(h.Snap().appOrigin->easting, 564720.563731);
        const auto sample = h.app.WaitFor("DataStream", h.Snap().dataStreamsSent);
        EXPECT_NEAR(sample->record["x"].get<double>(), 100.0, 2.0);
        EXPECT_NEAR(sample->record["y"].get<double>(), 50.0 + 2.5 * h.Snap().time - 0.25, 2.0);
    }
}

TEST(SimulatorLink, ANewSessionForgetsTheLastAppsOrigin) {
    SimHarness h;
    h.Start();
    h.Send({{"ev", "UtmSetMetadata"}, {"UtmZone", 34}, {"EZero", 500000.0}, {"NZero", 5800000.0}});
    EXPECT_TRUE(h.Snap().appOrigin);
    h.app.Disconnect();
    ASSERT_TRUE(h.sim.WaitFor([](const Simulator::Snapshot& s) { return s.clients == 0; }, SimHarness::timeout));
    ASSERT_TRUE(h.app.Connect(h.sim.TcpPort()));
    ASSERT_TRUE(h.sim.WaitFor([](const Simulator::Snapshot& s) { return s.clients == 1; }, SimHarness::timeout));
    EXPECT_FALSE(h.Snap().appOrigin);
    EXPECT_NEAR(h.Snap().workOrigin.easting, 564820.563731, 1e-6);
}

TEST(SimulatorLink, StreamsAtTheScenariosRateHoweverTheClockIsSliced) {
    struct Case {
        double rate;
        double slice;
        std::size_t samples;  // in 2 s
        float deltaTime;
    };
    for (const auto& c : std::vector<Case>{{10, 0.013, 20, 0.1f}, {10, 0.5, 20, 0.1f}, {20, 0.037, 40, 0.05f}, {5, 2.0, 10, 0.2f}}) {
        Scenario scenario = SimHarness::Quiet();
        scenario.rate = c.rate;
        SimHarness h(scenario);
        h.Start();
        h.Send({{"ev", "StartStreaming"}});
        h.AdvanceIn(2.0, c.slice);
        ASSERT_TRUE(h.app.WaitFor("DataStream", c.samples)) << c.rate;
        EXPECT_EQ(h.Snap().dataStreamsSent, c.samples) << c.rate;
        for (const auto& sample : h.app.All("DataStream")) {
            EXPECT_EQ(sample.record["deltaTime"].get<float>(), c.deltaTime);
            EXPECT_EQ(sample.record["distanceLag"].get<float>(), 0.25f);  // 0.1 s x 2.5 m/s
        }
    }
}

TEST(SimulatorLink, SliceSizeDoesNotChangeTheRun) {
    auto run = [](double slice) {
        SimHarness h;
        h.Start();
        h.Send({{"ev", "StartStreaming"}});
        h.ConnectDevices();
        h.AdvanceIn(20.0, slice);
        h.app.WaitFor("DataStream", h.Snap().dataStreamsSent);
        return h.app.All("DataStream").back().text;
    };
    EXPECT_EQ(run(0.0167), run(0.25));
}

TEST(SimulatorLink, DataStreamCarriesTheDeviceAndGnssStates) {
    Scenario scenario = Scenario::Default();  // with its noise
    scenario.devices.switchBox.missing = true;
    SimHarness h(scenario);
    h.Start();
    h.Send({{"ev", "StartStreaming"}});
    h.Advance(0.1);
    auto sample = h.app.WaitFor("DataStream");
    EXPECT_EQ(sample->record["gnss"], "disconnected");
    EXPECT_EQ(sample->record["dop"], "poor");
    EXPECT_EQ(sample->record["imu"], "disconnected");

    h.ConnectDevices();  // connected at t = 1.1
    struct Expect {
        double at;
        const char* gnss;
        const char* dop;
        double heightWithin;  // five standard deviations of the state's height error
    };
    for (const auto& e : std::vector<Expect>{
             {1.5, "fix", "moderate", 6.0}, {3.5, "rtk-float", "moderate", 1.8}, {6.5, "rtk-fixed", "excellent", 0.1}}) {
        h.Advance(e.at - h.Snap().time);
        sample = h.app.WaitFor("DataStream", h.Snap().dataStreamsSent);
        const auto truth = h.Snap().sampledPose;
        EXPECT_EQ(sample->record["gnss"], e.gnss) << e.at;
        EXPECT_EQ(sample->record["dop"], e.dop) << e.at;
        EXPECT_EQ(sample->record["imu"], "connected");
        EXPECT_EQ(sample->record["steer"], "connected");
        EXPECT_EQ(sample->record["veltSwitch"], "device-not-found");
        // The ground under the first pass is at the origin's height; the receiver's error is on top.
        EXPECT_NEAR(truth.height, 102.5, 0.01);
        EXPECT_NEAR(sample->record["z"].get<double>(), truth.height, e.heightWithin) << e.at;
        EXPECT_EQ(sample->record["reverse"], false);
    }
}

TEST(SimulatorLink, ReverseToggleReversesTheVehicleAndTheFlag) {
    SimHarness h;
    h.Start();
    h.Send({{"ev", "StartStreaming"}});
    h.Advance(1.0);
    const double y0 = h.Snap().vehicle.y;
    h.Send({{"ev", "ReverseGearToggle"}});
    h.Advance(1.0);
    EXPECT_TRUE(h.Snap().reverse);
    EXPECT_EQ(h.Snap().steering, Simulator::SteeringSource::Reverse);
    // It brakes from 2.5 m/s at 2 m/s² (1.25 s, 1.5625 m on), stands 0.5 s, then backs up at 1 m/s.
    EXPECT_NEAR(h.Snap().vehicle.speed, 0.5, 0.01);
    h.Advance(0.5);
    EXPECT_EQ(h.Snap().vehicle.speed, 0.0);
    h.Advance(3.0);
    EXPECT_EQ(h.Snap().vehicle.speed, -1.0);
    EXPECT_NEAR(h.Snap().vehicle.y, y0 + 1.5625 - 0.5 - 1.75, 0.01);
    EXPECT_EQ(h.app.WaitFor("DataStream", h.Snap().dataStreamsSent)->record["reverse"], true);
    h.Send({{"ev", "ReverseGearToggle"}});
    h.Advance(0.1);
    EXPECT_FALSE(h.Snap().reverse);
}

TEST(SimulatorLink, VehicleSetDimensionsSetsTheWheelbase) {
    SimHarness h;
    h.Start();
    h.Send({{"ev", "VehicleSetDimensions"}, {"Wheelbase", 3.5}, {"AntennaHeight", 2.9}, {"AntennaOffset", 0.4}, {"ImuRollOffset", 0.25}});
    const auto s = h.Snap();
    EXPECT_EQ(s.wheelbase, 3.5);
    EXPECT_EQ(s.antennaHeight, 2.9);
    EXPECT_EQ(s.antennaOffset, 0.4);
    EXPECT_EQ(s.imuRollOffset, 0.25);

    // The vehicle turns on it: yaw rate = speed x tan(wheel angle) / wheelbase.
    h.ConnectDevices();
    for (int i = 0; i < 10; ++i) {
        h.SendUdp({{"ev", "WheelAngle"}, {"angle", 10.0}, {"aggr", 0}});
        h.Advance(0.1);
    }
    const VehicleModel::State v = h.Snap().vehicle;
    ASSERT_GT(v.steerAngle, 9.0);
    EXPECT_NEAR(v.yawRate, v.speed * std::tan(v.steerAngle * std::numbers::pi / 180) / 3.5, 1e-9);
}

// The vehicle heads north on the first pass; wheel angles over UDP steer it while they keep coming.
TEST(SimulatorLink, WheelAnglesSteerTheVehicleUntilTheyStop) {
    struct Case {
        float angle;
        bool yawGrows;  // counter-clockwise: to the left
    };
    for (const auto& c : std::vector<Case>{{10.0f, true}, {-10.0f, false}}) {
        SimHarness h;
        h.Start();
        h.Send({{"ev", "StartStreaming"}});
        h.ConnectDevices();
        h.Advance(1.0);
        const double yaw0 = h.Snap().vehicle.yaw;
        for (int i = 0; i < 20; ++i) {
            h.SendUdp({{"ev", "WheelAngle"}, {"angle", c.angle}, {"aggr", 5}});
            h.Advance(0.1);
            EXPECT_EQ(h.Snap().steering, Simulator::SteeringSource::App);
        }
        const auto s = h.Snap();
        // The motor stops short of the demand by its dead band.
        EXPECT_NEAR(s.vehicle.steerAngle, c.angle, h.sim.GetScenario().vehicle.deadBand + 0.02);
        EXPECT_EQ(s.aggressiveness, 5);
        EXPECT_EQ(s.vehicle.yaw > yaw0 + 0.1, c.yawGrows) << c.angle;
        EXPECT_EQ(s.vehicle.yaw < yaw0 - 0.1, !c.yawGrows) << c.angle;
        // The app sees it too: the reported yaw has turned the same way.
        const auto sample = h.app.WaitFor("DataStream", s.dataStreamsSent);
        EXPECT_EQ(sample->record["yaw"].get<double>() > 95.0, c.yawGrows) << c.angle;
        // The measured angle comes back with the stream.
        EXPECT_NEAR(h.app.All("WheelAngle").back().record["angle"].get<double>(), c.angle, 0.5);

        // The last angle arrived at the start of the last 0.1 s: 0.4 s more still holds, 0.2 s more not.
        h.Advance(0.4);
        EXPECT_EQ(h.Snap().steering, Simulator::SteeringSource::App);
        h.Advance(0.2);
        EXPECT_EQ(h.Snap().steering, Simulator::SteeringSource::Driver);
        // The driver took over 0.2 s ago. He holds the course he found for 2 s, then steers back to the
        // pass: the wheels turned slowly and never beyond his return limit.
        const auto& route = h.sim.GetScenario().route;
        const double yawTaken = h.Snap().vehicle.yaw;
        h.Advance(route.handBackHold - 0.3);
        EXPECT_NEAR(h.Snap().vehicle.yaw, yawTaken, 3 * std::numbers::pi / 180) << "the course held";
        h.Advance(1.0);
        EXPECT_EQ(h.Snap().vehicle.steerAngle < 0, c.yawGrows) << c.angle;
        double worst = 0.0;
        for (int i = 0; i < 200; ++i) {
            h.Advance(0.1);
            worst = std::max(worst, std::fabs(h.Snap().vehicle.steerAngle));
        }
        EXPECT_LE(worst, route.returnAngle) << c.angle;
        EXPECT_NEAR(h.Snap().vehicle.x, 0.0, 0.3) << "back on the first pass";
    }
}

TEST(SimulatorLink, WheelAnglesNeedTheMotor) {
    SimHarness h;
    h.Start();
    h.SendUdp({{"ev", "WheelAngle"}, {"angle", 10.0}, {"aggr", 5}});
    h.Advance(0.1);
    EXPECT_EQ(h.Snap().steering, Simulator::SteeringSource::Driver);
    EXPECT_EQ(h.Snap().lastWheelAngle, 10.0f);
}

TEST(SimulatorLink, ABlockedMotorIgnoresWheelAnglesUntilTheAppClearsTheBit) {
    Scenario scenario = SimHarness::Quiet();
    scenario.devices.steer.blockAt = {3.0};
    SimHarness h(scenario);
    h.Start();
    h.ConnectDevices();
    h.Advance(2.0);  // t = 3.01
    const auto blocked = h.app.WaitFor("WheelMotorStatus");
    ASSERT_TRUE(blocked);
    EXPECT_EQ(blocked->text, R"({"ev":"WheelMotorStatus","status":1})");
    h.SendUdp({{"ev", "WheelAngle"}, {"angle", 10.0}, {"aggr", 5}});
    h.Advance(0.1);
    EXPECT_EQ(h.Snap().steering, Simulator::SteeringSource::Driver);

    h.Send({{"ev", "WheelMotorStatus"}, {"status", 0}});
    h.SendUdp({{"ev", "WheelAngle"}, {"angle", 10.0}, {"aggr", 5}});
    h.Advance(0.1);
    EXPECT_EQ(h.Snap().steering, Simulator::SteeringSource::App);
    EXPECT_EQ(h.app.Count("WheelMotorStatus"), 1u);
}

TEST(SimulatorLink, RecordsEverySetRelays) {
    SimHarness h;
    h.Start();
    LogCapture log;
    h.Send({{"ev", "SetRelays"}, {"relays", {1, 1, 0, 1}}});
    h.Send({{"ev", "SetRelays"}, {"relays", json::array()}});
    EXPECT_EQ(h.Snap().relays, (std::vector<std::vector<std::int32_t>>{{1, 1, 0, 1}, {}}));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Simulator: relays 1,1,0,1"));
}

TEST(SimulatorLink, KeepsTheCasterAndSteerMapButNeverThePassword) {
    SimHarness h;
    h.Start();
    LogCapture log;
    h.Send({{"ev", "NtripCasterCredentials"}, {"address", "caster.example"}, {"port", "2101"}, {"user", "u"},
            {"password", "secret-pw"}, {"mountpoint", "M"}});
    h.Send({{"ev", "SteerMap"}, {"map", {42}}});
    EXPECT_EQ(h.Snap().casterAddress, "caster.example");
    EXPECT_EQ(h.Snap().steerMap, std::vector<std::int32_t>{42});
    for (const auto& line : log.Lines()) EXPECT_EQ(line.text.find("secret-pw"), std::string::npos);
}

TEST(SimulatorLink, CalibrationStagesAreAnswered) {
    Scenario scenario = SimHarness::Quiet();
    scenario.calibration.rightFailures = 1;
    SimHarness h(scenario);
    h.Start();
    h.ConnectDevices();
    h.sim.SetCalibrationService(true);
    struct Step {
        const char* cmd;
        const char* answer;
    };
    std::size_t answers = 0;
    for (const auto& s : std::vector<Step>{{"start_straight", R"({"ev":"SteerMapCtrl","cmd":"straight_ok"})"},
                                           {"start_left", R"({"ev":"SteerMapCtrl","cmd":"left_ok"})"},
                                           {"start_right", R"({"ev":"SteerMapCtrl","cmd":"right_nok"})"},
                                           {"start_right", R"({"ev":"SteerMapCtrl","cmd":"right_ok"})"}}) {
        h.Send({{"ev", "SteerMapCtrl"}, {"cmd", s.cmd}});
        EXPECT_EQ(h.Snap().steering, Simulator::SteeringSource::Driver);
        h.Advance(2.9);
        EXPECT_EQ(h.Snap().steering, Simulator::SteeringSource::Calibration);
        EXPECT_EQ(h.app.Count("SteerMapCtrl"), answers) << s.cmd;
        h.Advance(0.2);
        const auto answer = h.app.WaitFor("SteerMapCtrl", ++answers);
        ASSERT_TRUE(answer) << s.cmd;
        EXPECT_EQ(answer->text, s.answer);
    }
    h.Send({{"ev", "SteerMapCtrl"}, {"cmd", "finish"}});
    h.Advance(1.01);
    EXPECT_EQ(h.app.WaitFor("SteerMap")->text, R"({"ev":"SteerMap","map":[1234]})");

    // Closing the dialog stops the service, which purges; stopped, it answers nothing.
    h.sim.SetCalibrationService(false);
    LogCapture log;
    h.Send({{"ev", "SteerMapCtrl"}, {"cmd", "start_straight"}});
    h.Send({{"ev", "SteerMapCtrl"}, {"cmd", "finish"}});
    h.Advance(3.1);
    EXPECT_EQ(h.Snap().calibrationStage, SteerCalibration::Stage::Idle);
    EXPECT_EQ(h.Snap().steering, Simulator::SteeringSource::Driver);
    EXPECT_TRUE(log.Contains(LogLevel::Warning,
                             "Simulator: calibration command finish ignored, the calibration service is stopped"));
    // Running again, a finish has no drives to map.
    h.sim.SetCalibrationService(true);
    h.Send({{"ev", "SteerMapCtrl"}, {"cmd", "finish"}});
    h.Advance(1.01);
    EXPECT_EQ(h.app.WaitFor("SteerMap", 2)->text, R"({"ev":"SteerMap","map":[]})");
    EXPECT_EQ(h.app.Count("SteerMapCtrl"), answers);
}

// A motor of scale 900 behind a backend that assumes 1234 until it has a map: the app's 10 degrees
// become 13.7 at the wheels. The calibration measures 900, and with that map the wheels follow.
TEST(SimulatorLink, TheCalibratedMapMakesTheWheelsFollowTheApp) {
    Scenario scenario = SimHarness::Quiet();
    scenario.vehicle.steerScale = 900;
    SimHarness h(scenario);
    h.Start();
    h.ConnectDevices();
    const double band = scenario.vehicle.deadBand;
    auto steer = [&](float angle) {
        for (int i = 0; i < 30; ++i) {
            h.SendUdp({{"ev", "WheelAngle"}, {"angle", angle}, {"aggr", 0}});
            h.Advance(0.1);
        }
        return h.Snap().vehicle.steerAngle;
    };
    EXPECT_NEAR(steer(10.0f), 10.0 * 1234 / 900 - band, 0.02);
    h.Advance(1.0);

    h.sim.SetCalibrationService(true);
    std::size_t answers = 0;
    for (const char* cmd : {"start_straight", "start_left", "start_right"}) {
        h.Send({{"ev", "SteerMapCtrl"}, {"cmd", cmd}});
        h.Advance(3.1);
        ASSERT_TRUE(h.app.WaitFor("SteerMapCtrl", ++answers)) << cmd;
        EXPECT_NE(h.app.All("SteerMapCtrl").back().text.find("_ok"), std::string::npos) << cmd;
    }
    h.Send({{"ev", "SteerMapCtrl"}, {"cmd", "finish"}});
    h.Advance(1.1);
    const auto map = h.app.WaitFor("SteerMap");
    ASSERT_TRUE(map);
    ASSERT_EQ(map->record["map"].size(), 1u);
    EXPECT_NEAR(map->record["map"][0].get<double>(), 900.0, 2.0);
    h.sim.SetCalibrationService(false);

    // The app stores the map and sends it on its next connection.
    h.Send({{"ev", "SteerMap"}, {"map", map->record["map"]}});
    EXPECT_NEAR(steer(10.0f), 10.0 - band, 0.05);
    EXPECT_NEAR(steer(-5.0f), -5.0 + band, 0.05);
}

TEST(SimulatorLink, AnUnusableSteerMapIsLoggedAndLeavesTheUncalibratedOne) {
    SimHarness h;
    h.Start();
    LogCapture log;
    h.Send({{"ev", "SteerMap"}, {"map", {1234, 5}}});
    EXPECT_TRUE(
        log.Contains(LogLevel::Warning, "Simulator: steer map 1234,5 is not usable, the uncalibrated one stays"));
    h.Send({{"ev", "SteerMap"}, {"map", json::array()}});
    EXPECT_EQ(log.Lines().size(), 1u) << "no map is no fault";
}

// An open route 30 m north: the driver slows down and stops at its end, within the braking limit.
TEST(SimulatorLink, TheDriverStopsAtTheEndOfARouteThatEnds) {
    Scenario scenario = SimHarness::Quiet();
    scenario.route.waypoints = {{0, 0}, {0, 30}};
    scenario.route.loop = false;
    SimHarness h(scenario);
    h.Start();
    double previous = scenario.speed;
    double worstChange = 0.0;
    for (int i = 0; i < 300; ++i) {
        h.Advance(0.1);
        const double v = h.Snap().vehicle.speed;
        worstChange = std::max(worstChange, std::fabs(v - previous) / 0.1);
        previous = v;
    }
    EXPECT_EQ(h.Snap().vehicle.speed, 0.0);
    EXPECT_NEAR(h.Snap().vehicle.y, 30.0, 0.3);
    EXPECT_LE(worstChange, scenario.vehicle.braking / 2.0 + 0.01) << "slowing down gently";
}

// The true pose is the vehicle in the app's work frame: in the scenario's frame until the app sends its
// own origin, then shifted with it.
TEST(SimulatorLink, TheTruePoseIsTheVehicleInTheWorkFrame) {
    SimHarness h;
    h.Start();
    h.Advance(2.0);
    auto s = h.Snap();
    EXPECT_NEAR(s.truePose.x, s.vehicle.x, 1e-6);
    EXPECT_NEAR(s.truePose.z, s.vehicle.y, 1e-6);
    EXPECT_NEAR(s.truePose.z, 5.0, 1e-6);
    EXPECT_NEAR(std::remainder(s.truePose.heading, 360.0), 90.0 - s.vehicle.yaw * 180 / std::numbers::pi, 1e-6);
    EXPECT_GE(s.truePose.heading, 0.0);
    EXPECT_LT(s.truePose.heading, 360.0);
    EXPECT_EQ(s.truePose.wheelAngle, s.vehicle.steerAngle);
    EXPECT_EQ(s.truePose.speed, 2.5);

    // The work's origin 100 m west and 50 m south of the scenario's in the grid (which the work frame
    // turns to true north).
    h.Send({{"ev", "UtmSetMetadata"}, {"UtmZone", 34}, {"EZero", 564720.563731}, {"NZero", 5808297.665109}});
    const auto moved = h.Snap();
    EXPECT_NEAR(std::hypot(moved.truePose.x - s.vehicle.x, moved.truePose.z - s.vehicle.y), std::hypot(100.0, 50.0),
                0.01);
    EXPECT_GT(moved.truePose.x, 99.0);
    EXPECT_GT(moved.truePose.z, 45.0);
}

TEST(SimulatorLink, ImuReadingsWhileTheImuIsConnected) {
    Scenario scenario = SimHarness::Quiet();
    scenario.speed = 0.0;  // standing, heading north
    SimHarness h(scenario);
    h.Start();
    h.Advance(1.0);
    EXPECT_EQ(h.Snap().imuReadingsSent, 0u);
    h.Send({{"ev", "ImuConnectByRssi"}});
    h.Advance(1.0);  // connected at 2.0, first reading at 2.0
    h.Advance(1.0);
    ASSERT_TRUE(h.app.WaitFor("ImuReading", 11));
    EXPECT_EQ(h.Snap().imuReadingsSent, 11u);
    const auto reading = h.app.All("ImuReading").back();
    EXPECT_FLOAT_EQ(reading.record["roll"].get<float>(), 1.25f);  // offset 0.25 + slope 1 heading north
    EXPECT_FLOAT_EQ(reading.record["yaw"].get<float>(), 90.0f);
}

TEST(SimulatorLink, TelemetryAnswersWithTheEnrolmentProvisioningMovesThrough) {
    SimHarness h;
    h.Start();
    h.Send({{"ev", "GetTelemetry"}});
    EXPECT_EQ(h.app.WaitFor("Telemetry")->text, R"({"ev":"Telemetry","provisioningStatus":"inactive","telemetryOnline":false})");
    h.sim.StartProvisioning();
    EXPECT_EQ(h.app.WaitFor("Telemetry", 2)->record["provisioningStatus"], "in_progress");
    h.Advance(3.0);
    EXPECT_EQ(h.app.WaitFor("Telemetry", 3)->record["provisioningStatus"], "active");
    EXPECT_EQ(h.app.All("Telemetry")[2].record["telemetryOnline"], false);
    h.sim.SetTelemetryRunning(true);
    EXPECT_EQ(h.app.WaitFor("Telemetry", 4)->text, R"({"ev":"Telemetry","provisioningStatus":"active","telemetryOnline":true})");
}

TEST(SimulatorLink, TakesSplitLinesOnceAndSeveralRecordsPerReadOrDatagram) {
    SimHarness h;
    h.Start();
    h.app.SendTcpRaw(R"({"ev":"SetRel)");
    h.app.SendTcpRaw("ays\",\"relays\":[1]}\r");
    h.app.SendTcpRaw("\n{\"ev\":\"SetRelays\",\"relays\":[0]}\r\n{\"ev\":\"SetRelays\",\"relays\":[1,0]}\r\n");
    ASSERT_TRUE(h.sim.WaitFor([](const Simulator::Snapshot& s) { return s.relays.size() == 3; }, SimHarness::timeout));
    EXPECT_EQ(h.Snap().relays, (std::vector<std::vector<std::int32_t>>{{1}, {0}, {1, 0}}));

    h.app.SendUdp("{\"ev\":\"Pong\"}\r\n{\"ev\":\"Pong\"}");
    EXPECT_TRUE(h.sim.WaitFor([](const Simulator::Snapshot& s) { return s.pongsReceived == 2; }, SimHarness::timeout));
}

TEST(SimulatorLink, BadLinesAreLoggedAndTheLinkCarriesOn) {
    SimHarness h;
    h.Start();
    LogCapture log;
    h.app.SendTcp("hello");
    h.app.SendTcp(R"({"ev":"SetRelays","relays":"all"})");
    h.app.SendTcp(R"({"ev":"NoSuchRecord"})");
    h.app.SendTcp(R"({"noEv":1})");
    h.app.Send({{"ev", "SetRelays"}, {"relays", {1}}});
    ASSERT_TRUE(h.sim.WaitFor([](const Simulator::Snapshot& s) { return !s.relays.empty(); }, SimHarness::timeout));
    const auto s = h.Snap();
    EXPECT_EQ(s.unparsable, 2u);
    EXPECT_EQ(s.relays, (std::vector<std::vector<std::int32_t>>{{1}}));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Simulator: cannot parse: hello"));
    EXPECT_TRUE(log.ContainsSubstring(LogLevel::Warning, "Simulator: cannot use SetRelays: field 'relays'"));
    EXPECT_EQ(log.Lines().size(), 3u);  // the two warnings and the relays line
}

TEST(SimulatorLink, StreamsOverUdpWhenTheScenarioSaysSo) {
    Scenario scenario = SimHarness::Quiet();
    scenario.link.streamTransport = Transport::Udp;
    SimHarness h(scenario);
    h.Start();
    h.Send({{"ev", "StartStreaming"}});
    h.Advance(0.5);
    ASSERT_TRUE(h.app.WaitFor("DataStream", 5));
    for (const auto& sample : h.app.All("DataStream")) EXPECT_EQ(sample.transport, Transport::Udp);
}

TEST(SimulatorLink, StreamingEndsWithTheLastConnection) {
    SimHarness h;
    h.Start();
    h.Send({{"ev", "StartStreaming"}});
    EXPECT_TRUE(h.Snap().streaming);
    h.app.Disconnect();
    ASSERT_TRUE(h.sim.WaitFor([](const Simulator::Snapshot& s) { return s.clients == 0 && !s.streaming; }, SimHarness::timeout));
}

TEST(SimulatorLink, StopClosesTheConnection) {
    SimHarness h;
    h.Start();
    h.sim.Stop();
    EXPECT_TRUE(h.app.WaitForClosed());
    EXPECT_FALSE(h.Snap().running);
    h.Advance(1.0);  // stepping a stopped simulator does nothing
    EXPECT_EQ(h.Snap().time, 0.0);
}

TEST(SimulatorLink, SendsAnyLineForTestsOfTheAppsLink) {
    SimHarness h;
    h.Start();
    h.sim.SendLine(R"({"ev":"Ping"})", Transport::Tcp);
    h.sim.SendLine("{\"ev\":\"Bogus\"}\r\n", Transport::Udp);
    EXPECT_TRUE(h.app.WaitUntil([&] {
        for (const auto& ping : h.app.All("Ping"))
            if (ping.transport == Transport::Tcp) return true;
        return false;
    }));
    const auto udp = h.app.WaitFor("Bogus");
    ASSERT_TRUE(udp);
    EXPECT_EQ(udp->text, R"({"ev":"Bogus"})");
}

TEST(SimulatorLink, RunsOnItsOwnInRealTime) {
    engine::RealClock clock;
    FakeApp app;
    Simulator::Options options;
    options.clock = &clock;
    options.realTime = true;
    options.endpoints.tcpPort = 0;
    options.endpoints.appUdpPort = app.UdpPort();
    Simulator sim(SimHarness::Quiet(), options);
    ASSERT_TRUE(sim.Start());
    ASSERT_TRUE(app.Connect(sim.TcpPort()));
    app.SetAnswerPings(true);
    app.Send({{"ev", "GnssConnectByRssi"}});
    app.Send({{"ev", "StartStreaming"}});
    ASSERT_TRUE(app.WaitFor("GnssStatus"));
    ASSERT_TRUE(app.WaitFor("DataStream", 3));
    ASSERT_TRUE(sim.WaitFor([](const Simulator::Snapshot& s) { return s.pongsReceived >= 1; }, SimHarness::timeout));
    sim.Stop();
    EXPECT_TRUE(app.WaitForClosed());
}

}  // namespace
}  // namespace tarvisk::hostsim::testing
