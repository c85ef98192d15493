#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <vector>

#include "guidance/GeometryExpect.h"
#include "guidance/Utils.h"

namespace tarvisk {
namespace {

using engine::Vector2;
using engine::Vector3;
using testing::Exactly;
using testing::Near;

const std::vector<Vector3> kSquareCcw{{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};
const std::vector<Vector3> kSquareCw{{0, 0, 0}, {0, 0, 10}, {10, 0, 10}, {10, 0, 0}};

TEST(UtilsArea, ConvexPolygonAreaIgnoresOrientationAndHeight) {
    EXPECT_FLOAT_EQ(Utils::GetAreaOfConvexPolygon(kSquareCcw), 100.0f);
    EXPECT_FLOAT_EQ(Utils::GetAreaOfConvexPolygon(kSquareCw), 100.0f);
    const std::array<Vector3, 3> raisedTriangle{{{0, 5, 0}, {4, -2, 0}, {0, 9, 3}}};
    EXPECT_FLOAT_EQ(Utils::GetAreaOfConvexPolygon(raisedTriangle), 6.0f);
    EXPECT_EQ(Utils::GetAreaOfConvexPolygon({}), 0.0f);
}

TEST(UtilsArea, PolygonAreaIsSignedAndOnTheCentimetreGrid) {
    EXPECT_DOUBLE_EQ(Utils::GetPolygonArea(kSquareCcw), 100.0);
    EXPECT_DOUBLE_EQ(Utils::GetPolygonArea(kSquareCw), -100.0);
    // 1.239 m becomes 123 cm, and -1.239 m becomes -123 cm: truncation towards zero on both sides.
    const std::vector<Vector3> positive{{0, 0, 0}, {1.239f, 0, 0}, {1.239f, 0, 1.239f}, {0, 0, 1.239f}};
    const std::vector<Vector3> negative{{-1.239f, 0, -1.239f}, {0, 0, -1.239f}, {0, 0, 0}, {-1.239f, 0, 0}};
    EXPECT_DOUBLE_EQ(Utils::GetPolygonArea(positive), 1.5129);
    EXPECT_DOUBLE_EQ(Utils::GetPolygonArea(negative), 1.5129);
    EXPECT_EQ(Utils::GetPolygonArea({}), 0.0);
}

TEST(UtilsArea, GridConversionTruncatesAndComesBackInCentimetres) {
    ClipperLib::IntPoint p = Utils::ToGrid({12.3456f, 7.0f, -0.019f});
    EXPECT_EQ(p.X, 1234);
    EXPECT_EQ(p.Y, -1);
    EXPECT_TRUE(Exactly(Utils::FromGrid(p, 7.0f), {12.34f, 7.0f, -0.01f}));
}

TEST(UtilsArea, BiggestAreaPolygonPicksTheLargestPositive) {
    const ClipperLib::Path small{{0, 0}, {10, 0}, {10, 10}};
    const ClipperLib::Path big{{0, 0}, {100, 0}, {100, 100}};
    const ClipperLib::Path hole{{0, 0}, {0, 1000}, {1000, 1000}};
    ClipperLib::Path result;
    EXPECT_DOUBLE_EQ(Utils::GetBiggestAreaPolygon(result, {small, hole, big}), 5000.0);
    EXPECT_EQ(result, big);

    ClipperLib::Path untouched{{1, 2}};
    EXPECT_EQ(Utils::GetBiggestAreaPolygon(untouched, {hole}), 0.0);
    EXPECT_EQ(untouched, (ClipperLib::Path{{1, 2}}));
}

// The square joins cut each corner of the 2 cm band with an edge of one unit in x and z (√2 units
// long); the clean at 1.415 units then drops one vertex of each cut, so the grown square comes out
// with skewed corners, 1 to 2 cm outside the ring. Either orientation gives the same outline.
TEST(UtilsArea, OutlinePathGrowsTheRingByAboutTwoCentimetres) {
    for (const std::vector<Vector3>* ring : {&kSquareCcw, &kSquareCw}) {
        std::vector<Vector3> raised = *ring;
        for (Vector3& p : raised) p.y = 0.5f;
        raised[2].y = 3.0f;
        std::vector<Vector3> path{{-1, -1, -1}};
        EXPECT_FLOAT_EQ(Utils::GetAreaOutlinePath(path, raised), 100.6009f);
        const std::vector<Vector3> expected{
            {-1, -1, -1}, {10.01f, 0.5f, -0.02f}, {10.01f, 0.5f, 10.02f}, {-0.02f, 0.5f, 10.01f}, {-0.01f, 0.5f, -0.02f}};
        ASSERT_EQ(path.size(), expected.size());
        for (std::size_t i = 0; i < path.size(); ++i) EXPECT_TRUE(Exactly(path[i], expected[i])) << i;
    }
    EXPECT_EQ(Utils::GetAreaOutlinePath(kSquareCcw), Utils::GetAreaOutlinePath(kSquareCw));
}

TEST(UtilsArea, OutlinePathWithoutAreaAppendsTheGridCopy) {
    std::vector<Vector3> path;
    const std::vector<Vector3> line{{0.555f, 2, 0}, {10, 4, 10.129f}};
    EXPECT_EQ(Utils::GetAreaOutlinePath(path, line), 0.0f);
    ASSERT_EQ(path.size(), 2u);
    EXPECT_TRUE(Exactly(path[0], {0.55f, 2, 0}));
    EXPECT_TRUE(Exactly(path[1], {10, 2, 10.12f}));

    path.clear();
    EXPECT_EQ(Utils::GetAreaOutlinePath(path, {}), 0.0f);
    EXPECT_TRUE(path.empty());
}

TEST(UtilsArea, CentroidOfPolygons) {
    const std::vector<Vector2> square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    EXPECT_TRUE(Utils::GetCentroid(square) == Vector2(0.5f, 0.5f));
    const std::vector<Vector2> squareCw{{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    EXPECT_TRUE(Utils::GetCentroid(squareCw) == Vector2(0.5f, 0.5f));
    // The area centroid, not the vertex mean (which would be (1.5, 0.75)).
    const std::vector<Vector2> l{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
    EXPECT_TRUE(Utils::GetCentroid(l) == Vector2(5.0f / 6.0f, 5.0f / 6.0f));

    const std::vector<Vector2> collinear{{3, 3}, {4, 4}, {5, 5}};
    EXPECT_TRUE(Utils::GetCentroid(collinear).ExactlyEquals({3, 3}));
    EXPECT_THROW(Utils::GetCentroid({}), std::out_of_range);
}

TEST(UtilsArea, CenterPointTakesTheFirstHeight) {
    EXPECT_TRUE(Exactly(Utils::GetCenterPoint({}), {0, 0, 0}));
    std::vector<Vector3> square = kSquareCcw;
    square[0].y = 3;
    square[1].y = 7;
    EXPECT_TRUE(Near(Utils::GetCenterPoint(square), {5, 3, 5}));
}

TEST(UtilsArea, PerimeterClosesTheOutline) {
    const std::vector<Vector3> unit{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
    EXPECT_FLOAT_EQ(Utils::CalculatePerimeter(unit), 4.0f);
    const std::vector<Vector3> two{{0, 0, 0}, {3, 0, 4}};
    EXPECT_FLOAT_EQ(Utils::CalculatePerimeter(two), 10.0f);
    const std::vector<Vector3> climbing{{0, 0, 0}, {0, 3, 4}};
    EXPECT_FLOAT_EQ(Utils::CalculatePerimeter(climbing), 10.0f);
    EXPECT_EQ(Utils::CalculatePerimeter(std::vector<Vector3>{{5, 5, 5}}), 0.0f);
}

}  // namespace
}  // namespace tarvisk
