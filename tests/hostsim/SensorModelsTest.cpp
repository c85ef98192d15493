#include "hostsim/GnssModel.h"
#include "hostsim/ImuModel.h"
#include "hostsim/LeverArm.h"
#include "hostsim/NoiseSource.h"
#include "hostsim/Terrain.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace tarvisk::hostsim {
namespace {

constexpr double degree = std::numbers::pi / 180.0;

// Mean, standard deviation and the autocorrelation at one lag of a long series.
struct Statistics {
    double mean = 0.0;
    double sd = 0.0;
    double correlation = 0.0;
};

Statistics Measure(const std::vector<double>& values, std::size_t lag) {
    Statistics s;
    for (double v : values) s.mean += v;
    s.mean /= static_cast<double>(values.size());
    double variance = 0.0, covariance = 0.0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        variance += (values[i] - s.mean) * (values[i] - s.mean);
        if (i + lag < values.size()) covariance += (values[i] - s.mean) * (values[i + lag] - s.mean);
    }
    s.sd = std::sqrt(variance / static_cast<double>(values.size()));
    s.correlation = covariance / variance;
    return s;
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

// Over a thousand correlation times per state, once a second: the error has the size its model
// gives, no bias, and forgets itself over its correlation time. The defaults are what receivers
// do: about 1 cm (2 cm in height) with a fixed solution, decimetres floating, about a metre alone.
TEST(GnssModel, EachStatesErrorHasItsSizeAndCorrelationTime) {
    struct Case {
        const char* state;
        double horizontalFrom, horizontalTo;  // the band the defaults must fall in (m)
        double verticalFrom, verticalTo;
    };
    const Scenario::Gnss config = Scenario::Default().gnss;
    for (const auto& c : std::vector<Case>{{"rtk-fixed", 0.007, 0.015, 0.015, 0.03},
                                           {"rtk-float", 0.1, 0.3, 0.2, 0.6},
                                           {"fix", 0.5, 1.0, 0.8, 2.0}}) {
        const Scenario::GnssError& model = *GnssModel::ErrorOf(config.errors, c.state);
        const double horizontal = std::hypot(model.horizontal, model.jitter);
        const double vertical = std::hypot(model.vertical, model.jitter);
        EXPECT_GE(horizontal, c.horizontalFrom) << c.state;
        EXPECT_LE(horizontal, c.horizontalTo) << c.state;
        EXPECT_GE(vertical, c.verticalFrom) << c.state;
        EXPECT_LE(vertical, c.verticalTo) << c.state;

        GnssModel gnss(config);
        gnss.Restart(0.0);
        const std::size_t lag = static_cast<std::size_t>(model.correlationTime);
        const std::size_t n = 1000 * lag;
        std::vector<double> east, north, up, heading;
        for (std::size_t i = 0; i < n; ++i) {
            const auto e = gnss.Sample(static_cast<double>(i), c.state);
            east.push_back(e.east);
            north.push_back(e.north);
            up.push_back(e.up);
            heading.push_back(e.heading);
        }
        // The jitter is white: at the lag only the wandering part is left of the correlation.
        const double wandering = model.horizontal * model.horizontal / (horizontal * horizontal);
        for (const auto* axis : {&east, &north}) {
            const Statistics s = Measure(*axis, lag);
            EXPECT_LT(std::fabs(s.mean), 0.2 * horizontal) << c.state;
            EXPECT_NEAR(s.sd, horizontal, 0.1 * horizontal) << c.state;
            const double correlationTime = -static_cast<double>(lag) / std::log(s.correlation / wandering);
            EXPECT_GT(correlationTime, 0.7 * model.correlationTime) << c.state;
            EXPECT_LT(correlationTime, 1.4 * model.correlationTime) << c.state;
        }
        const Statistics height = Measure(up, lag);
        EXPECT_LT(std::fabs(height.mean), 0.2 * vertical) << c.state;
        EXPECT_NEAR(height.sd, vertical, 0.1 * vertical) << c.state;
        const Statistics turn = Measure(heading, 1);
        EXPECT_NEAR(turn.sd, model.heading * degree, 0.05 * model.heading * degree) << c.state;
        EXPECT_LT(std::fabs(turn.correlation), 0.03) << c.state << ": heading noise is white";
    }
}

// The old receiver jumped by white noise from sample to sample; a real one moves smoothly.
TEST(GnssModel, AnAutonomousFixWandersWithoutJumpingAtTenHertz) {
    GnssModel gnss(Scenario::Default().gnss);
    gnss.Restart(0.0);
    auto previous = gnss.Sample(0.0, "fix");
    double largestStep = 0.0, largestError = 0.0;
    for (int i = 1; i <= 6000; ++i) {
        const auto e = gnss.Sample(0.1 * i, "fix");
        largestStep = std::max(largestStep, std::hypot(e.east - previous.east, e.north - previous.north));
        largestError = std::max(largestError, std::hypot(e.east, e.north));
        previous = e;
    }
    EXPECT_LT(largestStep, 0.25);
    EXPECT_GT(largestError, 0.3) << "still about a metre off over ten minutes";
}

TEST(GnssModel, TheSameSeedGivesTheSameErrorsAndNoPositionNoError) {
    Scenario::Gnss config = Scenario::Default().gnss;
    config.seed = 7;
    GnssModel a(config), b(config);
    config.seed = 8;
    GnssModel c(config);
    bool differs = false;
    for (int i = 0; i < 1000; ++i) {
        const char* state = i % 300 < 100 ? "fix" : i % 300 < 200 ? "rtk-float" : "rtk-fixed";
        const auto ea = a.Sample(0.1 * i, state);
        const auto eb = b.Sample(0.1 * i, state);
        const auto ec = c.Sample(0.1 * i, state);
        ASSERT_EQ(ea.east, eb.east);
        ASSERT_EQ(ea.up, eb.up);
        ASSERT_EQ(ea.heading, eb.heading);
        differs = differs || ea.east != ec.east;
    }
    EXPECT_TRUE(differs);
    const auto none = a.Sample(100.1, "invalid-data");
    EXPECT_EQ(none.east, 0.0);
    EXPECT_EQ(none.up, 0.0);
    EXPECT_EQ(none.heading, 0.0);
}

TEST(GnssModel, ADropMakesTheSolutionWorseForItsDurationOnly) {
    Scenario::Gnss config;
    config.sequence = {{"fix", 10.0, "moderate"}, {"rtk-fixed", -1.0, "excellent"}};
    config.dropouts = {{"rtk-float", {5.0, 20.0}, 0.0, 4.0}, {"invalid-data", {30.0}, 0.0, 1.0}};
    GnssModel gnss(config);
    gnss.Restart(100.0);
    struct Expect {
        double at;
        const char* state;
        const char* dop;
    };
    for (const auto& e : std::vector<Expect>{{105.0, "fix", "moderate"},  // a float drop does not improve a fix
                                             {119.99, "rtk-fixed", "excellent"},
                                             {120.0, "rtk-float", "moderate"},
                                             {123.99, "rtk-float", "moderate"},
                                             {124.0, "rtk-fixed", "excellent"},
                                             {130.5, "invalid-data", "poor"},
                                             {131.0, "rtk-fixed", "excellent"}}) {
        const auto solution = gnss.At(e.at);
        EXPECT_EQ(solution.state, e.state) << e.at;
        EXPECT_EQ(solution.dop, e.dop) << e.at;
    }
    gnss.Restart(200.0);
    EXPECT_EQ(gnss.At(220.5).state, "rtk-float") << "the times run from each connection";
}

// Drops at random: a Poisson process, so the share of time dropped is 1 - exp(-duration / every).
TEST(GnssModel, RandomDropsComeAsOftenAsTheScenarioSays) {
    Scenario::Gnss config;
    config.sequence = {{"rtk-fixed", -1.0, "excellent"}};
    config.dropouts = {{"rtk-float", {}, 60.0, 5.0}};
    GnssModel gnss(config);
    gnss.Restart(0.0);
    int dropped = 0, drops = 0;
    bool was = false;
    const int seconds = 200000;
    for (int i = 0; i < seconds; ++i) {
        const bool is = gnss.At(i).state == "rtk-float";
        dropped += is;
        drops += is && !was;
        was = is;
    }
    EXPECT_NEAR(static_cast<double>(dropped) / seconds, 1.0 - std::exp(-5.0 / 60.0), 0.01);
    EXPECT_NEAR(drops, seconds / 60.0 * std::exp(-5.0 / 60.0), 0.1 * seconds / 60.0);
}

TEST(GnssModel, TheHeadingTrailsTheVehiclesByItsLag) {
    Scenario::Gnss config;
    config.headingLag = 0.15;
    GnssModel gnss(config);
    EXPECT_EQ(gnss.Heading(0.0, 0.0), 0.0);
    double heading = 0.0;
    for (int i = 1; i <= 3; ++i) heading = gnss.Heading(0.1 * i, 0.2);
    EXPECT_NEAR(heading, 0.2 * (1.0 - std::exp(-0.3 / 0.15)), 1e-12);
    for (int i = 4; i <= 100; ++i) heading = gnss.Heading(0.1 * i, 0.2);
    EXPECT_NEAR(heading, 0.2, 1e-9);

    // Across the turn from west-north-west to west-south-west the short way.
    GnssModel across(config);
    across.Heading(0.0, std::numbers::pi - 0.1);
    const double next = across.Heading(0.15, -std::numbers::pi + 0.1);
    EXPECT_NEAR(next, std::remainder(std::numbers::pi - 0.1 + 0.2 * (1.0 - std::exp(-1.0)), 2.0 * std::numbers::pi), 1e-9);
    across.Restart(1.0);
    EXPECT_EQ(across.Heading(1.0, 0.5), 0.5) << "a new connection starts from the vehicle's heading";
}

TEST(NoiseSource, StreamsOfOneSeedDiffer) {
    NoiseSource a(1, 1), b(1, 2), c(1, 1);
    const double first = a.Normal();
    EXPECT_NE(first, b.Normal());
    EXPECT_EQ(first, c.Normal());
}

TEST(Terrain, APlaneRollsAcrossAndPitchesAlongTheSlope) {
    Scenario::Terrain config;
    config.slope = 4.0;
    config.downhill = 90.0;  // falling to the east
    const Terrain terrain(config, 100.0);
    EXPECT_NEAR(terrain.Height(10.0, 50.0), 100.0 - 10.0 * std::tan(4.0 * degree), 1e-12);
    struct Case {
        double heading;  // clockwise from north
        double roll;
        double pitch;
    };
    for (const auto& c : std::vector<Case>{{0, 4, 0}, {90, 0, -4}, {180, -4, 0}, {270, 0, 4}}) {
        const Attitude a = terrain.Under(3.0, 7.0, (90.0 - c.heading) * degree);
        EXPECT_NEAR(a.roll / degree, c.roll, 1e-9) << c.heading;
        EXPECT_NEAR(a.pitch / degree, c.pitch, 1e-9) << c.heading;
    }
    const Attitude flat = Terrain(Scenario::Terrain{}, 5.0).Under(1.0, 2.0, 0.3);
    EXPECT_EQ(flat.roll, 0.0);
    EXPECT_EQ(flat.pitch, 0.0);
}

// A field with a side slope and rolling waves: the slope is the height's own derivative, and the
// attitude keeps the vehicle's axes on the ground.
TEST(Terrain, ASideSlopeWithRollingWavesIsConsistent) {
    Scenario::Terrain config;
    config.slope = 3.0;
    config.downhill = 120.0;
    config.waves = {{0.4, 40.0, 10.0, 30.0}, {0.15, 13.0, 100.0, 0.0}};
    const Terrain terrain(config, 50.0);
    for (const auto& [x, y, yaw] : std::vector<std::array<double, 3>>{{0, 0, 0.3}, {17, -42, 2.0}, {-80, 133, -1.2}}) {
        const double h = 1e-5;
        const auto g = terrain.Slope(x, y);
        EXPECT_NEAR(g.east, (terrain.Height(x + h, y) - terrain.Height(x - h, y)) / (2 * h), 1e-7);
        EXPECT_NEAR(g.north, (terrain.Height(x, y + h) - terrain.Height(x, y - h)) / (2 * h), 1e-7);

        const Attitude a = terrain.Under(x, y, yaw);
        // The antenna's mount turned with the vehicle: a point ahead rises with the ground, the mast
        // stands on its normal.
        const auto ahead = LeverArm{1.0, 0.0}.Turned(a);
        EXPECT_NEAR(ahead.z, g.east * ahead.x + g.north * ahead.y, 1e-12);
        const auto mast = LeverArm{0.0, 1.0}.Turned(a);
        const double n = std::sqrt(1.0 + g.east * g.east + g.north * g.north);
        EXPECT_NEAR(mast.x, -g.east / n, 1e-12);
        EXPECT_NEAR(mast.y, -g.north / n, 1e-12);
        EXPECT_NEAR(mast.z, 1.0 / n, 1e-12);
    }
}

TEST(LeverArm, TheAntennaLeansOutByTheHeightTimesTheSineOfTheRoll) {
    const LeverArm mount{1.2, 3.0};
    const LeverArm::Point pivot{10.0, 20.0, 100.0};
    // Heading north, the right side (east) down by 6 degrees.
    const Attitude attitude{90.0 * degree, 0.0, 6.0 * degree};
    const auto antenna = mount.Antenna(pivot, attitude);
    EXPECT_NEAR(antenna.x - pivot.x, 3.0 * std::sin(6.0 * degree), 1e-12);
    EXPECT_NEAR(antenna.y - pivot.y, 1.2, 1e-12);
    EXPECT_NEAR(antenna.z - pivot.z, 3.0 * std::cos(6.0 * degree), 1e-12);

    const Attitude any{0.7, -0.05, 0.08};
    const auto back = mount.Pivot(mount.Antenna(pivot, any), any);
    EXPECT_NEAR(back.x, pivot.x, 1e-12);
    EXPECT_NEAR(back.y, pivot.y, 1e-12);
    EXPECT_NEAR(back.z, pivot.z, 1e-12);
}

TEST(ImuModel, ReadsTheTrueAnglesWithItsBiasAndNoise) {
    Scenario::Imu config;
    config.rollOffset = 0.4;
    config.noise = 0.05;
    ImuModel imu(config, 3);
    std::vector<double> roll, pitch;
    for (int i = 0; i < 20000; ++i) {
        const auto reading = imu.Measure(2.0, -1.0);
        roll.push_back(reading.roll);
        pitch.push_back(reading.pitch);
    }
    const Statistics r = Measure(roll, 1), p = Measure(pitch, 1);
    EXPECT_NEAR(r.mean, 2.4, 0.002);
    EXPECT_NEAR(p.mean, -1.0, 0.002);
    EXPECT_NEAR(r.sd, 0.05, 0.002);
    EXPECT_NEAR(p.sd, 0.05, 0.002);

    config.noise = 0.0;
    EXPECT_EQ(ImuModel(config, 3).Measure(2.0, -1.0).roll, 2.4);
}

}  // namespace
}  // namespace tarvisk::hostsim
