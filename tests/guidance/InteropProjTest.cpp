#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "guidance/ToolRunner.h"
#include "guidance/Utils.h"

// The UTM conversions checked against PROJ's command-line tools (proj, invproj), an independent
// implementation of the same projection.

namespace tarvisk {
namespace {

constexpr double kMetresPerDegree = 111320.0;  // only turns angle differences into rough distances
constexpr double kMillimetre = 0.001;

using testing::HaveTool;

using testing::RunTool;

struct Pair {
    double first = 0, second = 0;
};

// Feeds one pair per line to a PROJ tool and reads one pair per line back.
std::vector<Pair> RunPairs(const std::string& command, const std::vector<Pair>& in) {
    std::ostringstream input;
    input.precision(17);
    for (const Pair& p : in) input << p.first << ' ' << p.second << '\n';
    const std::optional<std::string> output = RunTool(command, input.str());
    std::vector<Pair> out;
    if (!output) return out;
    std::istringstream lines(*output);
    Pair p;
    while (lines >> p.first >> p.second) out.push_back(p);
    return out;
}

std::string ProjUtm(int zone, bool south) {
    return "+proj=utm +zone=" + std::to_string(zone) + (south ? " +south" : "") + " +ellps=WGS84";
}

// (longitude, latitude) within 3° of the zone's central meridian.
std::vector<Pair> LonLatGrid(int zone, double latFrom, double latTo, double latStep) {
    const double lambda0 = 6.0 * zone - 183.0;
    std::vector<Pair> grid;
    for (double lat = latFrom; lat <= latTo + 1e-9; lat += latStep) {
        for (double dLon = -3.0; dLon <= 3.0 + 1e-9; dLon += 0.5) grid.push_back({lambda0 + dLon, lat});
    }
    return grid;
}

class InteropProjUtm : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveTool("proj") || !HaveTool("invproj")) GTEST_SKIP() << "PROJ's proj/invproj are not installed";
    }
};

TEST_F(InteropProjUtm, ForwardMatchesProjWithinAMillimetre) {
    for (int zone : {1, 17, 33, 60}) {
        const std::vector<Pair> grid = LonLatGrid(zone, 0.0, 84.0, 2.8);
        const std::vector<Pair> proj = RunPairs("proj -f %.6f " + ProjUtm(zone, false), grid);
        ASSERT_EQ(proj.size(), grid.size());
        for (std::size_t i = 0; i < grid.size(); ++i) {
            const UtmCoordinates utm = Utils::LatLonToUtm(grid[i].second, grid[i].first, zone);
            EXPECT_NEAR(utm.easting, proj[i].first, kMillimetre) << zone << ": " << grid[i].first << " " << grid[i].second;
            EXPECT_NEAR(utm.northing, proj[i].second, kMillimetre) << zone << ": " << grid[i].first << " " << grid[i].second;
        }
    }
}

TEST_F(InteropProjUtm, SouthernForwardCarriesTheFalseNorthing) {
    const int zone = 34;
    const std::vector<Pair> grid = LonLatGrid(zone, -80.0, -0.5, 2.5);
    const std::vector<Pair> proj = RunPairs("proj -f %.6f " + ProjUtm(zone, true), grid);
    ASSERT_EQ(proj.size(), grid.size());
    for (std::size_t i = 0; i < grid.size(); ++i) {
        const UtmCoordinates utm = Utils::LatLonToUtm(grid[i].second, grid[i].first, zone);
        EXPECT_NEAR(utm.easting, proj[i].first, kMillimetre) << grid[i].first << " " << grid[i].second;
        EXPECT_NEAR(utm.northing, proj[i].second, kMillimetre) << grid[i].first << " " << grid[i].second;
    }
}

