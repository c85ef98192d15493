#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "guidance/GeometryExpect.h"
#include "guidance/NearestSegmentScan.h"
#include "guidance/Utils.h"

namespace tarvisk {
namespace {

using engine::Vector3;

// The nearest-point queries skip blocks of segments; these tests hold them to the plain scan:
// every segment in order, its distance |point − c|, strictly smaller replaces.
std::size_t PlainScan(const std::vector<Vector3>& path, Vector3 point) {
    std::size_t best = 0;
    float bestDistance = Vector3::Distance(point, Utils::ClosestPointOnLineSegment(path[0], path[1], point));
    for (std::size_t i = 1; i + 1 < path.size(); ++i) {
        const float d = Vector3::Distance(point, Utils::ClosestPointOnLineSegment(path[i], path[i + 1], point));
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

bool SameBits(Vector3 a, Vector3 b) {
    return std::bit_cast<std::uint32_t>(a.x) == std::bit_cast<std::uint32_t>(b.x) &&
           std::bit_cast<std::uint32_t>(a.y) == std::bit_cast<std::uint32_t>(b.y) &&
           std::bit_cast<std::uint32_t>(a.z) == std::bit_cast<std::uint32_t>(b.z);
}

// Checks every query against the plain scan: the segment both ways the scan runs, and the bits of
// the public results that depend on it.
void ExpectPlainScanResults(const std::string& name, const std::vector<Vector3>& path,
                            const std::vector<Vector3>& queries) {
    int failures = 0;
    for (const Vector3& q : queries) {
        const std::size_t expected = PlainScan(path, q);
        const std::size_t found = NearestSegmentScan::Find(path, q);
        const std::size_t portable = NearestSegmentScan::FindPortable(path, q);
        const Vector3 point = Utils::ClosestPointInPath(path, q);
        const Vector3 expectedPoint = Utils::ClosestPointOnLineSegment(path[expected], path[expected + 1], q);
        const bool same = found == expected && portable == expected && SameBits(point, expectedPoint) &&
                          SameBits(Utils::PathHeadingInPoint(path, q), path[expected + 1] - path[expected]);
        if (!same && ++failures <= 3) {
            ADD_FAILURE() << name << ": query " << q << " gives segment " << found << " (portable " << portable
                          << "), the plain scan " << expected;
        }
    }
}

std::vector<Vector3> Curve(int count, float step, float amplitude, float wavelength, Vector3 origin) {
    std::vector<Vector3> line;
    for (int i = 0; i < count; ++i) {
        const float along = step * static_cast<float>(i);
        line.push_back({origin.x + along, origin.y,
                        origin.z + amplitude * std::sin(6.2831853f * along / wavelength)});
    }
    return line;
}

// Steps of random length and turn, some of length zero (repeated points), heights wandering.
std::vector<Vector3> RandomWalk(std::mt19937& rng, int count, float step, Vector3 origin) {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<Vector3> path{origin};
    float heading = 6.2831853f * unit(rng);
    while (static_cast<int>(path.size()) < count) {
        heading += (unit(rng) - 0.5f) * (unit(rng) < 0.1f ? 6.0f : 0.6f);
        const float length = unit(rng) < 0.05f ? 0.0f : step * (0.1f + 2.0f * unit(rng));
        const Vector3 last = path.back();
        path.push_back({last.x + length * std::cos(heading), last.y + (unit(rng) - 0.5f) * 0.2f * step,
                        last.z + length * std::sin(heading)});
    }
    return path;
}

// Queries on, beside and far from the path, at its vertices and outside its ends.
std::vector<Vector3> QueriesAround(std::mt19937& rng, const std::vector<Vector3>& path, float spread, int count) {
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_int_distribution<std::size_t> index(0, path.size() - 1);
    std::vector<Vector3> queries{path.front(), path.back()};
    for (int i = 0; i < count; ++i) {
        const Vector3 p = path[index(rng)];
        const float reach = spread * (i % 4 == 0 ? 100.0f : (i % 4 == 1 ? 0.0f : 1.0f));
        queries.push_back({p.x + reach * unit(rng), p.y + reach * 0.1f * unit(rng), p.z + reach * unit(rng)});
    }
    return queries;
}

// The block bound against a box computed in double: both ways of computing it give the same bits,
// the distance to the box of the finite coordinates, and a margin that no segment undercuts.
TEST(UtilsNearestScan, BlockBoundIsTheDistanceToTheBoxOfFiniteCoordinates) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::mt19937 rng(13);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    int bounded = 0;
    for (int round = 0; round < 3000; ++round) {
        const int count = 1 + round % 70;
        const float scale = std::pow(10.0f, static_cast<float>(round % 9) - 2.0f);
        std::vector<Vector3> points;
        for (int i = 0; i < count; ++i) {
            points.push_back({scale * unit(rng), scale * unit(rng), scale * unit(rng)});
            if (round % 5 == 0 && i % 7 == 3) points.back()[i % 3] = nan;
        }
        const Vector3 q{2 * scale * unit(rng), 2 * scale * unit(rng), 2 * scale * unit(rng)};
        float lowerBound = -1, margin = -1, portableBound = -2, portableMargin = -2;
        const bool ok = NearestSegmentScan::Bound(points, q, lowerBound, margin);
        ASSERT_EQ(ok, NearestSegmentScan::BoundPortable(points, q, portableBound, portableMargin)) << round;
        if (!ok) continue;
        ++bounded;
        ASSERT_EQ(std::bit_cast<std::uint32_t>(lowerBound), std::bit_cast<std::uint32_t>(portableBound)) << round;
        ASSERT_EQ(std::bit_cast<std::uint32_t>(margin), std::bit_cast<std::uint32_t>(portableMargin)) << round;
        double gapSq = 0;
        for (int a = 0; a < 3; ++a) {
            double lo = INFINITY, hi = -INFINITY;
            for (const Vector3& p : points) {
                if (std::isnan(p[a])) continue;
                lo = std::min(lo, static_cast<double>(p[a]));
                hi = std::max(hi, static_cast<double>(p[a]));
            }
            const double gap = std::max({lo - q[a], q[a] - hi, 0.0});
            gapSq += gap * gap;
        }
        ASSERT_NEAR(lowerBound, std::sqrt(gapSq), 1e-6 * scale) << round;
        for (std::size_t i = 0; i + 1 < points.size(); ++i) {
            const float d = Vector3::Distance(q, Utils::ClosestPointOnLineSegment(points[i], points[i + 1], q));
            if (!std::isnan(d)) {
                ASSERT_GE(d, lowerBound - margin) << round << " segment " << i;
            }
        }
    }
    EXPECT_GT(bounded, 2000);
    float lowerBound, margin;
    const std::vector<Vector3> huge{{0, 0, 0}, {2e18f, 0, 0}};
    EXPECT_FALSE(NearestSegmentScan::Bound(huge, {0, 0, 0}, lowerBound, margin));
    const std::vector<Vector3> small{{0, 0, 0}, {1, 0, 0}};
    EXPECT_FALSE(NearestSegmentScan::Bound(small, {0, INFINITY, 0}, lowerBound, margin));
    EXPECT_FALSE(NearestSegmentScan::Bound({}, {0, 0, 0}, lowerBound, margin));
}

TEST(UtilsNearestScan, CurvedLinesGiveThePlainScanResult) {
    std::mt19937 rng(7);
    struct Case {
        const char* name;
        std::vector<Vector3> path;
        float spread;
    };
    const Case cases[] = {
        {"recorded line, 10 000 points", Curve(10000, 0.5f, 50.0f, 2500.0f, {0, 0, 0}), 3.0f},
        {"same line 20 km from the origin", Curve(10000, 0.5f, 50.0f, 2500.0f, {20000, 30, -15000}), 3.0f},
        {"straight, 65 points", Curve(65, 1.0f, 0.0f, 1.0f, {0, 0, 0}), 1.0f},
        {"tight waves", Curve(3000, 0.3f, 4.0f, 7.0f, {-100, 2, 100}), 5.0f},
        {"two points", Curve(2, 10.0f, 0.0f, 1.0f, {1, 1, 1}), 5.0f},
        {"one block and one segment", Curve(66, 0.5f, 1.0f, 5.0f, {0, 0, 0}), 1.0f},
    };
    for (const Case& c : cases) ExpectPlainScanResults(c.name, c.path, QueriesAround(rng, c.path, c.spread, 400));
}

TEST(UtilsNearestScan, RandomWalksGiveThePlainScanResult) {
    std::mt19937 rng(11);
    const int counts[] = {3, 63, 64, 65, 66, 129, 500, 4000};
    const float scales[] = {1e-3f, 1.0f, 30.0f, 5000.0f};
    for (int count : counts) {
        for (float scale : scales) {
            const std::vector<Vector3> path = RandomWalk(rng, count, scale, {scale * 7, 0, -scale * 3});
            ExpectPlainScanResults("walk of " + std::to_string(count) + " steps of about " + std::to_string(scale),
                                   path, QueriesAround(rng, path, 3.0f * scale, 200));
        }
    }
}

// Distances that are exactly equal in blocks far apart: a square driven round ten times, and a
// circle seen from its centre. The first of the equally near segments must win.
TEST(UtilsNearestScan, EqualDistancesInLaterBlocksLeaveTheFirst) {
    std::vector<Vector3> laps;
    for (int lap = 0; lap < 10; ++lap) {
        for (int side = 0; side < 4; ++side) {
            for (int i = 0; i < 25; ++i) {
                const float s = -10.0f + 0.8f * static_cast<float>(i);
                const Vector3 sides[] = {{s, 0, -10}, {10, 0, s}, {-s, 0, 10}, {-10, 0, -s}};
                laps.push_back(sides[side]);
            }
        }
    }
    laps.push_back(laps.front());
    std::vector<Vector3> circle;
    for (int i = 0; i <= 720; ++i) {
        const double a = i * 0.5 * Utils::DegToRad;
        circle.push_back({static_cast<float>(30 * std::cos(a)), 0, static_cast<float>(30 * std::sin(a))});
    }
    const std::vector<Vector3> lapQueries{{0, 0, 0}, {3, 0, 0}, {0, 0, -9}, {9.5f, 0, 9.5f}, {40, 0, 3}, {0, 5, 0}};
    ExpectPlainScanResults("laps", laps, lapQueries);
    const std::vector<Vector3> circleQueries{{0, 0, 0}, {0, 1, 0}, {1e-3f, 0, 0}, {29, 0, 1}};
    ExpectPlainScanResults("circle", circle, circleQueries);
    EXPECT_LT(NearestSegmentScan::Find(laps, {3, 0, 0}), 100u);
}

// NaN and infinite coordinates, and coordinates too large to bound: the blocks they touch are
// scanned, and a NaN distance of the first segment still keeps segment 0 as the answer.
TEST(UtilsNearestScan, NonFiniteAndHugeCoordinatesGiveThePlainScanResult) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<Vector3> base = Curve(1000, 0.5f, 20.0f, 300.0f, {0, 0, 0});
    struct Case {
        const char* name;
        std::size_t at;
        Vector3 value;
    };
    const Case cases[] = {
        {"NaN x in the middle", 500, {nan, 0, 0}},
        {"NaN height near the nearest", 130, {65, nan, 0}},
        {"NaN first point", 0, {nan, nan, nan}},
        {"infinite point", 700, {inf, 0, 0}},
        {"minus infinity at the end", 999, {0, 0, -inf}},
        {"huge point", 300, {1e20f, 0, 1e20f}},
        {"largest float", 64, {std::numeric_limits<float>::max(), 0, 0}},
    };
    std::mt19937 rng(3);
    for (const Case& c : cases) {
        std::vector<Vector3> path = base;
        path[c.at] = c.value;
        std::vector<Vector3> queries = QueriesAround(rng, base, 2.0f, 100);
        queries.push_back({65, 0, 1});
        ExpectPlainScanResults(c.name, path, queries);
    }
    // A sampled vertex right at the query whose both segments are NaN proves no distance.
    std::vector<Vector3> line;
    for (int i = 0; i < 400; ++i) line.push_back({static_cast<float>(i), 0, 0});
    const Vector3 query{300.5f, 0, 0.1f};
    line[127] = {nan, 0, 0};
    line[128] = query;
    line[129] = {nan, 0, 0};
    ExpectPlainScanResults("NaN around a sampled vertex", line, {query});
    EXPECT_EQ(NearestSegmentScan::Find(line, query), 300u);

    const std::vector<Vector3> odd{{nan, 0, 0}, {inf, 0, -inf}, {1e20f, 0, 0}, {-1e19f, 3, 2}};
    ExpectPlainScanResults("queries", base, odd);
}

// Coordinates far from 1 in both directions: the margin scales with them.
TEST(UtilsNearestScan, VeryLargeAndVerySmallScalesGiveThePlainScanResult) {
    std::mt19937 rng(5);
    const float scales[] = {1e-30f, 1e-12f, 1e6f, 1e12f, 1e17f};
    for (float scale : scales) {
        const std::vector<Vector3> path = RandomWalk(rng, 700, scale, {scale * 1000, 0, scale * 50});
        ExpectPlainScanResults("scale " + std::to_string(scale), path, QueriesAround(rng, path, scale, 150));
    }
}

}  // namespace
}  // namespace tarvisk
