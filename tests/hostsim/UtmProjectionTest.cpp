#include "hostsim/FrameMapper.h"
#include "hostsim/UtmProjection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace tarvisk::hostsim {
namespace {

constexpr double degree = std::numbers::pi / 180.0;

// Reference values from PROJ's own tools:
//   echo "52.4215 21.9532" | cs2cs -d 6 EPSG:4326 EPSG:32634   -> 564820.563731 5808347.665109
//   echo "52.4215 21.9532" | cs2cs -d 6 EPSG:4326 EPSG:32635   -> 156911.683771 5819908.984599
//   echo "-33.9 18.4"      | cs2cs -d 6 EPSG:4326 EPSG:32734   -> 259583.221660 6245888.045441
//   echo "21.9532 52.4215" | proj -V +proj=utm +zone=34 +ellps=WGS84  -> Convergence 0.75545479 deg
TEST(UtmProjection, MatchesPROJsCommandLineTools) {
    struct Case {
        double latitude, longitude;
        int zone;
        bool north;
        double easting, northing;
    };
    const std::vector<Case> cases = {
        {52.4215, 21.9532, 34, true, 564820.563731, 5808347.665109},
        {52.4215, 21.9532, 35, true, 156911.683771, 5819908.984599},
        {-33.9, 18.4, 34, false, 259583.221660, 6245888.045441},
    };
    UtmProjection projection;
    for (const auto& c : cases) {
        const auto grid = projection.ToUtm({c.latitude, c.longitude}, c.zone, c.north);
        EXPECT_NEAR(grid.easting, c.easting, 1e-6);
        EXPECT_NEAR(grid.northing, c.northing, 1e-6);
        const auto back = projection.ToGeographic(grid, c.zone, c.north);
        EXPECT_NEAR(back.latitude, c.latitude, 1e-9);
        EXPECT_NEAR(back.longitude, c.longitude, 1e-9);
    }
    EXPECT_NEAR(projection.Convergence({52.4215, 21.9532}, 34, true) / degree, 0.75545479, 1e-7);
}

TEST(UtmProjection, ConvergenceIsZeroOnTheCentralMeridianAndChangesSignAcrossIt) {
    UtmProjection projection;
    EXPECT_NEAR(projection.Convergence({52.0, 21.0}, 34, true), 0.0, 1e-9);
    EXPECT_LT(projection.Convergence({52.0, 19.0}, 34, true), 0.0);
    EXPECT_GT(projection.Convergence({52.0, 23.0}, 34, true), 0.0);
}

TEST(UtmProjection, ZoneOfLongitude) {
    struct Case {
        double longitude;
        int zone;
    };
    for (const auto& c : std::vector<Case>{{-180.0, 1}, {-177.0, 1}, {-174.0, 2}, {0.0, 31}, {21.9532, 34},
                                           {179.999, 60}, {180.0, 1}, {-0.001, 30}})
        EXPECT_EQ(UtmProjection::ZoneOf(c.longitude), c.zone) << c.longitude;
}

TEST(UtmProjection, BadZoneThrows) {
    UtmProjection projection;
    EXPECT_THROW(projection.ToUtm({52.0, 21.0}, 0, true), std::runtime_error);
    EXPECT_THROW(projection.ToUtm({52.0, 21.0}, 61, true), std::runtime_error);
}

Scenario::Origin DefaultOrigin() {
    return Scenario::Default().origin;
}

TEST(FrameMapper, OwnOriginGivesTheScenarioFrameUnchanged) {
    UtmProjection projection;
    FrameMapper mapper(projection, DefaultOrigin());
    EXPECT_EQ(mapper.ScenarioOrigin().zone, 34);
    EXPECT_NEAR(mapper.ScenarioOrigin().easting, 564820.563731, 1e-6);
    EXPECT_NEAR(mapper.ScenarioOrigin().northing, 5808347.665109, 1e-6);
    for (const auto& [x, y] : std::vector<std::pair<double, double>>{{0, 0}, {100, 0}, {-30, 250}}) {
        const auto pose = mapper.ToWork(x, y, 30 * degree);
        EXPECT_NEAR(pose.x, x, 1e-6);
        EXPECT_NEAR(pose.z, y, 1e-6);
        EXPECT_NEAR(pose.yaw, 30.0, 1e-6);
    }
}

TEST(FrameMapper, AnotherOriginOfTheSameZoneShiftsAndTurnsByItsConvergence) {
    UtmProjection projection;
    FrameMapper mapper(projection, DefaultOrigin());
    FrameMapper::WorkOrigin origin = mapper.ScenarioOrigin();
    origin.easting -= 1000.0;  // a work whose origin lies a kilometre west in the grid
    mapper.SetWorkOrigin(origin);
    // The two frames differ by the change of convergence over that kilometre, a few thousandths of a degree.
    const double turn = (mapper.WorkConvergence() - projection.Convergence({52.4215, 21.9532}, 34, true)) / degree;
    EXPECT_LT(std::fabs(turn), 0.02);
    const auto pose = mapper.ToWork(0, 0, 90 * degree);
    // The scenario origin lies 1000 m east of the work's in the grid; in the work frame, turned by the
    // work origin's convergence.
    const double g = mapper.WorkConvergence();
    EXPECT_NEAR(pose.x, 1000.0 * std::cos(g) + 0.0, 1e-3);
    EXPECT_NEAR(pose.z, -1000.0 * std::sin(g), 1e-3);
    EXPECT_NEAR(pose.yaw, 90.0 - turn, 1e-6);
}

TEST(FrameMapper, AWorkInTheNeighbouringZoneSeesTheSamePlace) {
    UtmProjection projection;
    FrameMapper mapper(projection, DefaultOrigin());
    // The app's origin is the scenario origin itself, but held in zone 35. Both frames point true
    // north there; they differ only in the grids' scale (0.14 % between the two zones here).
    const auto grid = projection.ToUtm({52.4215, 21.9532}, 35, true);
    mapper.SetWorkOrigin({35, grid.easting, grid.northing});
    const auto origin = mapper.ToWork(0, 0, 0.0);
    EXPECT_NEAR(origin.x, 0.0, 1e-6);
    EXPECT_NEAR(origin.z, 0.0, 1e-6);
    EXPECT_NEAR(origin.yaw, 0.0, 1e-6);
    for (const auto& [x, y] : std::vector<std::pair<double, double>>{{50, 0}, {0, 50}, {-40, -30}}) {
        const auto pose = mapper.ToWork(x, y, 0.0);
        EXPECT_NEAR(pose.x, x * 1.0014, 0.01);
        EXPECT_NEAR(pose.z, y * 1.0014, 0.01);
        EXPECT_NEAR(pose.yaw, 0.0, 1e-3);
    }
}

// The app's origins carry no hemisphere: a southern northing counts from the equator, negative.
TEST(FrameMapper, ASouthernOriginIsProposedAndReadWithoutTheFalseNorthing) {
    UtmProjection projection;
    Scenario::Origin cape{-33.9, 18.4, 20.0, 0};
    FrameMapper mapper(projection, cape);
    const FrameMapper::WorkOrigin proposed = mapper.ScenarioOrigin();
    EXPECT_EQ(proposed.zone, 34);
    EXPECT_NEAR(proposed.easting, 259583.221660, 1e-6);
    EXPECT_NEAR(proposed.northing, 6245888.045441 - 10000000.0, 1e-6);  // PROJ's southern grid, less its false northing

    // Read back as the app sends it: the same place, the same frame.
    mapper.SetWorkOrigin(proposed);
    const auto at = mapper.ToWork(25.0, -40.0, 30 * degree);
    EXPECT_NEAR(at.x, 25.0, 1e-6);
    EXPECT_NEAR(at.z, -40.0, 1e-6);
    EXPECT_NEAR(at.yaw, 30.0, 1e-6);
    // An origin a kilometre further south in the grid sees the scenario origin a kilometre north.
    mapper.SetWorkOrigin({34, proposed.easting, proposed.northing - 1000.0});
    const auto origin = mapper.ToWork(0.0, 0.0, 0.0);
    const double g = mapper.WorkConvergence();
    EXPECT_GT(g, 0.0) << "west of the central meridian in the south, as east of it in the north";
    EXPECT_NEAR(origin.x, 1000.0 * std::sin(g), 1e-3);
    EXPECT_NEAR(origin.z, 1000.0 * std::cos(g), 1e-3);
}

}  // namespace
}  // namespace tarvisk::hostsim
