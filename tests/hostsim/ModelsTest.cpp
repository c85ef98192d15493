#include "hostsim/GnssModel.h"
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

TEST(VehicleModel, DrivesStraightWithTheWheelsStraight) {
    VehicleModel vehicle(Scenario::Vehicle{});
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
        Scenario::Vehicle config;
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
        EXPECT_FALSE(calibration.Update(12.9, c.angle).verdict) << c.cmd;
        const auto answer = calibration.Update(13.0, c.angle);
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
        return calibration.Update(t, angle);
    };
    double t = 0.0;
    EXPECT_EQ(*drive("start_straight", 0.0, t).verdict, "straight_ok");
    EXPECT_EQ(calibration.DriverAngle(), std::nullopt);
    EXPECT_EQ(*drive("start_left", 15.0, t).verdict, "left_nok");
    calibration.Command("finish", t);
    t += config.finishDelay;
    EXPECT_EQ(calibration.Update(t, 0.0).steerMap, std::vector<std::int32_t>{});

    EXPECT_EQ(*drive("start_left", 15.0, t).verdict, "left_ok");
    EXPECT_EQ(*drive("start_right", -15.0, t).verdict, "right_ok");
    calibration.Command("finish", t);
    EXPECT_FALSE(calibration.Update(t + config.finishDelay - 0.01, 0.0).steerMap);
    EXPECT_EQ(calibration.Update(t + config.finishDelay, 0.0).steerMap, config.steerMap);

    // Purged: the drives must be done again.
    calibration.Command("purge", t);
    calibration.Command("finish", t);
    EXPECT_EQ(calibration.Update(t + 10, 0.0).steerMap, std::vector<std::int32_t>{});
}

TEST(SteerCalibration, CancelEndsADriveWithoutAVerdict) {
    SteerCalibration calibration(Scenario::Calibration{});
    calibration.Command("start_right", 0.0);
    EXPECT_EQ(calibration.DriverAngle(), -Scenario::Calibration{}.turnAngle);
    EXPECT_TRUE(calibration.Command("cancel", 1.0));
    const auto answer = calibration.Update(10.0, -15.0);
    EXPECT_FALSE(answer.verdict);
    EXPECT_FALSE(answer.steerMap);
    EXPECT_FALSE(calibration.Command("start_sideways", 1.0));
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

TEST(GnssModel, SequenceRunsFromEachConnection) {
    GnssModel gnss(Scenario::Default().gnss);
    gnss.Restart(10.0);
    EXPECT_EQ(gnss.Current(10.0).state, "fix");
    EXPECT_EQ(gnss.Current(11.99).state, "fix");
    EXPECT_EQ(gnss.Current(12.0).state, "rtk-float");
    EXPECT_EQ(gnss.Current(15.0).state, "rtk-fixed");
    EXPECT_EQ(gnss.Current(1e6).dop, "excellent");
    gnss.Restart(20.0);
    EXPECT_EQ(gnss.Current(20.5).state, "fix");
}

TEST(GnssModel, NoiseIsSeededAndOfItsSize) {
    Scenario::Gnss config;
    config.seed = 7;
    GnssModel a(config), b(config);
    config.seed = 8;
    GnssModel c(config);
    double sum2 = 0.0;
    bool differs = false;
    const int n = 20000;
    for (int i = 0; i < n; ++i) {
        const auto pa = a.Noise(0.5);
        const auto pb = b.Noise(0.5);
        const auto pc = c.Noise(0.5);
        EXPECT_EQ(pa.x, pb.x);
        EXPECT_EQ(pa.y, pb.y);
        differs = differs || pa.x != pc.x;
        sum2 += pa.x * pa.x + pa.y * pa.y;
    }
    EXPECT_TRUE(differs);
    EXPECT_NEAR(std::sqrt(sum2 / (2 * n)), 0.5, 0.01);
    EXPECT_EQ(a.Noise(0.0).x, 0.0);
}

}  // namespace
}  // namespace tarvisk::hostsim
