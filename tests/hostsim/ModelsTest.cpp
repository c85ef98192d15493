#include "hostsim/RouteBuilder.h"
#include "hostsim/RouteDriver.h"
#include "hostsim/SimDevice.h"
#include "hostsim/SteerCalibration.h"
#include "hostsim/TelemetryModel.h"
#include "hostsim/VehicleModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace tarvisk::hostsim {
namespace {

constexpr double degree = std::numbers::pi / 180.0;

// Speed that follows its demand at once, for the tests of the geometry.
Scenario::Vehicle Nimble() {
    Scenario::Vehicle config;
    config.acceleration = 1e9;
    config.braking = 1e9;
    return config;
}

TEST(VehicleModel, DrivesStraightWithTheWheelsStraight) {
    VehicleModel vehicle(Nimble());
    vehicle.Place(0, 0, 90 * degree);
    for (int i = 0; i < 1000; ++i) vehicle.Advance(0.001, 0.0, 2.0);
    EXPECT_NEAR(vehicle.GetState().x, 0.0, 1e-9);
    EXPECT_NEAR(vehicle.GetState().y, 2.0, 1e-9);
    EXPECT_EQ(vehicle.GetState().speed, 2.0);
}

TEST(VehicleModel, TurnsOnTheBicycleRadiusTowardsTheSteeredSide) {
    struct Case {
        double angle;
        double wheelbase;
    };
    for (const auto& c : std::vector<Case>{{10, 2.8}, {-10, 2.8}, {20, 4.0}}) {
        Scenario::Vehicle config = Nimble();
        config.steerTimeConstant = 0.0;
        config.steerRate = 1e6;
        VehicleModel vehicle(config);
        vehicle.SetWheelbase(c.wheelbase);
        vehicle.Place(0, 0, 0);
        for (int i = 0; i < 1000; ++i) vehicle.Advance(0.001, c.angle, 1.0);
        const double rate = std::tan(c.angle * degree) / c.wheelbase;  // rad per metre
        EXPECT_NEAR(vehicle.GetState().yaw, rate, 1e-6) << c.angle;
        // Left (positive) turns towards +y when heading east.
        EXPECT_EQ(vehicle.GetState().y > 0, c.angle > 0) << c.angle;
    }
}

TEST(VehicleModel, WheelsLagAndAreRateLimited) {
    Scenario::Vehicle config;  // 0.25 s lag, 40 deg/s
    VehicleModel vehicle(config);
    vehicle.Advance(0.1, 30.0, 0.0);
    EXPECT_NEAR(vehicle.GetState().steerAngle, 4.0, 1e-9);  // rate-limited: 30/0.25 = 120 > 40 deg/s
    for (int i = 0; i < 5000; ++i) vehicle.Advance(0.001, 30.0, 0.0);
    EXPECT_NEAR(vehicle.GetState().steerAngle, 30.0, 0.01);
    // Near the demand the lag, not the limit, sets the pace: a step of 2 degrees closes by 1/e in 0.25 s.
    for (int i = 0; i < 250; ++i) vehicle.Advance(0.001, 32.0, 0.0);
    EXPECT_NEAR(vehicle.GetState().steerAngle, 32.0 - 2.0 * std::exp(-1.0), 0.01);
    for (int i = 0; i < 5000; ++i) vehicle.Advance(0.001, 80.0, 0.0);
    EXPECT_NEAR(vehicle.GetState().steerAngle, config.maxSteerAngle, 1e-6);
}

// Speed limits: 1 m/s² up, 2 m/s² down, and half a second at a standstill before changing direction.
TEST(VehicleModel, SpeedFollowsItsDemandWithinTheLimitsAndStopsBeforeReversing) {
    struct Case {
        const char* what;
        double from;
        double to;
        double after;
        double speed;
    };
    const std::vector<Case> cases = {
        {"speeding up", 0.0, 2.5, 1.0, 1.0},
        {"up to the demand", 0.0, 2.5, 5.0, 2.5},
        {"braking", 2.5, 0.0, 1.0, 0.5},
        {"slowing down", 2.5, 1.0, 0.5, 1.5},
        {"reversing: still braking", 2.5, -1.0, 1.0, 0.5},
        {"reversing: standing", 2.5, -1.0, 1.7, 0.0},
        {"reversing: backing up", 2.5, -1.0, 2.25, -0.5},
        {"reversing: at the reverse speed", 2.5, -1.0, 5.0, -1.0},
        {"forwards again: standing", -1.0, 2.5, 0.9, 0.0},
        {"forwards again: moving", -1.0, 2.5, 1.5, 0.5},
    };
    constexpr double dt = 0.001;
    for (const auto& c : cases) {
        Scenario::Vehicle config;
        config.reverseStop = 0.5;
        VehicleModel vehicle(config);
        vehicle.Place(0, 0, 90 * degree);
        for (int i = 0; i < 10000; ++i) vehicle.Advance(dt, 0.0, c.from);
        ASSERT_DOUBLE_EQ(vehicle.GetState().speed, c.from) << c.what;

        double stoodFor = 0.0;
        double previous = c.from;
        for (int i = 0; i < static_cast<int>(std::lround(c.after / dt)); ++i) {
            vehicle.Advance(dt, 0.0, c.to);
            const double v = vehicle.GetState().speed;
            EXPECT_LE(std::fabs(v) - std::fabs(previous), config.acceleration * dt + 1e-9) << c.what;
            EXPECT_LE(std::fabs(v - previous), config.braking * dt + 1e-9) << c.what;
            // Through zero only after standing still for the pause.
            if (previous == 0.0 && v * c.from < 0.0) EXPECT_GE(stoodFor, config.reverseStop - 1e-6) << c.what;
            stoodFor = v == 0.0 ? stoodFor + dt : 0.0;
            previous = v;
        }
        EXPECT_NEAR(vehicle.GetState().speed, c.speed, 0.002) << c.what;
    }
}

// The steering motor's response to an angle demanded by the app, from straight wheels. The true scale is
// 1234 (the defaults), the dead band 0.2 degrees, 40 deg/s and 0.25 s at aggressiveness 0.
TEST(VehicleModel, TheMotorsWheelsFollowTheSteerMapWithinRateLagAndDeadBand) {
    struct Case {
        const char* what;
        std::vector<std::int32_t> map;  // as the app sends it
        double uncalibrated;
        bool motor;
        std::int32_t aggr;
        double demand;
        double after;
        double angle;
        double tolerance;
    };
    const double e1 = 1.0 - std::exp(-1.0);
    const std::vector<Case> cases = {
        {"rate-limited", {1234}, 1234, true, 0, 30.0, 0.1, 4.0, 1e-9},
        {"aggressiveness 10: twice the rate", {1234}, 1234, true, 10, 30.0, 0.1, 8.0, 1e-9},
        {"the lag: 1/e of the step beyond the band left after the time constant",
         {1234}, 1234, true, 0, 1.2, 0.25, e1, 0.002},
        {"aggressiveness 10: half the lag", {1234}, 1234, true, 10, 1.2, 0.125, e1, 0.003},
        {"settles short by the dead band", {1234}, 1234, true, 0, 10.0, 5.0, 9.8, 0.001},
        {"a demand within the dead band moves nothing", {1234}, 1234, true, 0, 0.15, 5.0, 0.0, 0.0},
        {"half the true scale: half the angle", {617}, 1234, true, 0, 10.0, 5.0, 4.8, 0.001},
        {"twice the true scale: twice the angle", {2468}, 1234, true, 0, 10.0, 5.0, 19.8, 0.001},
        {"no map: the uncalibrated scale", {}, 1000, true, 0, 10.0, 5.0, 10.0 * 1000 / 1234 - 0.2, 0.001},
        {"an unusable map: the uncalibrated scale",
         {1234, 1}, 1000, true, 0, 10.0, 5.0, 10.0 * 1000 / 1234 - 0.2, 0.001},
        {"hands on the wheel: no map, no dead band", {617}, 1234, false, 0, 10.0, 5.0, 10.0, 0.001},
        {"the wheels' limit", {2468}, 1234, true, 0, 30.0, 5.0, 40.0 - 0.2, 0.001},
    };
    for (const auto& c : cases) {
        Scenario::Vehicle config;
        config.uncalibratedScale = c.uncalibrated;
        VehicleModel vehicle(config);
        EXPECT_EQ(vehicle.SetSteerMap(c.map), c.map.size() == 1) << c.what;
        for (int i = 0; i < static_cast<int>(std::lround(c.after / 0.001)); ++i)
            vehicle.Advance(0.001, VehicleModel::Demand{0.0, c.demand, c.motor, c.aggr});
        EXPECT_NEAR(vehicle.GetState().steerAngle, c.angle, c.tolerance) << c.what;
    }
}

TEST(VehicleModel, TheActuatorCountsFollowTheWheelsByTheTrueScale) {
    Scenario::Vehicle config;
    config.steerScale = 800;
    VehicleModel vehicle(config);
    for (int i = 0; i < 5000; ++i) vehicle.Advance(0.001, 12.5, 0.0);
    EXPECT_NEAR(vehicle.ActuatorCounts(), 12.5 * 8.0, 1e-6);
}

// Heading north at 2 m/s for 10 s on a side slope, with a slip factor of 0.2.
TEST(VehicleModel, SlipsDownhillOnASideSlopeWhileMoving) {
    struct Case {
        const char* what;
        double slip;
        double roll;  // positive: right side down
        double speed;
        double drift;  // east, metres
    };
    const std::vector<Case> cases = {
        {"right side down: drifts right", 0.2, 5.0, 2.0, 0.2 * 2.0 * std::sin(5 * degree) * 10.0},
        {"left side down: drifts left", 0.2, -5.0, 2.0, -0.2 * 2.0 * std::sin(5 * degree) * 10.0},
        {"flat ground", 0.2, 0.0, 2.0, 0.0},
        {"standing", 0.2, 5.0, 0.0, 0.0},
        {"slip switched off", 0.0, 5.0, 2.0, 0.0},
    };
    for (const auto& c : cases) {
        Scenario::Vehicle config = Nimble();
        config.slopeSlip = c.slip;
        VehicleModel vehicle(config);
        vehicle.Place(0, 0, 90 * degree);
        vehicle.SetGroundRoll(c.roll);
        for (int i = 0; i < 10000; ++i) vehicle.Advance(0.001, 0.0, c.speed);
        EXPECT_NEAR(vehicle.GetState().x, c.drift, 1e-6) << c.what;
        EXPECT_NEAR(vehicle.GetState().y, c.speed * 10.0, 1e-6) << c.what;
        EXPECT_NEAR(vehicle.GetState().yaw, 90 * degree, 1e-9) << c.what;
    }
}

TEST(RouteDriver, FollowsTheDefaultPassesRoundTheField) {
    const Scenario scenario = Scenario::Default();
    RouteDriver driver(scenario.route.waypoints, true, scenario.route.lookAhead);
    VehicleModel vehicle(scenario.vehicle);
    vehicle.Place(driver.StartPoint().x, driver.StartPoint().y, driver.StartYaw());

    // One full round: six passes out, four back, ten turns (about 1850 m).
    double minX = 0, maxX = 0, worstOnPass = 0;
    const double dt = 0.001;
    for (int i = 0; i < static_cast<int>(800 / dt); ++i) {
        const auto& s = vehicle.GetState();
        vehicle.Advance(dt, driver.Steer(s.x, s.y, s.yaw, vehicle.Wheelbase()), scenario.speed);
        minX = std::min(minX, s.x);
        maxX = std::max(maxX, s.x);
        // Away from the turns the vehicle is on a pass line: x a multiple of the spacing.
        if (s.y > 20 && s.y < 160 && i * dt > 5) {
            const double offPass = std::fabs(s.x - 12.0 * std::round(s.x / 12.0));
            worstOnPass = std::max(worstOnPass, offPass);
        }
    }
    EXPECT_LT(minX, 0.5);
    EXPECT_GT(maxX, 59.5);
    EXPECT_LT(worstOnPass, 0.3);
}

TEST(RouteDriver, RelocatesToThePassThatRunsItsWay) {
    Scenario::Passes passes;
    passes.count = 3;
    const auto points = RouteBuilder::Passes(passes);
    RouteDriver driver(points, true, 6.0);
    // Near pass 1 (x = 12), which is driven southwards, heading south: the driver steers straight on.
    driver.Relocate(12.0, 90.0, -90 * degree);
    EXPECT_NEAR(driver.Steer(12.0, 90.0, -90 * degree, 2.8), 0.0, 1e-6);
    // Heading north next to it the nearest leg that runs that way is pass 0 or 2: the driver turns.
    driver.Relocate(12.5, 90.0, 90 * degree);
    EXPECT_GT(std::fabs(driver.Steer(12.5, 90.0, 90 * degree, 2.8)), 1.0);
}

TEST(RouteDriver, AnOpenRouteEnds) {
    RouteDriver driver({{0, 0}, {0, 10}}, false, 3.0);
    EXPECT_FALSE(driver.AtEnd());
    driver.Steer(0, 5, 90 * degree, 2.8);
    EXPECT_FALSE(driver.AtEnd());
    driver.Steer(0, 10.5, 90 * degree, 2.8);
    EXPECT_TRUE(driver.AtEnd());
}

// The app let go 6 m left of a route running north, the wheels still at 10 degrees to the left, where
// pure pursuit alone would swerve back at more than 20 degrees.
TEST(RouteDriver, TakingOverItHoldsTheCourseThenReturnsWithinItsLimits) {
    const RouteDriver::HandBack handBack{2.0, 20.0, 10.0};
    RouteDriver driver({{0, -100}, {0, 1000}}, false, 6.0, handBack);
    Scenario::Vehicle config;
    config.deadBand = 0.0;
    VehicleModel vehicle(config);
    vehicle.Place(-6.0, 0.0, 90 * degree);
    for (int i = 0; i < 5000; ++i) vehicle.Advance(0.001, 10.0, 0.0);  // wheels at 10 degrees, standing
    for (int i = 0; i < 3000; ++i) vehicle.Advance(0.001, 10.0, 2.5);  // up to speed, turning left
    EXPECT_LT(RouteDriver({{0, -100}, {0, 1000}}, false, 6.0).Steer(vehicle.GetState().x, vehicle.GetState().y,
                                                                   vehicle.GetState().yaw, 2.8),
              -handBack.returnAngle);

    const auto& s = vehicle.GetState();
    const double yaw0 = s.yaw;
    driver.TakeOver(s.x, s.y, s.yaw, s.steerAngle);
    constexpr double dt = 0.001;
    double previous = s.steerAngle;
    double worstAngle = 0.0;
    double worstRate = 0.0;
    double yawAtHoldEnd = 0.0;
    double backAt = -1.0;
    double worstAfter = 0.0;
    for (int i = 1; i <= 60000; ++i) {
        const double t = i * dt;
        const double demand = driver.Drive(dt, s.x, s.y, s.yaw, 2.8);
        worstAngle = std::max(worstAngle, std::fabs(demand));
        if (t > handBack.hold + dt) worstRate = std::max(worstRate, std::fabs(demand - previous) / dt);
        previous = demand;
        vehicle.Advance(dt, demand, 2.5);
        if (i == 2000) yawAtHoldEnd = s.yaw;
        if (backAt < 0.0 && !driver.HandingBack()) backAt = t;
        if (backAt >= 0.0 && t > backAt + 1.0) worstAfter = std::max(worstAfter, std::fabs(s.x));
    }
    EXPECT_LT(std::fabs(yawAtHoldEnd - yaw0), 3 * degree) << "the course held";
    EXPECT_LE(worstAngle, handBack.returnAngle + 1e-9);
    EXPECT_LE(worstRate, handBack.returnRate + 1e-6);
    ASSERT_GT(backAt, handBack.hold);
    EXPECT_LT(backAt, 40.0);
    EXPECT_LT(worstAfter, 0.3) << "on the route once back";
}

Scenario::Device Behaviour(bool missing = false, std::optional<double> dropAt = {}, std::optional<double> returnAfter = {}) {
    Scenario::Device device;
    device.mac = "AA:BB:CC:DD:EE:FF";
    device.missing = missing;
    device.dropAt = dropAt;
    device.returnAfter = returnAfter;
    return device;
}

TEST(SimDevice, AnswersARequestAfterTheDelay) {
    struct Case {
        const char* what;
        Scenario::Device behaviour;
        const char* mac;
        const char* status;
        const char* reportedMac;
    };
    const std::vector<Case> cases = {
        {"by signal strength", Behaviour(), "", "connected", "AA:BB:CC:DD:EE:FF"},
        {"by its MAC, any case", Behaviour(), "aa:bb:cc:dd:ee:ff", "connected", "AA:BB:CC:DD:EE:FF"},
        {"by another MAC", Behaviour(), "11:22:33:44:55:66", "device-not-found", ""},
        {"missing", Behaviour(true), "", "device-not-found", ""},
    };
    for (const auto& c : cases) {
        SimDevice device("Gnss", c.behaviour, 1.0);
        device.RequestConnect(c.mac, 2.0);
        EXPECT_EQ(device.GetLink(), SimDevice::Link::Searching) << c.what;
        EXPECT_FALSE(device.Update(2.999)) << c.what;
        const auto report = device.Update(3.0);
        ASSERT_TRUE(report) << c.what;
        EXPECT_EQ(report->status, c.status) << c.what;
        EXPECT_EQ(report->mac, c.reportedMac) << c.what;
        EXPECT_EQ(device.LinkState(), c.status) << c.what;
        EXPECT_FALSE(device.Update(10.0)) << c.what;
    }
}

TEST(SimDevice, DropsAndComesBackAsTold) {
    SimDevice device("Imu", Behaviour(false, 5.0, 3.0), 1.0);
    device.RequestConnect("", 0.0);
    ASSERT_EQ(device.Update(1.0)->status, "connected");
    // A request while linked is confirmed at once.
    device.RequestConnect("", 2.0);
    EXPECT_EQ(device.Update(2.0)->status, "connected");

    const auto dropped = device.Update(5.0);
    ASSERT_TRUE(dropped);
    EXPECT_EQ(dropped->status, "disconnected");
    EXPECT_EQ(dropped->mac, "AA:BB:CC:DD:EE:FF");

    device.RequestConnect("AA:BB:CC:DD:EE:FF", 5.5);  // gone until 8
    EXPECT_EQ(device.Update(6.5)->status, "device-not-found");
    device.RequestConnect("", 7.5);
    EXPECT_EQ(device.Update(8.5)->status, "connected");

    device.Reset();
    EXPECT_EQ(device.GetLink(), SimDevice::Link::Idle);
    EXPECT_EQ(device.LinkState(), "disconnected");
}

TEST(SimDevice, ADeviceThatDropsForGoodIsNeverFoundAgain) {
    SimDevice device("Steer", Behaviour(false, 1.0), 0.5);
    device.RequestConnect("", 0.0);
    EXPECT_EQ(device.Update(0.5)->status, "connected");
    EXPECT_EQ(device.Update(1.0)->status, "disconnected");
    device.RequestConnect("", 100.0);
    EXPECT_EQ(device.Update(100.5)->status, "device-not-found");
}

// What the backend reads off a vehicle (wheelbase 2.8 m, true scale 1234) turning steadily at 2.5 m/s.
SteerCalibration::Reading Moving(double angle) {
    return {angle, angle * 12.34, 2.5, 2.5 * std::tan(angle * degree) / 2.8, 2.8};
}

TEST(SteerCalibration, JudgesEachDriveOnTheWheelAtItsEnd) {
    struct Case {
        const char* cmd;
        double angle;
        const char* verdict;
    };
    const std::vector<Case> cases = {
        {"start_straight", 0.0, "straight_ok"},   {"start_straight", 3.0, "straight_ok"},
        {"start_straight", -3.5, "straight_nok"}, {"start_left", 15.0, "left_ok"},
        {"start_left", 9.0, "left_nok"},          {"start_left", 21.0, "left_nok"},
        {"start_right", -15.0, "right_ok"},       {"start_right", 15.0, "right_nok"},
    };
    for (const auto& c : cases) {
        SteerCalibration calibration(Scenario::Calibration{});
        ASSERT_TRUE(calibration.Command(c.cmd, 10.0));
        EXPECT_FALSE(calibration.Update(12.9, Moving(c.angle)).verdict) << c.cmd;
        const auto answer = calibration.Update(13.0, Moving(c.angle));
        ASSERT_TRUE(answer.verdict) << c.cmd;
        EXPECT_EQ(*answer.verdict, c.verdict) << c.cmd << " at " << c.angle;
        EXPECT_EQ(calibration.CurrentStage(), SteerCalibration::Stage::Idle);
    }
}

TEST(SteerCalibration, FailsTheFirstAttemptsTheScenarioSaysAndMapsOnlyAfterThreeGoodDrives) {
    Scenario::Calibration config;
    config.leftFailures = 1;
    SteerCalibration calibration(config);
    auto drive = [&](const char* cmd, double angle, double& t) {
        calibration.Command(cmd, t);
        EXPECT_TRUE(calibration.DriverAngle());
        t += config.stageDuration;
        return calibration.Update(t, Moving(angle));
    };
    double t = 0.0;
    EXPECT_EQ(*drive("start_straight", 0.0, t).verdict, "straight_ok");
    EXPECT_EQ(calibration.DriverAngle(), std::nullopt);
    EXPECT_EQ(*drive("start_left", 15.0, t).verdict, "left_nok");
    calibration.Command("finish", t);
    t += config.finishDelay;
    EXPECT_EQ(calibration.Update(t, Moving(0.0)).steerMap, std::vector<std::int32_t>{});

    EXPECT_EQ(*drive("start_left", 15.0, t).verdict, "left_ok");
    EXPECT_EQ(*drive("start_right", -15.0, t).verdict, "right_ok");
    calibration.Command("finish", t);
    EXPECT_FALSE(calibration.Update(t + config.finishDelay - 0.01, Moving(0.0)).steerMap);
    EXPECT_EQ(calibration.Update(t + config.finishDelay, Moving(0.0)).steerMap, std::vector<std::int32_t>{1234});

    // Purged: the drives must be done again.
    calibration.Command("purge", t);
    calibration.Command("finish", t);
    EXPECT_EQ(calibration.Update(t + 10, Moving(0.0)).steerMap, std::vector<std::int32_t>{});
}

TEST(SteerCalibration, CancelEndsADriveWithoutAVerdict) {
    SteerCalibration calibration(Scenario::Calibration{});
    calibration.Command("start_right", 0.0);
    EXPECT_EQ(calibration.DriverAngle(), -Scenario::Calibration{}.turnAngle);
    EXPECT_TRUE(calibration.Command("cancel", 1.0));
    const auto answer = calibration.Update(10.0, Moving(-15.0));
    EXPECT_FALSE(answer.verdict);
    EXPECT_FALSE(answer.steerMap);
    EXPECT_FALSE(calibration.Command("start_sideways", 1.0));
}

// The three drives on the vehicle model, the driver holding the wheel as each drive asks and the backend
// reading the vehicle every millisecond; the map answered to "finish".
std::optional<std::vector<std::int32_t>> Calibrate(const Scenario::Vehicle& config, const Scenario::Calibration& calib,
                                                   double speed, double knownWheelbase,
                                                   std::vector<std::string>* verdicts = nullptr) {
    SteerCalibration calibration(calib);
    VehicleModel vehicle(config);
    constexpr double dt = 0.001;
    double t = 0.0;
    auto run = [&](double seconds) -> SteerCalibration::Answer {
        SteerCalibration::Answer last;
        for (int i = 0; i < static_cast<int>(std::lround(seconds / dt)); ++i) {
            t += dt;
            vehicle.Advance(dt, calibration.DriverAngle().value_or(0.0), speed);
            const auto& s = vehicle.GetState();
            auto answer =
                calibration.Update(t, {s.steerAngle, vehicle.ActuatorCounts(), s.speed, s.yawRate, knownWheelbase});
            if (answer.verdict && verdicts) verdicts->push_back(*answer.verdict);
            if (answer.verdict || answer.steerMap) last = answer;
        }
        return last;
    };
    run(5.0);  // up to speed
    for (const char* cmd : {"start_straight", "start_left", "start_right"}) {
        calibration.Command(cmd, t);
        run(calib.stageDuration + 0.01);
    }
    calibration.Command("finish", t);
    return run(calib.finishDelay + 0.01).steerMap;
}

TEST(SteerCalibration, TheMapIsTheActuatorsScaleMeasuredOnTheDrives) {
    struct Case {
        const char* what;
        double trueScale;
        double speed;
        double knownWheelbase;  // the true one is 2.8 m
        std::vector<std::int32_t> map;
    };
    const std::vector<Case> cases = {
        {"the default motor", 1234, 2.5, 2.8, {1234}},
        {"a coarser motor", 800, 2.5, 2.8, {800}},
        {"a finer motor", 2000, 1.0, 2.8, {2000}},
        // A wheelbase the backend takes too long reads every angle too large: the scale comes out small.
        {"a wrong wheelbase", 1234, 2.5, 3.5, {1000}},
        {"standing: nothing to measure", 1234, 0.0, 2.8, {}},
    };
    for (const auto& c : cases) {
        Scenario::Vehicle config;
        config.steerScale = c.trueScale;
        std::vector<std::string> verdicts;
        const auto map = Calibrate(config, Scenario::Calibration{}, c.speed, c.knownWheelbase, &verdicts);
        ASSERT_TRUE(map) << c.what;
        ASSERT_EQ(map->size(), c.map.size()) << c.what;
        if (!c.map.empty()) EXPECT_NEAR((*map)[0], c.map[0], 2) << c.what;
        if (c.speed == 0.0)
            EXPECT_EQ(verdicts, (std::vector<std::string>{"straight_nok", "left_nok", "right_nok"})) << c.what;
    }

    // A scenario's own map is answered as it stands.
    Scenario::Calibration fixed;
    fixed.steerMap = std::vector<std::int32_t>{1, 2};
    EXPECT_EQ(Calibrate(Scenario::Vehicle{}, fixed, 2.5, 2.8), (std::vector<std::int32_t>{1, 2}));
}

TEST(TelemetryModel, ProvisioningMovesThroughItsStepsAndOnlineNeedsRunningAndActive) {
    Scenario::Telemetry config = Scenario::Default().telemetry;
    TelemetryModel telemetry(config);
    EXPECT_EQ(telemetry.Status(0.0), "inactive");
    telemetry.SetRunning(true);
    EXPECT_FALSE(telemetry.Online(0.0));
    telemetry.StartProvisioning(10.0);
    EXPECT_EQ(telemetry.Status(10.0), "in_progress");
    EXPECT_EQ(telemetry.Status(12.99), "in_progress");
    EXPECT_EQ(telemetry.Status(13.0), "active");
    EXPECT_TRUE(telemetry.Online(13.0));
    telemetry.SetRunning(false);
    EXPECT_FALSE(telemetry.Online(13.0));

    config.online = false;
    TelemetryModel offline(config);
    offline.SetRunning(true);
    offline.StartProvisioning(0.0);
    EXPECT_EQ(offline.Status(5.0), "active");
    EXPECT_FALSE(offline.Online(5.0));
}

}  // namespace
}  // namespace tarvisk::hostsim
