#include "hostsim/RouteBuilder.h"
#include "hostsim/ScenarioLoader.h"
#include "hostsim/Simulator.h"
#include "engine/io/TempDirectory.h"
#include "engine/time/ManualClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tarvisk::hostsim {
namespace {

const std::filesystem::path defaultFile = std::filesystem::path(TARVISK_RESOURCE_DIR) / "hostsim/default-scenario.json";

TEST(ScenarioLoader, DefaultFileIsTheBuiltInScenario) {
    const auto loaded = ScenarioLoader::FromFile(defaultFile);
    ASSERT_TRUE(loaded.scenario) << loaded.error;
    EXPECT_TRUE(*loaded.scenario == Scenario::Default());
}

TEST(ScenarioLoader, EmptyObjectKeepsEveryDefault) {
    const auto loaded = ScenarioLoader::FromText("{}");
    ASSERT_TRUE(loaded.scenario) << loaded.error;
    EXPECT_TRUE(*loaded.scenario == Scenario::Default());
}

TEST(ScenarioLoader, ReadsWhatItIsGivenAndKeepsTheRest) {
    const auto loaded = ScenarioLoader::FromText(R"({
        // comments are allowed
        "rate": 20, "speed": 0,
        "origin": {"latitude": 48.1, "longitude": 11.5},
        "route": {"waypoints": [[0, 0], [0, 50], [10, 50]], "loop": false},
        "gnss": {"sequence": [{"state": "rtk-float", "duration": 1}, {"state": "invalid-data"}]},
        "devices": {"imu": {"missing": true}, "steer": {"blockAt": [3, 7.5]}, "gnss": {"dropAt": 4, "returnAfter": 2}},
        "calibration": {"failures": {"left": 2}, "steerMap": [1, 2]},
        "telemetry": {"initial": "active", "provisioning": [{"status": "failed"}]},
        "link": {"streamTransport": "udp"}
    })");
    ASSERT_TRUE(loaded.scenario) << loaded.error;
    const Scenario& s = *loaded.scenario;
    EXPECT_EQ(s.rate, 20.0);
    EXPECT_EQ(s.speed, 0.0);
    EXPECT_EQ(s.latency, Scenario::Default().latency);
    EXPECT_EQ(s.origin.latitude, 48.1);
    EXPECT_EQ(s.origin.height, Scenario::Default().origin.height);
    EXPECT_EQ(s.route.waypoints, (std::vector<Scenario::Point>{{0, 0}, {0, 50}, {10, 50}}));
    EXPECT_FALSE(s.route.loop);
    ASSERT_EQ(s.gnss.sequence.size(), 2u);
    EXPECT_EQ(s.gnss.sequence[0].dop, "moderate");  // by state when not given
    EXPECT_EQ(s.gnss.sequence[1].dop, "poor");
    EXPECT_LT(s.gnss.sequence[1].duration, 0.0);
    EXPECT_TRUE(s.devices.imu.missing);
    EXPECT_EQ(s.devices.imu.mac, Scenario::Default().devices.imu.mac);
    EXPECT_EQ(s.devices.steer.blockAt, (std::vector<double>{3, 7.5}));
    EXPECT_EQ(s.devices.gnss.dropAt, 4.0);
    EXPECT_EQ(s.devices.gnss.returnAfter, 2.0);
    EXPECT_EQ(s.calibration.leftFailures, 2);
    EXPECT_EQ(s.calibration.straightFailures, 0);
    EXPECT_EQ(s.calibration.steerMap, (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(s.telemetry.initial, "active");
    EXPECT_EQ(s.link.streamTransport, Transport::Udp);
}

TEST(ScenarioLoader, ReadsTheSensorsTheGroundAndTheAntenna) {
    const auto loaded = ScenarioLoader::FromText(R"({
        "gnss": {"errors": {"rtk-float": {"horizontal": 0.25, "correlationTime": 30}}, "headingLag": 0.3,
                 "dropouts": [{"state": "invalid-data", "at": [10, 40], "duration": 2}, {"every": 120}]},
        "antenna": {"height": 3.2},
        "terrain": {"slope": 2.5, "downhill": 180, "waves": [{"amplitude": 0.3, "wavelength": 40, "direction": 90}]},
        "imu": {"rollOffset": -0.4, "noise": 0.1}
    })");
    ASSERT_TRUE(loaded.scenario) << loaded.error;
    const Scenario& s = *loaded.scenario;
    const Scenario d = Scenario::Default();
    EXPECT_EQ(s.gnss.errors.rtkFloat.horizontal, 0.25);
    EXPECT_EQ(s.gnss.errors.rtkFloat.correlationTime, 30.0);
    EXPECT_EQ(s.gnss.errors.rtkFloat.vertical, d.gnss.errors.rtkFloat.vertical);
    EXPECT_EQ(s.gnss.errors.fix, d.gnss.errors.fix);
    EXPECT_EQ(s.gnss.headingLag, 0.3);
    ASSERT_EQ(s.gnss.dropouts.size(), 2u);
    EXPECT_EQ(s.gnss.dropouts[0], (Scenario::GnssDropout{"invalid-data", {10, 40}, 0.0, 2.0}));
    EXPECT_EQ(s.gnss.dropouts[1], (Scenario::GnssDropout{"rtk-float", {}, 120.0, 5.0}));
    EXPECT_EQ(s.antenna, (Scenario::Antenna{3.2, d.antenna.offset}));
    EXPECT_EQ(s.terrain, (Scenario::Terrain{2.5, 180.0, {{0.3, 40.0, 90.0, 0.0}}}));
    EXPECT_EQ(s.imu.rollOffset, -0.4);
    EXPECT_EQ(s.imu.noise, 0.1);

    // Older files gave the ground's roll with the IMU: a plane falling to the east.
    const auto older = ScenarioLoader::FromText(R"({"imu": {"sideSlope": 2}})");
    ASSERT_TRUE(older.scenario) << older.error;
    EXPECT_EQ(older.scenario->terrain, (Scenario::Terrain{2.0, 90.0, {}}));
}

TEST(ScenarioLoader, PassesBecomeTheirWaypoints) {
    const auto loaded = ScenarioLoader::FromText(R"({"route": {"passes": {"count": 3, "spacing": 20, "length": 50}}})");
    ASSERT_TRUE(loaded.scenario) << loaded.error;
    Scenario::Passes passes = Scenario::DefaultPasses();
    passes.count = 3;
    passes.spacing = 20;
    passes.length = 50;
    EXPECT_EQ(loaded.scenario->route.waypoints, RouteBuilder::Passes(passes));
}

TEST(ScenarioLoader, RejectsWithTheKeyNamed) {
    struct Case {
        const char* text;
        const char* named;
    };
    const std::vector<Case> cases = {
        {"[1, 2]", "must be an object"},
        {"{\"rate\": 10,}", "not JSON"},
        {R"({"rtae": 10})", "rtae: unknown key"},
        {R"({"devices": {"gnss": {"dropat": 3}}})", "devices.gnss.dropat: unknown key"},
        {R"({"devices": {"imu": {"blockAt": [1]}}})", "devices.imu.blockAt: unknown key"},
        {R"({"rate": 0})", "rate: must be above 0"},
        {R"({"rate": "fast"})", "rate: must be a number"},
        {R"({"origin": {"latitude": 91}})", "origin.latitude"},
        {R"({"origin": {"utmZone": 2.5}})", "origin.utmZone: must be a whole number"},
        {R"({"route": {"passes": {"count": 1}}})", "route.passes.count"},
        {R"({"route": {"passes": {}, "waypoints": [[0, 0], [1, 1]]}})", "either passes or waypoints"},
        {R"({"route": {"waypoints": [[0, 0]]}})", "route.waypoints"},
        {R"({"route": {"waypoints": [[0, 0], [1]]}})", "route.waypoints[1]"},
        {R"({"gnss": {"sequence": []}})", "gnss.sequence"},
        {R"({"gnss": {"sequence": [{"state": "rtk"}]}})", "gnss.sequence[0].state: must be one of"},
        {R"({"gnss": {"sequence": [{"duration": 1}]}})", "gnss.sequence[0]: needs a state"},
        {R"({"gnss": {"sequence": [{"state": "fix", "dop": "good"}]}})", "gnss.sequence[0].dop"},
        {R"({"gnss": {"sequence": [{"state": "fix", "noise": 0.3}]}})", "gnss.sequence[0].noise: the receiver's errors are set per state"},
        {R"({"gnss": {"errors": {"dgps": {}}}})", "gnss.errors.dgps: unknown key"},
        {R"({"gnss": {"errors": {"fix": {"horizontal": -1}}}})", "gnss.errors.fix.horizontal"},
        {R"({"gnss": {"dropouts": [{"state": "rtk-fixed", "at": [1]}]}})", "gnss.dropouts[0].state"},
        {R"({"gnss": {"dropouts": [{"state": "fix"}]}})", "gnss.dropouts[0]: needs at or every"},
        {R"({"gnss": {"dropouts": [{"at": [1], "duration": 0}]}})", "gnss.dropouts[0].duration: must be above 0"},
        {R"({"terrain": {"waves": [{"wavelength": 0}]}})", "terrain.waves[0].wavelength"},
        {R"({"terrain": {"slope": 1}, "imu": {"sideSlope": 2}})", "give either terrain or imu.sideSlope"},
        {R"({"antenna": {"height": "tall"}})", "antenna.height: must be a number"},
        {R"({"devices": {"switch": {"missing": "yes"}}})", "devices.switch.missing: must be true or false"},
        {R"({"calibration": {"steerMap": [1.5]}})", "calibration.steerMap[0]"},
        {R"({"telemetry": {"provisioning": [{"status": "done"}]}})", "telemetry.provisioning[0].status"},
        {R"({"link": {"streamTransport": "serial"}})", "link.streamTransport"},
    };
    for (const auto& c : cases) {
        const auto loaded = ScenarioLoader::FromText(c.text);
        EXPECT_FALSE(loaded.scenario) << c.text;
        EXPECT_NE(loaded.error.find(c.named), std::string::npos) << c.text << " gave: " << loaded.error;
    }
}

TEST(ScenarioLoader, MissingFileIsAnError) {
    const auto loaded = ScenarioLoader::FromFile("/nonexistent/scenario.json");
    EXPECT_FALSE(loaded.scenario);
    EXPECT_NE(loaded.error.find("/nonexistent/scenario.json"), std::string::npos);
}

TEST(ScenarioLoader, WhatIsNoScenarioFileIsRefusedWithTheReason) {
    engine::TempDirectory folder("tarvisk-scenario-");
    const auto big = folder.Path() / "big.json";
    {
        std::ofstream out(big, std::ios::binary);
        out << "{\"rate\": 10" << std::string((4u << 20) + 1, ' ') << "}";
    }
    const auto broken = folder.Path() / "broken.json";
    std::ofstream(broken) << "{\"rate\": 10,";
    struct Case {
        std::filesystem::path path;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {folder.Path(), "not a regular file"},
        {big, "over 4 MiB"},
        {folder.Path() / "absent.json", "No such file"},
        {broken, "scenario is not JSON"},
    };
    for (const Case& c : cases) {
        const auto loaded = ScenarioLoader::FromFile(c.path);
        EXPECT_FALSE(loaded.scenario) << c.path;
        EXPECT_NE(loaded.error.find(c.path.string()), std::string::npos) << loaded.error;
        EXPECT_NE(loaded.error.find(c.reason), std::string::npos) << loaded.error;
    }
}

// Every file shipped beside the default one loads, differs from the default and can be run.
TEST(ScenarioLoader, EveryShippedScenarioLoadsAndCanBeRun) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(defaultFile.parent_path()))
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    EXPECT_GE(files.size(), 5u);
    engine::ManualClock clock;
    for (const auto& file : files) {
        const auto loaded = ScenarioLoader::FromFile(file);
        ASSERT_TRUE(loaded.scenario) << loaded.error;
        if (file != defaultFile) EXPECT_FALSE(*loaded.scenario == Scenario::Default()) << file;
        Simulator::Options options;
        options.clock = &clock;
        options.realTime = false;
        EXPECT_NO_THROW(Simulator(*loaded.scenario, options)) << file;
    }
}

