#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "guidance/GeometryExpect.h"
#include "guidance/Utils.h"

namespace tarvisk {
namespace {

using engine::Vector3;
using testing::Exactly;
using testing::Near;

TEST(UtilsVectors, LineNormalIsTheRightHandNormal) {
    struct Case {
        Vector3 start, end, normal;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}},
        {{0, 0, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, 0, 0}, {0, 0, -7}, {-1, 0, 0}},
        {{5, 2, 5}, {5, 9, 8}, {1, 0, 0}},  // heights do not tilt it
        {{1, 0, 1}, {1, 0, 1}, {0, 0, 0}},  // no direction, no normal
    };
    for (const Case& c : cases) EXPECT_TRUE(Near(Utils::GetLineNormal(c.start, c.end), c.normal)) << c.start;
    EXPECT_TRUE(Near(Utils::GetLineExtension({0, 0, 0}, {0, 0, 5}), {0, 0, 1}));
}

TEST(UtilsVectors, PlaneConversions) {
    EXPECT_TRUE(Exactly(Utils::projectToXZ({1, 2, 3}), {1, 0, 3}));
    EXPECT_TRUE(Utils::Vector3ToXZPlane({1, 2, 3}).ExactlyEquals({1, 3}));
    EXPECT_TRUE(Exactly(Utils::Vector2XZToVector3({1, 3}, 2), {1, 2, 3}));
    EXPECT_FLOAT_EQ(Utils::Meters2hectars(25000.0f), 2.5f);
}

TEST(UtilsNearest, SegmentClampsToItsEnds) {
    const Vector3 a{0, 0, 0}, b{0, 0, 10};
    EXPECT_TRUE(Exactly(Utils::ClosestPointOnLineSegment(a, b, {3, 0, 4}), {0, 0, 4}));
    EXPECT_TRUE(Exactly(Utils::ClosestPointOnLineSegment(a, b, {3, 0, -4}), a));
    EXPECT_TRUE(Exactly(Utils::ClosestPointOnLineSegment(a, b, {3, 0, 14}), b));
    EXPECT_TRUE(Exactly(Utils::ClosestPointOnLineSegment(a, a, {3, 0, 14}), a));

    float t = -1;
    EXPECT_TRUE(Exactly(Utils::ProjectPointOntoSegmentClamped(a, b, {1, 0, 2.5f}, t), {0, 0, 2.5f}));
    EXPECT_FLOAT_EQ(t, 0.25f);
    Utils::ProjectPointOntoSegmentClamped(a, b, {1, 0, 25}, t);
    EXPECT_EQ(t, 1.0f);
    t = -1;
    EXPECT_TRUE(Exactly(Utils::ProjectPointOntoSegmentClamped(b, b, {1, 0, 25}, t), b));
    EXPECT_EQ(t, 0.0f);
}

TEST(UtilsNearest, OnePointPathsDifferBetweenTheTwoQueries) {
    const std::vector<Vector3> one{{4, 1, 5}};
    EXPECT_TRUE(Exactly(Utils::ClosestPointInPath(one, {10, 0, 10}), {0, 0, 0}));
    EXPECT_TRUE(Exactly(Utils::ClosestPointInPath({}, {10, 0, 10}), {0, 0, 0}));
    int segment = -1;
    float t = -1;
    EXPECT_TRUE(Exactly(Utils::ClosestPointOnPath(one, {10, 0, 10}, segment, t), {4, 1, 5}));
    EXPECT_EQ(segment, 0);
    EXPECT_EQ(t, 0.0f);
    EXPECT_THROW(Utils::ClosestPointOnPath({}, {0, 0, 0}, segment, t), std::out_of_range);
    EXPECT_TRUE(Exactly(Utils::PathHeadingInPoint(one, {}), {0, 0, 0}));
    EXPECT_TRUE(Exactly(Utils::PathDirectionInPoint(one, {}), {0, 0, 0}));
}

// A symmetric V seen from its axis: both segments are exactly as near, so every query takes segment 0.
TEST(UtilsNearest, TiesGoToTheLowerSegment) {
    const std::vector<Vector3> v{{-10, 0, 0}, {0, 0, 10}, {10, 0, 0}};
    const Vector3 p{0, 0, 0};
    EXPECT_TRUE(Exactly(Utils::ClosestPointInPath(v, p), {-5, 0, 5}));
    EXPECT_TRUE(Exactly(Utils::PathHeadingInPoint(v, p), {10, 0, 10}));
    EXPECT_TRUE(Near(Utils::PathDirectionInPoint(v, p), Vector3(1, 0, 1).normalized()));
    int segment = -1;
    float t = -1;
    EXPECT_TRUE(Exactly(Utils::ClosestPointOnPath(v, p, segment, t), {-5, 0, 5}));
    EXPECT_EQ(segment, 0);
    EXPECT_FLOAT_EQ(t, 0.5f);

    // A later segment that is strictly nearer still wins.
    EXPECT_TRUE(Exactly(Utils::ClosestPointInPath(v, {0.5f, 0, 0}), {5.25f, 0, 4.75f}));
    EXPECT_TRUE(Exactly(Utils::ClosestPointOnPath(v, {0.5f, 0, 0}, segment, t), {5.25f, 0, 4.75f}));
    EXPECT_EQ(segment, 1);
    EXPECT_FLOAT_EQ(t, 0.525f);
}