TEST_F(InteropProjUtm, InverseMatchesInvprojWithinAMillimetre) {
    const int zone = 33;
    const double lambda0 = 6.0 * zone - 183.0;
    std::vector<Pair> grid;
    for (double n = 0.0; n <= 9300000.0; n += 310000.0) {
        for (double e = 290000.0; e <= 710000.0; e += 30000.0) grid.push_back({e, n});
    }
    const std::vector<Pair> proj = RunPairs("invproj -f %.12f " + ProjUtm(zone, false), grid);
    ASSERT_EQ(proj.size(), grid.size());
    int compared = 0;
    for (std::size_t i = 0; i < grid.size(); ++i) {
        const double lon = proj[i].first, lat = proj[i].second;
        if (std::fabs(lon - lambda0) > 3.0 || lat > 84.0) continue;
        ++compared;
        double ourLat = 0, ourLon = 0;
        Utils::UtmToLatLon(grid[i].first, grid[i].second, zone, true, ourLat, ourLon);
        EXPECT_LT(std::fabs(ourLat - lat) * kMetresPerDegree, kMillimetre) << grid[i].first << " " << grid[i].second;
        EXPECT_LT(std::fabs(ourLon - lon) * kMetresPerDegree * std::cos(lat * Utils::DegToRad), kMillimetre)
            << grid[i].first << " " << grid[i].second;
    }
    EXPECT_GT(compared, 200);
}

// A southern origin is kept without the false northing: the northern-form inverse of NZero must
// give what PROJ's southern inverse gives for the standard northing.
TEST_F(InteropProjUtm, SouthernOriginMatchesInvprojSouth) {
    const int zone = 34;
    std::vector<Pair> grid;
    for (double n = 1200000.0; n <= 9990000.0; n += 630000.0) {
        for (double e = 320000.0; e <= 680000.0; e += 60000.0) grid.push_back({e, n});
    }
    const std::vector<Pair> proj = RunPairs("invproj -f %.12f " + ProjUtm(zone, true), grid);
    ASSERT_EQ(proj.size(), grid.size());
    for (std::size_t i = 0; i < grid.size(); ++i) {
        const double lon = proj[i].first, lat = proj[i].second;
        if (std::fabs(lon - (6.0 * zone - 183.0)) > 3.0) continue;
        const SerializableUtmObject origin{zone, grid[i].first, grid[i].second - 10000000.0};
        ASSERT_TRUE(origin.IsSouthern());
        const LatLon ours = Utils::OriginLatLon(origin);
        EXPECT_LT(std::fabs(ours.latitude - lat) * kMetresPerDegree, kMillimetre) << grid[i].first << " " << grid[i].second;
        EXPECT_LT(std::fabs(ours.longitude - lon) * kMetresPerDegree * std::cos(lat * Utils::DegToRad), kMillimetre)
            << grid[i].first << " " << grid[i].second;

        const UtmCoordinates back = Utils::LatLonToFrameUtm(lat, lon, origin);
        EXPECT_NEAR(back.easting, origin.EZero, kMillimetre);
        EXPECT_NEAR(back.northing, origin.NZero, kMillimetre);
    }
}

// The origin's convergence is the spherical formula; PROJ gives the ellipsoidal one, which differs by
// a few hundred-thousandths of a degree within the zone. This catches sign and unit faults.
TEST_F(InteropProjUtm, OriginConvergenceAgreesWithProjToTheSphericalApproximation) {
    const int zone = 33;
    const double lambda0 = 6.0 * zone - 183.0;
    for (double lat : {-45.0, 5.0, 30.0, 52.5, 70.0}) {
        for (double dLon : {-2.5, -1.0, 0.7, 3.0}) {
            const double lon = lambda0 + dLon;
            std::ostringstream input;
            input.precision(17);
            input << lon << ' ' << lat << '\n';
            const std::optional<std::string> out = RunTool("proj -V " + ProjUtm(zone, false), input.str());
            ASSERT_TRUE(out.has_value());
            const std::size_t at = out->find("Convergence");
            ASSERT_NE(at, std::string::npos) << *out;
            const std::size_t open = out->find('[', at);
            ASSERT_NE(open, std::string::npos);
            const double projDegrees = std::stod(out->substr(open + 1));

            const UtmCoordinates utm = Utils::LatLonToUtm(lat, lon, zone);
            const SerializableUtmObject origin{zone, utm.easting, lat < 0 ? utm.northing - 10000000.0 : utm.northing};
            EXPECT_NEAR(Utils::OriginConvergence(origin) * Utils::RadToDeg, projDegrees, 5e-5) << lat << " " << dLon;
        }
    }
}

}  // namespace
}  // namespace tarvisk