TEST(RouteBuilder, PassesGoBackAndForthAndCloseTheLoop) {
    Scenario::Passes passes;
    passes.start = {10, 20};
    passes.heading = 0;
    passes.length = 100;
    passes.spacing = 10;
    passes.count = 3;
    const auto points = RouteBuilder::Passes(passes);

    // Legs: pass 0 north, pass 1 south, pass 2 north, pass 1 south... then round to pass 0.
    auto has = [&](Scenario::Point p) {
        for (const auto& q : points)
            if (std::hypot(q.x - p.x, q.y - p.y) < 1e-9) return true;
        return false;
    };
    EXPECT_EQ(points.front(), (Scenario::Point{10, 20}));
    EXPECT_EQ(points[1], (Scenario::Point{10, 120}));
    EXPECT_TRUE(has({20, 120}));
    EXPECT_TRUE(has({20, 20}));
    EXPECT_TRUE(has({30, 20}));
    EXPECT_TRUE(has({30, 120}));

    // No jumps anywhere, the closing step from the last point to the first included.
    for (std::size_t i = 0; i < points.size(); ++i) {
        const auto& a = points[i];
        const auto& b = points[(i + 1) % points.size()];
        const double step = std::hypot(b.x - a.x, b.y - a.y);
        EXPECT_TRUE(step <= RouteBuilder::arcStep + 1e-9 || std::fabs(step - passes.length) < 1e-9) << i;
    }
    // Turns bulge beyond the field's ends, by the turn radius at most.
    for (const auto& p : points) {
        EXPECT_GE(p.y, 20 - 5 - 1e-9);
        EXPECT_LE(p.y, 120 + 5 + 1e-9);
    }
}

