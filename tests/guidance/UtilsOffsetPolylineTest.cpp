#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "guidance/GeometryExpect.h"
#include "guidance/Utils.h"

namespace tarvisk {
namespace {

using engine::Vector3;
using testing::Exactly;

using Paths = std::vector<std::vector<Vector3>>;

const std::vector<Vector3> kStraight{{0, 0, 0}, {0, 0, 100}};
const std::vector<Vector3> kL{{0, 0, 0}, {0, 0, 50}, {50, 0, 50}};

bool Contains(const std::vector<Vector3>& path, Vector3 point) {
    for (Vector3 p : path) {
        if (p.ExactlyEquals(point)) return true;
    }
    return false;
}

float DistanceToLine(const std::vector<Vector3>& line, Vector3 p) {
    return Vector3::Distance(Utils::ClosestPointInPath(line, p), p);
}

TEST(UtilsOffsetPolyline, StraightLineGivesRightThenLeft) {
    Paths paths;
    Utils::GetOffsetPolyline(paths, kStraight, 3);
    ASSERT_EQ(paths.size(), 2u);
    const std::vector<Vector3>& right = paths[0];
    const std::vector<Vector3>& left = paths[1];
    ASSERT_GE(right.size(), 2u);
    ASSERT_GE(left.size(), 2u);
    EXPECT_TRUE(Exactly(right.front(), {3, 0, -3}));
    EXPECT_TRUE(Exactly(right.back(), {3, 0, 103}));
    EXPECT_TRUE(Exactly(left.front(), {-3, 0, 103}));
    EXPECT_TRUE(Exactly(left.back(), {-3, 0, -3}));
    for (Vector3 p : right) EXPECT_EQ(p.x, 3.0f) << p;
    for (Vector3 p : left) EXPECT_EQ(p.x, -3.0f) << p;
    for (const auto& path : paths) {
        for (Vector3 p : path) EXPECT_EQ(p.y, 0.0f);
    }
}

TEST(UtilsOffsetPolyline, WorksOnTheCentimetreGrid) {
    // 0.129 m becomes 12 cm on the grid; the lines come back at whole centimetres.
    const std::vector<Vector3> line{{0.129f, 0, 0}, {0.129f, 0, 100}};
    Paths paths;
    Utils::GetOffsetPolyline(paths, line, 3);
    ASSERT_EQ(paths.size(), 2u);
    for (Vector3 p : paths[0]) EXPECT_EQ(p.x, 3.12f);
    for (Vector3 p : paths[1]) EXPECT_EQ(p.x, -2.88f);
}

TEST(UtilsOffsetPolyline, NothingForNonPositiveOffsetsOrShortLines) {
    const float offsets[] = {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(),
                             std::numeric_limits<float>::infinity()};
    for (float offset : offsets) {
        Paths paths;
        Utils::GetOffsetPolyline(paths, kStraight, offset);
        EXPECT_TRUE(paths.empty()) << offset;
    }
    Paths paths;
    Utils::GetOffsetPolyline(paths, std::vector<Vector3>{{1, 0, 1}}, 3);
    Utils::GetOffsetPolyline(paths, {}, 3);
    EXPECT_TRUE(paths.empty());
}

TEST(UtilsOffsetPolyline, ResultsAreAppended) {
    Paths paths;
    Utils::GetOffsetPolyline(paths, kStraight, 3);
    Utils::GetOffsetPolyline(paths, kStraight, 3);
    ASSERT_EQ(paths.size(), 4u);
    EXPECT_EQ(paths[2], paths[0]);
    EXPECT_EQ(paths[3], paths[1]);
}

TEST(UtilsOffsetPolyline, LCornerIsMiteredOutsideAndSharpInside) {
    Paths paths;
    Utils::GetOffsetPolyline(paths, kL, 5);
    ASSERT_EQ(paths.size(), 2u);
    const std::vector<Vector3>& right = paths[0];
    const std::vector<Vector3>& left = paths[1];
    EXPECT_TRUE(Contains(right, {5, 0, 45}));
    EXPECT_TRUE(Contains(left, {-5, 0, 55}));
    EXPECT_TRUE(Exactly(right.front(), {5, 0, -5}));
    EXPECT_TRUE(Exactly(right.back(), {55, 0, 45}));
    EXPECT_TRUE(Exactly(left.front(), {55, 0, 55}));
    EXPECT_TRUE(Exactly(left.back(), {-5, 0, -5}));
    // Inner side: the corner point and the two ends, nothing else.
    EXPECT_EQ(right.size(), 3u);
}

TEST(UtilsOffsetPolyline, HeightsAreThoseOfTheFirstPoint) {
    const std::vector<Vector3> climbing{{0, 1.5f, 0}, {0, 4, 50}, {30, 9, 80}};
    Paths paths;
    Utils::GetOffsetPolyline(paths, climbing, 2);
    ASSERT_EQ(paths.size(), 2u);
    for (const auto& path : paths) {
        ASSERT_FALSE(path.empty());
        for (Vector3 p : path) EXPECT_EQ(p.y, 1.5f);
    }
}

TEST(UtilsOffsetPolyline, CurvedLinesStayAtTheOffset) {
    std::vector<Vector3> arc;
    for (int i = 0; i <= 90; ++i) {
        const double a = i * Utils::DegToRad;
        arc.push_back({static_cast<float>(40 * std::cos(a)), 0, static_cast<float>(40 * std::sin(a))});
    }
    Paths paths;
    Utils::GetOffsetPolyline(paths, arc, 4);
    ASSERT_EQ(paths.size(), 2u);
    std::vector<Vector3> flat(arc.begin(), arc.end());
    for (const auto& path : paths) {
        ASSERT_GE(path.size(), 10u);
        // The cap corners are o·√2 away; every vertex in between lies at the offset, within the grid's cm.
        for (std::size_t i = 1; i + 1 < path.size(); ++i) {
            EXPECT_NEAR(DistanceToLine(flat, path[i]), 4.0f, 0.03f) << path[i];
        }
    }
    // Right of the arc's direction of travel (counter-clockwise about the origin) is outside it.
    EXPECT_NEAR(paths[0][paths[0].size() / 2].magnitude(), 44.0f, 0.03f);
    EXPECT_NEAR(paths[1][paths[1].size() / 2].magnitude(), 36.0f, 0.03f);
}

TEST(UtilsOffsetPolyline, ALineCrossingItselfLeavesAClosedHole) {
    // Round a square and out across the first side: the band encloses the square's inside.
    const std::vector<Vector3> loop{{0, 0, 0}, {0, 0, 50}, {50, 0, 50}, {50, 0, 10}, {-20, 0, 10}};
    Paths paths;
    Utils::GetOffsetPolyline(paths, loop, 3);
    ASSERT_EQ(paths.size(), 3u);
    // The outer outline's two pieces, from the cap corners Q1 to Q2 and Q4 to Q3.
    EXPECT_TRUE(Exactly(paths[0].front(), {3, 0, -3}));
    EXPECT_TRUE(Exactly(paths[0].back(), {-23, 0, 13}));
    EXPECT_TRUE(Exactly(paths[1].front(), {-23, 0, 7}));
    EXPECT_TRUE(Exactly(paths[1].back(), {-3, 0, -3}));
    const std::vector<Vector3> hole{{3, 0, 13}, {3, 0, 47}, {47, 0, 47}, {47, 0, 13}, {3, 0, 13}};
    EXPECT_EQ(paths[2], hole);
}

TEST(UtilsOffsetPolyline, EndsCloserThanTwiceTheOffsetMergeTheCapsAndDropBothSides) {
    // The caps at the two ends overlap, so no cap corner is a vertex of its own: only the hole is left.
    const std::vector<Vector3> loop{{0, 0, 0}, {0, 0, 50}, {50, 0, 50}, {50, 0, 0}, {4, 0, 0}};
    Paths paths;
    Utils::GetOffsetPolyline(paths, loop, 3);
    ASSERT_EQ(paths.size(), 1u);
    const std::vector<Vector3> hole{{3, 0, 3}, {3, 0, 47}, {47, 0, 47}, {47, 0, 3}, {3, 0, 3}};
    EXPECT_EQ(paths[0], hole);
}

TEST(UtilsOffsetPolyline, NarrowUTurnKeepsEveryPieceAwayFromTheLine) {
    const std::vector<Vector3> uTurn{{0, 0, 0}, {0, 0, 60}, {4, 0, 60}, {4, 0, 0}};
    Paths paths;
    Utils::GetOffsetPolyline(paths, uTurn, 5);
    ASSERT_FALSE(paths.empty());
    for (const auto& path : paths) {
        for (Vector3 p : path) EXPECT_GE(DistanceToLine(uTurn, p), 4.98f) << p;
    }
}

}  // namespace
}  // namespace tarvisk
