#include "SimHarness.h"
#include "hostsim/RouteBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace tarvisk::hostsim::testing {
namespace {

using nlohmann::json;

constexpr double degree = std::numbers::pi / 180.0;

// The vehicle standing at (400, 300) facing `heading` (clockwise from north), far from the origin so
// that a missing position cannot pass for one.
Scenario Standing(Scenario scenario, double heading = 0.0) {
    scenario.speed = 0.0;
    Scenario::Passes passes = Scenario::DefaultPasses();
    passes.start = {400.0, 300.0};
    passes.heading = heading;
    scenario.route.waypoints = RouteBuilder::Passes(passes);
    return scenario;
}

// Standing facing north on a plane falling to the east by `slope`: the roll is the slope.
Scenario OnASideSlope(double slope) {
    Scenario scenario = Standing(Scenario::Default().WithoutNoise());
    scenario.terrain = {slope, 90.0, {}};
    scenario.antenna = {3.0, 1.0};
    scenario.imu.rollOffset = 0.0;
    return scenario;
}

json Dimensions(double height, double offset, double imuRollOffset) {
    return {{"ev", "VehicleSetDimensions"}, {"Wheelbase", 2.8}, {"AntennaHeight", height},
            {"AntennaOffset", offset},      {"ImuRollOffset", imuRollOffset}};
}

struct Sample {
    json record;
    Simulator::TruePose truth;  // what the sample stands for
    // The reported pivot less the true one: east, north, up.
    double East() const { return record["x"].get<double>() - truth.x; }
    double North() const { return record["y"].get<double>() - truth.z; }
    double Up() const { return record["z"].get<double>() - truth.height; }
};

void Start(SimHarness& h) {
    h.Start();
    h.Send({{"ev", "StartStreaming"}});
    h.ConnectDevices();
}

Sample Latest(SimHarness& h) {
    const auto s = h.Snap();
    const auto line = h.app.WaitFor("DataStream", s.dataStreamsSent);
    EXPECT_TRUE(line);
    return {line ? line->record : json(), s.sampledPose};
}

// The backend reckons the pivot from the antenna with the app's dimensions: a wrong height shows as
// h x sin(roll) sideways on a slope, and nothing on the flat; a wrong offset shows along the track.
TEST(SimulatorSensors, TheLeverArmOnASlopeShowsAWrongAntennaHeightSideways) {
    struct Case {
        double slope;
        double height;  // the app's; the antenna is 3 m up and 1 m ahead
        double offset;
    };
    for (const auto& c : std::vector<Case>{{6, 3.0, 1.0}, {6, 2.0, 1.0}, {-4, 3.5, 1.0}, {0, 2.0, 1.0}, {6, 3.0, 0.4}}) {
        SimHarness h(OnASideSlope(c.slope));
        Start(h);
        h.Send(Dimensions(c.height, c.offset, 0.0));
        h.Advance(1.0);
        const Sample sample = Latest(h);
        ASSERT_EQ(sample.record["gnss"], "fix");
        EXPECT_NEAR(sample.truth.roll, c.slope, 1e-9);
        const double missing = 3.0 - c.height;
        EXPECT_NEAR(sample.East(), missing * std::sin(c.slope * degree), 2e-4) << c.slope << " " << c.height;
        EXPECT_NEAR(sample.North(), 1.0 - c.offset, 2e-4) << c.slope << " " << c.offset;
        EXPECT_NEAR(sample.Up(), missing * std::cos(c.slope * degree), 2e-4) << c.slope << " " << c.height;
        EXPECT_NEAR(sample.record["roll"].get<double>(), c.slope, 1e-5);
        EXPECT_NEAR(sample.record["yaw"].get<double>(), 90.0, 1e-5);
    }
}

// An IMU that reads its roll 0.5 degrees high makes the backend lean the mast the wrong way: the
// pivot comes out h x (sin(roll) - sin(roll + 0.5)) sideways until the app's ImuRollOffset removes it.
TEST(SimulatorSensors, AnImuBiasShiftsThePivotUntilTheAppCorrectsIt) {
    for (double slope : {0.0, 5.0}) {
        Scenario scenario = OnASideSlope(slope);
        scenario.imu.rollOffset = 0.5;
        SimHarness h(scenario);
        Start(h);
        h.Send(Dimensions(3.0, 1.0, 0.0));
        h.Advance(1.0);
        Sample sample = Latest(h);
        const double predicted = 3.0 * (std::sin(slope * degree) - std::sin((slope + 0.5) * degree));
        EXPECT_NEAR(sample.East(), predicted, 2e-4) << slope;
        EXPECT_LT(std::fabs(predicted), 0.03);
        EXPECT_GT(std::fabs(predicted), 0.02);
        EXPECT_NEAR(sample.record["roll"].get<double>(), slope + 0.5, 1e-5);

        h.Send(Dimensions(3.0, 1.0, 0.5));
        h.Advance(0.5);
        sample = Latest(h);
        EXPECT_NEAR(sample.East(), 0.0, 2e-4) << slope;
        EXPECT_NEAR(sample.Up(), 0.0, 2e-4) << slope;
        EXPECT_NEAR(sample.record["roll"].get<double>(), slope, 1e-5);
    }
}

// The app's IMU calibration averages the raw roll facing one way and then the other: on the default
// side slope that leaves the sensor's mounting error, which is what there is to remove.
TEST(SimulatorSensors, TheRawRollFacingBothWaysAveragesToTheMountingError) {
    auto meanRoll = [](double heading) {
        SimHarness h(Standing(Scenario::Default(), heading));
        h.Start();
        h.Send({{"ev", "ImuConnectByRssi"}});
        h.Advance(6.0);
        EXPECT_GE(h.Snap().imuReadingsSent, 40u);
        EXPECT_TRUE(h.app.WaitFor("ImuReading", h.Snap().imuReadingsSent));
        double sum = 0.0;
        const auto readings = h.app.All("ImuReading");
        for (const auto& r : readings) sum += r.record["roll"].get<double>();
        return sum / static_cast<double>(readings.size());
    };
    const double north = meanRoll(0.0), south = meanRoll(180.0);
    const Scenario scenario = Scenario::Default();
    EXPECT_NEAR(north, scenario.terrain.slope + scenario.imu.rollOffset, 0.02);
    EXPECT_NEAR(south, -scenario.terrain.slope + scenario.imu.rollOffset, 0.02);
    EXPECT_NEAR((north + south) / 2.0, scenario.imu.rollOffset, 0.02);
}

// Samples keep coming with the devices' states, but with no position while the receiver has none:
// before it connects, while it sends unusable data and after its link drops.
TEST(SimulatorSensors, NoPositionsWhileTheReceiverHasNone) {
    Scenario scenario = Standing(Scenario::Default());
    scenario.speed = 2.5;
    scenario.gnss.dropouts = {{"invalid-data", {1.0}, 0.0, 0.5}};  // after the connection
    scenario.devices.gnss.dropAt = 4.0;
    SimHarness h(scenario);
    h.Start();
    h.Send({{"ev", "StartStreaming"}});
    h.Advance(0.5);
    h.ConnectDevices();  // connected at 1.5
    h.Advance(5.0);
    ASSERT_TRUE(h.app.WaitFor("DataStream", h.Snap().dataStreamsSent));
    std::map<std::string, std::size_t> seen;
    for (const auto& sample : h.app.All("DataStream")) {
        const std::string gnss = sample.record["gnss"];
        ++seen[gnss];
        const bool positioned = gnss == "fix" || gnss == "rtk-float" || gnss == "rtk-fixed";
        for (const char* field : {"x", "y", "z", "yaw"}) {
            const double value = sample.record[field].get<double>();
            EXPECT_EQ(positioned, std::fabs(value) > 50.0) << gnss << " " << field << " " << value;
            EXPECT_EQ(positioned, value != 0.0) << gnss << " " << field;
        }
        if (sample.record["imu"] == "connected") {
            EXPECT_NE(sample.record["roll"].get<double>(), 0.0) << "the IMU keeps measuring";
        }
    }
    EXPECT_EQ(seen["invalid-data"], 5u);   // from 2.5 to 3.0
    EXPECT_EQ(seen["disconnected"], 40u);  // until 1.5, and from 4.0
    EXPECT_GT(seen["fix"], 0u);
    EXPECT_GT(seen["rtk-float"], 0u);
}

// Standing still with a fixed solution the pivot wanders by about a centimetre and moves by
// millimetres from sample to sample; the same seed gives the same run, another seed another.
TEST(SimulatorSensors, AFixedSolutionWandersByCentimetresAndTheSeedFixesTheRun) {
    auto run = [](std::uint32_t seed, double slice) {
        Scenario scenario = Standing(Scenario::Default());
        scenario.gnss.seed = seed;
        SimHarness h(scenario);
        Start(h);
        h.AdvanceIn(6.0, slice);  // rtk-fixed from 6.01
        std::vector<std::string> lines;
        double largest = 0.0, largestStep = 0.0, previousEast = 0.0, previousNorth = 0.0;
        for (int i = 0; i < 600; ++i) {
            h.Advance(0.1);
            const Sample sample = Latest(h);
            EXPECT_EQ(sample.record["gnss"], "rtk-fixed");
            largest = std::max(largest, std::hypot(sample.East(), sample.North()));
            if (i > 0) largestStep = std::max(largestStep, std::hypot(sample.East() - previousEast, sample.North() - previousNorth));
            previousEast = sample.East();
            previousNorth = sample.North();
            lines.push_back(sample.record.dump());
        }
        EXPECT_GT(largest, 0.002);
        EXPECT_LT(largest, 0.06);
        EXPECT_LT(largestStep, 0.03);
        return lines;
    };
    const auto a = run(5, 0.1);
    EXPECT_EQ(a, run(5, 0.037));
    EXPECT_NE(a, run(6, 0.1));
}

}  // namespace
}  // namespace tarvisk::hostsim::testing
