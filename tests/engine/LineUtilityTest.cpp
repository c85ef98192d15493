#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/math/LineUtility.h"

namespace tarvisk::engine {
namespace {

using Points = std::vector<Vector3>;

void ExpectSame(const Points& actual, const Points& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(actual[i].ExactlyEquals(expected[i]))
            << "point " << i << ": " << actual[i].x << ", " << actual[i].y << ", " << actual[i].z;
}

TEST(LineUtility, KeepsOnlyThePointsNeededWithinTolerance) {
    struct Case {
        std::string name;
        Points points;
        float tolerance;
        Points expected;
    };
    const Vector3 a{0, 0, 0}, b{0, 0, 10};
    const std::vector<Case> cases = {
        {"empty", {}, 0.01f, {}},
        {"one point", {a}, 0.01f, {a}},
        {"two equal points", {a, a}, 0.01f, {a, a}},
        {"collinear interior points go", {a, {0, 0, 2}, {0, 0, 5}, {0, 0, 7}, b}, 0.01f, {a, b}},
        {"a bump beyond the tolerance stays", {a, {0.02f, 0, 5}, b}, 0.01f, {a, {0.02f, 0, 5}, b}},
        {"a bump within the tolerance goes", {a, {0.005f, 0, 5}, b}, 0.01f, {a, b}},
        {"height counts as distance", {a, {0, 0.5f, 5}, b}, 0.1f, {a, {0, 0.5f, 5}, b}},
        // Past the end of the chord: the line turns back, which a distance to the infinite line misses.
        {"a turning point past the end stays", {a, {0, 0, 15}, b}, 0.01f, {a, {0, 0, 15}, b}},
        {"a closed line keeps its far side",
         {a, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}, a},
         0.01f,
         {a, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}, a}},
        {"only the farthest of a gentle curve stays",
         {a, {0.5f, 0, 2.5f}, {1, 0, 5}, {0.5f, 0, 7.5f}, b},
         0.6f,
         {a, {1, 0, 5}, b}},
        {"zero tolerance drops points exactly on the line", {a, {0, 0, 5}, b}, 0.0f, {a, b}},
        {"zero tolerance keeps a millimetre", {a, {0.001f, 0, 5}, b}, 0.0f, {a, {0.001f, 0, 5}, b}},
        {"negative tolerance acts as zero", {a, {0, 0, 5}, b}, -1.0f, {a, b}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Points out{{9, 9, 9}};
        LineUtility::Simplify(c.points, c.tolerance, out);
        ExpectSame(out, c.expected);
    }
}

TEST(LineUtility, RefinesEverySideOfAKeptPoint) {
    // A zigzag: every corner is far from every chord, so all of them stay, in order.
    Points zigzag;
    for (int i = 0; i <= 20; ++i) zigzag.push_back({(i % 2) * 1.0f, 0, i * 1.0f});
    Points out;
    LineUtility::Simplify(zigzag, 0.01f, out);
    ExpectSame(out, zigzag);

    // Thousands of points along a straight line with one kink near each end.
    Points line;
    for (int i = 0; i <= 5000; ++i) line.push_back({0, 0, i * 0.5f});
    line[10].x = 1.0f;
    line[4990].x = -1.0f;
    LineUtility::Simplify(line, 0.01f, out);
    ExpectSame(out, {line[0], line[9], line[10], line[11], line[4989], line[4990], line[4991], line[5000]});
}

TEST(LineUtility, MayWriteOverItsInput) {
    Points line{{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {3, 0, 2}};
    LineUtility::Simplify(line, 0.01f, line);
    ExpectSame(line, {{0, 0, 0}, {0, 0, 2}, {3, 0, 2}});
}

}  // namespace
}  // namespace tarvisk::engine
