#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "coverage/Triangle.h"

namespace tarvisk {
namespace {

using engine::Vector3;

// Up component of the face normal; positive when the corners run clockwise seen from above.
float FacingUp(const std::array<Vector3, 3>& p) { return Vector3::Cross(p[1] - p[0], p[2] - p[0]).y; }

void ExpectOrder(std::span<const Vector3> actual, const std::vector<Vector3>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_TRUE(actual[i].ExactlyEquals(expected[i])) << "position " << i;
    }
}

TEST(TriangleTest, SortsByAngleFromNorthTowardsEast) {
    const Vector3 a(0, 0, 0), b(0, 0, 2), c(1, 0, 1);
    std::vector<Vector3> points{a, b, c};
    std::sort(points.begin(), points.end(), Triangle::ClockwiseComparer({0, 0, 1}));
    ExpectOrder(points, {b, c, a});

    // Three points are sorted about the midpoint of the first two, here the same (0, 0, 1).
    std::array<Vector3, 3> inPlace{a, b, c};
    const std::span<Vector3> result = Triangle::SortClockwise(inPlace);
    EXPECT_EQ(result.data(), inPlace.data());
    ExpectOrder(inPlace, {b, c, a});
    ExpectOrder(Triangle::SortClockwise(a, b, c), {b, c, a});
}

TEST(TriangleTest, ComparerBreaksTiesByDistance) {
    struct Case {
        std::string name;
        Vector3 first, second;
        int sign;
    };
    const std::vector<Case> cases = {
        {"smaller angle first", {0, 0, 1}, {1, 0, 0}, -1},
        {"angles start just past south", {-1, 0, 0}, {0, 0, -1}, -1},
        {"same direction, nearer first", {0, 0, 1}, {0, 0, 2}, -1},
        {"same direction, farther last", {3, 0, 3}, {1, 0, 1}, 1},
        {"equal points", {2, 1, -4}, {2, 1, -4}, 0},
    };
    const Triangle::ClockwiseComparer comparer;
    for (const Case& c : cases) {
        const int result = comparer.Compare(c.first, c.second);
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.name;
        EXPECT_EQ(comparer(c.first, c.second), c.sign < 0) << c.name;
    }

    Triangle::ClockwiseComparer moved;
    moved.SetOrigin({5, 0, 5});
    EXPECT_TRUE(moved.GetOrigin().ExactlyEquals({5, 0, 5}));
    EXPECT_LT(moved.Compare({5, 0, 6}, {6, 0, 5}), 0);
}

// Whatever order the corners come in, sorting makes the triangle face up.
TEST(TriangleTest, EveryCornerOrderEndsUpFacingUp) {
    const std::vector<std::array<Vector3, 3>> triangles = {
        {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 0, 1)},
        {Vector3(10, 0.05f, 10), Vector3(10.5f, 0.05f, 13), Vector3(7, 0.05f, 11)},
        {Vector3(-250.25f, 1, 300.5f), Vector3(-251, 2, 299), Vector3(-249, 0, 299.75f)},
        // Thin strip triangle of the kind coverage produces.
        {Vector3(0, 0, 0), Vector3(6, 0, 0.1f), Vector3(0, 0, 0.1f)},
    };
    for (const auto& corners : triangles) {
        std::array<Vector3, 3> permutation = corners;
        std::sort(permutation.begin(), permutation.end(),
                  [](Vector3 a, Vector3 b) { return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z); });
        do {
            const std::array<Vector3, 3> cw = Triangle::SortClockwise(permutation[0], permutation[1], permutation[2]);
            EXPECT_GT(FacingUp(cw), 0.0f);
            const std::array<Vector3, 3> ccw =
                Triangle::SortCounterClockwise(permutation[0], permutation[1], permutation[2]);
            EXPECT_LT(FacingUp(ccw), 0.0f);
            ExpectOrder(ccw, {cw[2], cw[1], cw[0]});
        } while (std::next_permutation(permutation.begin(), permutation.end(), [](Vector3 a, Vector3 b) {
            return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z);
        }));
    }
}

TEST(TriangleTest, OriginIsTheMidpointOfTheFirstTwoOfExactlyThree) {
    const Vector3 p1(2, 4, 6), p2(4, 0, -2), p3(100, 100, 100);
    EXPECT_TRUE(Triangle::CalculateOrigin(p1, p2, p3).ExactlyEquals({3, 2, 2}));
    const std::vector<Vector3> three{p1, p2, p3};
    EXPECT_TRUE(Triangle::CalculateOrigin(three).ExactlyEquals({3, 2, 2}));
    for (std::size_t count : {0u, 1u, 2u, 4u}) {
        const std::vector<Vector3> points(count, p1);
        EXPECT_TRUE(Triangle::CalculateOrigin(points).ExactlyEquals(Vector3::zero())) << count;
    }
    // Other counts sort about (0, 0, 0), from west round to south.
    std::vector<Vector3> four{{0, 0, -1}, {1, 0, 0}, {0, 0, 1}, {-1, 0, 0}};
    Triangle::SortClockwise(four);
    ExpectOrder(four, {{-1, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 0, -1}});
}

TEST(TriangleTest, InstanceKeepsSortedCornersOriginRadiusAndArea) {
    const Vector3 p1(0, 0, 0), p2(4, 0, 0), p3(0, 3, 3);
    const Triangle triangle(p1, p2, p3);
    EXPECT_TRUE(triangle.origin.ExactlyEquals({2, 0, 0}));
    EXPECT_FLOAT_EQ(triangle.radius, 2.0f);
    ExpectOrder(triangle.GetCwPoints(), {p1, p3, p2});
    ExpectOrder(triangle.GetCCwPoints(), {p2, p3, p1});
    // Horizontal area: heights do not count.
    EXPECT_FLOAT_EQ(triangle.GetArea(), 6.0f);
}

}  // namespace
}  // namespace tarvisk
