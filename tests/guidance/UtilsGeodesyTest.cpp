#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "guidance/GeometryExpect.h"
#include "guidance/Utils.h"

namespace tarvisk {
namespace {

using engine::Vector3;
using testing::Exactly;
using testing::Near;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

double LegacyConvergence(double e, double n, int zone) {
    double lat = 0, lon = 0;
    Utils::UtmToLatLon(e, n, zone, true, lat, lon);
    return std::atan(std::sin(lat * Utils::DegToRad) * std::tan((lon - (6.0 * zone - 183.0)) * Utils::DegToRad));
}

TEST(UtilsGeodesy, ConvergenceIsZeroOnTheCentralMeridian) {
    EXPECT_EQ(Utils::OriginConvergence({33, 500000.0, 5400000.0}), 0.0);
    EXPECT_EQ(Utils::OriginConvergence({1, 500000.0, 100.0}), 0.0);
    // East of the meridian in the north, grid north turns west of true north: positive convergence.
    EXPECT_GT(Utils::OriginConvergence({33, 600000.0, 5400000.0}), 0.0);
    EXPECT_LT(Utils::OriginConvergence({33, 400000.0, 5400000.0}), 0.0);
}

TEST(UtilsGeodesy, OriginLatLonIsTheNorthernInverse) {
    const SerializableUtmObject utm{34, 512345.25, 5801234.5};
    double lat = 0, lon = 0;
    Utils::UtmToLatLon(utm.EZero, utm.NZero, utm.UtmZone, true, lat, lon);
    const LatLon origin = Utils::OriginLatLon(utm);
    EXPECT_EQ(origin.latitude, lat);
    EXPECT_EQ(origin.longitude, lon);
    EXPECT_NEAR(origin.latitude, 52.36, 0.01);
    EXPECT_NEAR(origin.longitude, 21.18, 0.01);
}

TEST(UtilsGeodesy, ForwardInverseForwardKeepsAMillimetre) {
    for (int zone : {1, 17, 33, 60}) {
        const double lambda0 = 6.0 * zone - 183.0;
        for (double lat = 0.0; lat <= 84.0; lat += 3.5) {
            for (double dLon = -3.0; dLon <= 3.0; dLon += 0.75) {
                const UtmCoordinates utm = Utils::LatLonToUtm(lat, lambda0 + dLon, zone);
                double backLat = 0, backLon = 0;
                Utils::UtmToLatLon(utm.easting, utm.northing, zone, true, backLat, backLon);
                const UtmCoordinates again = Utils::LatLonToUtm(backLat, backLon, zone);
                EXPECT_NEAR(again.easting, utm.easting, 0.001) << zone << " " << lat << " " << dLon;
                EXPECT_NEAR(again.northing, utm.northing, 0.001) << zone << " " << lat << " " << dLon;
            }
        }
    }
}

TEST(UtilsGeodesy, SouthernLatitudesGetTheFalseNorthing) {
    const UtmCoordinates south = Utils::LatLonToUtm(-30.0, 15.0, 33);
    EXPECT_GT(south.northing, 6000000.0);
    EXPECT_LT(south.northing, 10000000.0);
    double lat = 0, lon = 0;
    // The inverse called for the north does not come back: it reads the false northing as distance.
    Utils::UtmToLatLon(south.easting, south.northing, 33, true, lat, lon);
    EXPECT_GT(lat, 50.0);
    Utils::UtmToLatLon(south.easting, south.northing, 33, false, lat, lon);
    EXPECT_NEAR(lat, -30.0, 1e-8);
    EXPECT_NEAR(lon, 15.0, 1e-8);
}

TEST(UtilsGeodesy, TheZoneIsTheCallersEvenOutsideIt) {
    // 21° E lies in zone 34; converted in zone 33 it is 6° off the meridian, far east of 500 km.
    const UtmCoordinates utm = Utils::LatLonToUtm(50.0, 21.0, 33);
    EXPECT_GT(utm.easting, 900000.0);
}

TEST(UtilsGeodesy, MigrateLegacyPointKeepsTheOrigin) {
    const SerializableUtmObject utm{33, 612000.0, 5400000.0};
    const double gamma0 = Utils::OriginConvergence(utm);
    EXPECT_TRUE(Exactly(Utils::MigrateLegacyPoint({0, 4.5f, 0}, utm, gamma0), {0, 4.5f, 0}));
}

// A legacy position is built the way the legacy frame stored it (rotated by the convergence at the
// point itself); migrating it must give the current frame's position of the same grid point.
TEST(UtilsGeodesy, MigrateLegacyPointUndoesTheLegacyRotation) {
    const SerializableUtmObject utm{33, 612000.0, 5400000.0};
    const double gamma0 = Utils::OriginConvergence(utm);
    const double offsets[][2] = {{1500.0, -800.0}, {-2500.0, 3000.0}, {40.0, 25.0}, {9000.0, 9000.0}};
    for (const auto& o : offsets) {
        const double b = o[0], c = o[1];
        const double gamma = LegacyConvergence(utm.EZero + b, utm.NZero + c, utm.UtmZone);
        const double lx = b * std::cos(gamma) + c * std::sin(gamma);
        const double lz = c * std::cos(gamma) - lx * std::sin(gamma);
        const Vector3 legacy{static_cast<float>(lx), 1.0f, static_cast<float>(lz)};

        const Vector3 current{static_cast<float>(b * std::cos(gamma0) + c * std::sin(gamma0)), 1.0f,
                              static_cast<float>(c * std::cos(gamma0) - b * std::sin(gamma0))};
        const Vector3 migrated = Utils::MigrateLegacyPoint(legacy, utm, gamma0);
        EXPECT_TRUE(Near(migrated, current, 0.002f)) << b << " " << c;
        // The correction itself is of the size of the convergence change over the distance.
        EXPECT_FALSE(Near(migrated, legacy, 1e-4f)) << b << " " << c;
    }
}

TEST(UtilsGeodesy, ValidityOfLatitudeAndLongitude) {
    struct Case {
        double value;
        bool latitude, longitude;
    };
    const Case cases[] = {
        {0.0, true, true},     {90.0, true, true},    {-90.0, true, true},    {90.000001, false, true},
        {-90.000001, false, true}, {180.0, false, true}, {-180.0, false, true}, {180.000001, false, false},
        {kNaN, false, false},  {kInf, false, false},  {-kInf, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utils::IsValidLatitude(c.value), c.latitude) << c.value;
        EXPECT_EQ(Utils::IsValidLongitude(c.value), c.longitude) << c.value;
    }
}

// A southern origin is written without the false northing (negative NZero); the northern-form
// inverse then gives southern latitudes directly.
TEST(UtilsHemisphere, SouthernOriginConvertsBackToTheSouth) {
    const UtmCoordinates standard = Utils::LatLonToUtm(-33.9, 22.5, 34);
    const SerializableUtmObject south{34, standard.easting, standard.northing - 10000000.0};
    ASSERT_TRUE(south.IsSouthern());
    const LatLon origin = Utils::OriginLatLon(south);
    EXPECT_NEAR(origin.latitude, -33.9, 1e-8);
    EXPECT_NEAR(origin.longitude, 22.5, 1e-8);

    // The convergence follows the sign of the latitude: east of the meridian it is negative there.
    EXPECT_LT(Utils::OriginConvergence(south), 0.0);
    EXPECT_GT(Utils::OriginConvergence({34, standard.easting, -standard.northing + 10000000.0}), 0.0);
}

TEST(UtilsHemisphere, FrameUtmFollowsTheOriginsConvention) {
    const SerializableUtmObject south{34, 520000.0, -3750000.0};
    const SerializableUtmObject north{34, 520000.0, 3750000.0};
    for (double lat : {-33.9, -0.5, 0.5}) {
        const UtmCoordinates inSouth = Utils::LatLonToFrameUtm(lat, 21.3, south);
        const UtmCoordinates standard = Utils::LatLonToUtm(lat, 21.3, 34);
        EXPECT_EQ(inSouth.easting, standard.easting);
        EXPECT_NEAR(inSouth.northing, lat < 0 ? standard.northing - 10000000.0 : standard.northing, 1e-6) << lat;

        double backLat = 0, backLon = 0;
        Utils::UtmToLatLon(inSouth.easting, inSouth.northing, 34, true, backLat, backLon);
        EXPECT_NEAR(backLat, lat, 5e-9);
        EXPECT_NEAR(backLon, 21.3, 5e-9);

        const UtmCoordinates inNorth = Utils::LatLonToFrameUtm(lat, 21.3, north);
        EXPECT_EQ(inNorth.easting, standard.easting);
        EXPECT_EQ(inNorth.northing, standard.northing);
    }
    // A southern work reaching over the equator stays continuous: one degree of latitude is ~110.6 km.
    const double across = Utils::LatLonToFrameUtm(0.5, 21.3, south).northing -
                          Utils::LatLonToFrameUtm(-0.5, 21.3, south).northing;
    EXPECT_NEAR(across, 110574.0, 50.0);
}

TEST(UtilsHemisphere, MigrationOfASouthernWorkKeepsTheSouthernConvergence) {
    const SerializableUtmObject south{34, 560000.0, -3750000.0};
    const double gamma0 = Utils::OriginConvergence(south);
    const double b = 2000.0, c = 1500.0;
    const double gamma = LegacyConvergence(south.EZero + b, south.NZero + c, south.UtmZone);
    ASSERT_LT(gamma, 0.0);
    const double lx = b * std::cos(gamma) + c * std::sin(gamma);
    const double lz = c * std::cos(gamma) - lx * std::sin(gamma);
    const Vector3 migrated =
        Utils::MigrateLegacyPoint({static_cast<float>(lx), 0, static_cast<float>(lz)}, south, gamma0);
    EXPECT_TRUE(Near(migrated,
                     {static_cast<float>(b * std::cos(gamma0) + c * std::sin(gamma0)), 0,
                      static_cast<float>(c * std::cos(gamma0) - b * std::sin(gamma0))},
                     0.002f));
}

}  // namespace
}  // namespace tarvisk