TEST(RouteBuilder, HeadingTurnsThePattern) {
    Scenario::Passes passes;
    passes.heading = 90;  // east, the passes laid out southwards
    passes.length = 50;
    passes.spacing = 10;
    passes.count = 2;
    const auto points = RouteBuilder::Passes(passes);
    EXPECT_NEAR(points[1].x, 50, 1e-9);
    EXPECT_NEAR(points[1].y, 0, 1e-9);
    bool secondPass = false;
    for (const auto& p : points) secondPass = secondPass || (std::fabs(p.y + 10) < 1e-9 && std::fabs(p.x) < 1e-9);
    EXPECT_TRUE(secondPass);
}

TEST(ScenarioLoader, ReadsTheDrivingSteeringAndCalibrationKeys) {
    const auto loaded = ScenarioLoader::FromText(R"({
        "vehicle": {"acceleration": 0.5, "braking": 3, "reverseStop": 0, "steerScale": 900, "uncalibratedScale": 1000,
                    "deadBand": 0.5, "aggressivenessGain": 0.2, "slopeSlip": 0.1},
        "route": {"handBackHold": 0, "returnAngle": 12, "returnRate": 4},
        "calibration": {"steerMap": null}
    })");
    ASSERT_TRUE(loaded.scenario) << loaded.error;
    const Scenario& s = *loaded.scenario;
    Scenario::Vehicle vehicle;
    vehicle.acceleration = 0.5;
    vehicle.braking = 3.0;
    vehicle.reverseStop = 0.0;
    vehicle.steerScale = 900.0;
    vehicle.uncalibratedScale = 1000.0;
    vehicle.deadBand = 0.5;
    vehicle.aggressivenessGain = 0.2;
    vehicle.slopeSlip = 0.1;
    EXPECT_TRUE(s.vehicle == vehicle);
    EXPECT_EQ(s.route.handBackHold, 0.0);
    EXPECT_EQ(s.route.returnAngle, 12.0);
    EXPECT_EQ(s.route.returnRate, 4.0);
    EXPECT_FALSE(s.calibration.steerMap) << "null: the map measured on the drives";

    struct Case {
        const char* text;
        const char* named;
    };
    for (const auto& c : std::vector<Case>{
             {R"({"vehicle": {"acceleration": 0}})", "vehicle.acceleration: must be above 0"},
             {R"({"vehicle": {"braking": -1}})", "vehicle.braking"},
             {R"({"vehicle": {"steerScale": 0}})", "vehicle.steerScale: must be above 0"},
             {R"({"vehicle": {"deadBand": -0.1}})", "vehicle.deadBand"},
             {R"({"vehicle": {"slopeSlip": 2}})", "vehicle.slopeSlip"},
             {R"({"vehicle": {"deadband": 0.1}})", "vehicle.deadband: unknown key"},
             {R"({"route": {"returnAngle": 0}})", "route.returnAngle: must be above 0"},
             {R"({"route": {"handBackHold": -1}})", "route.handBackHold"},
             {R"({"calibration": {"steerMap": 1234}})", "calibration.steerMap"},
         }) {
        const auto result = ScenarioLoader::FromText(c.text);
        EXPECT_FALSE(result.scenario) << c.text;
        EXPECT_NE(result.error.find(c.named), std::string::npos) << c.text << ": " << result.error;
    }
}

}  // namespace
}  // namespace tarvisk::hostsim