// Squared distances 1 + 2^-23 and 1 have the same float square root, 1. Compared as distances the
// first segment wins; compared as squares (ClosestPointOnPath does so) the later one does. With
// filler points the two segments lie in different blocks of the scan.
TEST(UtilsNearest, EqualDistancesOfDifferentSquaresStillGoToTheLowerSegment) {
    const float e = 3.4e-4f;  // 1 + e² rounds to 1 + 2^-23
    ASSERT_EQ(1.0f + e * e, 1.0f + 0x1p-23f);
    ASSERT_EQ(std::sqrt(1.0f + e * e), 1.0f);
    for (int filler : {0, 300, 1000}) {
        std::vector<Vector3> path{{5, 0, e}, {1, 0, e}, {1, 0, 5}};
        for (int i = 1; i <= filler; ++i) path.push_back({1.0f - 2.0f * i / (filler + 1), 0, 5});
        path.push_back({-1, 0, 5});
        path.push_back({-1, 0, 0});
        const Vector3 origin{0, 0, 0};
        EXPECT_TRUE(Exactly(Utils::ClosestPointInPath(path, origin), {1, 0, e})) << filler;
        EXPECT_TRUE(Exactly(Utils::PathHeadingInPoint(path, origin), {-4, 0, 0})) << filler;
        int segment = -1;
        float t = -1;
        EXPECT_TRUE(Exactly(Utils::ClosestPointOnPath(path, origin, segment, t), {-1, 0, 0})) << filler;
        EXPECT_EQ(segment, static_cast<int>(path.size()) - 2);
        EXPECT_EQ(t, 1.0f);
    }
}

// Many segments, nearest somewhere in the middle of a later block of the scan.
TEST(UtilsNearest, LongPathsFindTheNearestAnywhere) {
    std::vector<Vector3> path;
    for (int i = 0; i < 2000; ++i) path.push_back({0.5f * i, 0, 10.0f * std::sin(0.01f * i)});
    for (int target : {0, 1, 255, 256, 257, 1000, 1998}) {
        const Vector3 mid = (path[target] + path[target + 1]) * 0.5f;
        const Vector3 query{mid.x, 3.0f, mid.z};
        Vector3 expected;
        float bestDistance = INFINITY;
        for (std::size_t i = 0; i + 1 < path.size(); ++i) {
            const Vector3 c = Utils::ClosestPointOnLineSegment(path[i], path[i + 1], query);
            const float d = Vector3::Distance(query, c);
            if (d < bestDistance) {
                bestDistance = d;
                expected = c;
            }
        }
        EXPECT_TRUE(Exactly(Utils::ClosestPointInPath(path, query), expected)) << target;
    }
}

TEST(UtilsNearest, HeadingKeepsTheSegmentLength) {
    const std::vector<Vector3> path{{0, 0, 0}, {0, 0, 30}, {40, 0, 30}};
    EXPECT_TRUE(Exactly(Utils::PathHeadingInPoint(path, {20, 0, 35}), {40, 0, 0}));
    EXPECT_TRUE(Exactly(Utils::PathDirectionInPoint(path, {20, 0, 35}), {1, 0, 0}));
    // Heights count in the distance: the point is nearer to the raised second segment.
    const std::vector<Vector3> raised{{0, 0, 0}, {0, 0, 10}, {0, 5, 10}};
    EXPECT_TRUE(Exactly(Utils::PathHeadingInPoint(raised, {0, 4, 9}), {0, 5, 0}));
}

TEST(UtilsNearest, SideOfAPathRunningNorth) {
    const std::vector<Vector3> north{{0, 0, 0}, {0, 0, 100}};
    struct Case {
        Vector3 point;
        int side;
    };
    const Case cases[] = {{{1, 0, 50}, 1}, {{-1, 0, 50}, -1}, {{0, 0, 50}, 1}, {{3, 0, 120}, 1}, {{-3, 0, -20}, -1}};
    for (const Case& c : cases) EXPECT_EQ(Utils::DeduceSideOfPath(north, c.point), c.side) << c.point;
    const std::vector<Vector3> south{{0, 0, 100}, {0, 0, 0}};
    EXPECT_EQ(Utils::DeduceSideOfPath(south, {1, 0, 50}), -1);
}

TEST(UtilsNearest, FindClosestPathTakesTheFirstOfTheNearest) {
    float distance = 0;
    EXPECT_EQ(Utils::FindClosestPath({0, 0, 0}, {}, distance), nullptr);
    EXPECT_EQ(distance, std::numeric_limits<float>::infinity());

    const std::vector<std::vector<Vector3>> paths{
        {{5, 0, 0}, {5, 0, 10}},
        {{-5, 0, 0}, {-5, 0, 10}},   // as near as the first
        {{2, 0, 0}, {2, 0, 10}},
        {{0, 0, 3}},                 // one point: measured from the origin, distance 0 for any query
    };
    const std::vector<std::vector<Vector3>> firstTwo(paths.begin(), paths.begin() + 2);
    EXPECT_EQ(Utils::FindClosestPath({0, 0, 5}, firstTwo, distance), &firstTwo[0]);
    EXPECT_FLOAT_EQ(distance, 5.0f);
    const std::vector<std::vector<Vector3>> firstThree(paths.begin(), paths.begin() + 3);
    EXPECT_EQ(Utils::FindClosestPath({0, 0, 5}, firstThree, distance), &firstThree[2]);
    EXPECT_FLOAT_EQ(distance, 2.0f);
    EXPECT_EQ(Utils::FindClosestPath({0, 0, 0}, paths, distance), &paths[3]);
    EXPECT_EQ(distance, 0.0f);
}

}  // namespace
}  // namespace tarvisk
