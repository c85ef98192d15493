#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/math/Mathf.h"
#include "turns/DubinsMath.h"

namespace tarvisk::DubinsPaths {
namespace {

using engine::Mathf;
using engine::Vector3;

void ExpectNear(Vector3 actual, Vector3 expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(DubinsMathTest, CircleCentresLieBesideTheHeading) {
    struct Case {
        std::string name;
        Vector3 pos;
        float heading;
        Vector3 right, left;
    };
    const std::vector<Case> cases = {
        {"north", {0, 0, 0}, 0.0f, {11, 0, 0}, {-11, 0, 0}},
        {"east", {0, 0, 0}, Mathf::PI * 0.5f, {0, 0, -11}, {0, 0, 11}},
        {"south, height dropped", {5, 3, 7}, Mathf::PI, {-6, 0, 7}, {16, 0, 7}},
    };
    DubinsMath math;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectNear(math.GetRightCircleCenterPos(c.pos, c.heading), c.right, 1e-5f);
        ExpectNear(math.GetLeftCircleCenterPos(c.pos, c.heading), c.left, 1e-5f);
    }
}

TEST(DubinsMathTest, ArcsRunCounterClockwiseOnLeftAndClockwiseOnRightCircles) {
    struct Case {
        std::string name;
        Vector3 from, to;
        float left, right;
    };
    const float r = 2.0f;
    const std::vector<Case> cases = {
        {"quarter counter-clockwise", {2, 0, 0}, {0, 0, 2}, r * Mathf::PI / 2, r * 3 * Mathf::PI / 2},
        {"quarter clockwise", {0, 0, 2}, {2, 0, 0}, r * 3 * Mathf::PI / 2, r * Mathf::PI / 2},
        {"half", {2, 0, 0}, {-2, 0, 0}, r * Mathf::PI, r * Mathf::PI},
        {"same point", {0, 0, -2}, {0, 0, -2}, 0.0f, 0.0f},
        {"same point at the angle's wrap", {-2, 0, 0}, {-2, 0, 0}, 0.0f, 0.0f},
        // Rounding noise on either side of zero is no arc, not a full circle.
        {"a hair clockwise", {2, 0, 1e-4f}, {2, 0, 0}, 0.0f, 0.0f},
        {"a hair counter-clockwise", {2, 0, 0}, {2, 0, 1e-4f}, 0.0f, 0.0f},
        {"heights do not matter", {2, 5, 0}, {2, 0, 0}, 0.0f, 0.0f},
    };
    DubinsMath math;
    math.turningRadius = r;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(math.GetArcLength({0, 0, 0}, c.from, c.to, true), c.left, 1e-4f);
        EXPECT_NEAR(math.GetArcLength({0, 0, 0}, c.from, c.to, false), c.right, 1e-4f);
    }
}

TEST(DubinsMathTest, TangentsTouchBothCircles) {
    DubinsMath math;
    const float r = math.turningRadius;
    const Vector3 start(0, 0, 0);
    const Vector3 goal(30, 0, 10);
    Vector3 t1, t2, middle;

    for (bool isBottom : {false, true}) {
        SCOPED_TRACE(isBottom);
        math.LSLorRSR(start, goal, isBottom, t1, t2);
        EXPECT_NEAR(Vector3::Distance(t1, start), r, 1e-4f);
        EXPECT_NEAR(Vector3::Distance(t2, goal), r, 1e-4f);
        EXPECT_NEAR(Vector3::Dot(t2 - t1, t1 - start), 0.0f, 1e-3f);

        math.RSLorLSR(start, goal, isBottom, t1, t2);
        EXPECT_NEAR(Vector3::Distance(t1, start), r, 1e-4f);
        EXPECT_NEAR(Vector3::Distance(t2, goal), r, 1e-4f);
        EXPECT_NEAR(Vector3::Dot(t2 - t1, t1 - start), 0.0f, 1e-3f);
        EXPECT_NEAR(Vector3::Dot(t2 - t1, t2 - goal), 0.0f, 1e-3f);
    }
    for (bool isLRL : {false, true}) {
        SCOPED_TRACE(isLRL);
        math.GetRLRorLRLTangents(start, goal, isLRL, t1, t2, middle);
        EXPECT_NEAR(Vector3::Distance(middle, start), 2 * r, 1e-4f);
        EXPECT_NEAR(Vector3::Distance(middle, goal), 2 * r, 1e-4f);
        ExpectNear(t1, (start + middle) / 2.0f, 1e-4f);
        ExpectNear(t2, (goal + middle) / 2.0f, 1e-4f);
    }
}

TEST(DubinsMathTest, TangentsThatDoNotExistAreRejected) {
    DubinsMath math;
    const float r = math.turningRadius;
    Vector3 t1, t2, middle;
    EXPECT_THROW(math.RSLorLSR({0, 0, 0}, {2 * r - 0.01f, 0, 0}, false, t1, t2), std::out_of_range);
    EXPECT_NO_THROW(math.RSLorLSR({0, 0, 0}, {2 * r, 0, 0}, false, t1, t2));
    EXPECT_THROW(math.GetRLRorLRLTangents({0, 0, 0}, {4 * r + 0.01f, 0, 0}, true, t1, t2, middle),
                 std::out_of_range);
    EXPECT_NO_THROW(math.GetRLRorLRLTangents({0, 0, 0}, {4 * r, 0, 0}, true, t1, t2, middle));
}

TEST(DubinsMathTest, DeadReckoningStepsAndTurns) {
    struct Case {
        std::string name;
        bool isTurning, isTurningRight;
        float headingChange;
        float xSign;
    };
    const int steps = 50;
    const float r = 10.0f;
    const std::vector<Case> cases = {
        {"straight", false, true, 0.0f, 0.0f},
        {"right turn", true, true, steps * 0.1f / r, 1.0f},
        {"left turn", true, false, -steps * 0.1f / r, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DubinsMath math;
        math.turningRadius = r;
        Vector3 pos(1, 2, 3);
        float theta = 0.0f;
        std::vector<Vector3> path{pos};
        math.AddCoordinatesToPath(pos, theta, path, steps, c.isTurning, c.isTurningRight);
        ASSERT_EQ(path.size(), static_cast<std::size_t>(steps + 1));
        EXPECT_TRUE(path.back().ExactlyEquals(pos));
        EXPECT_NEAR(theta, c.headingChange, 1e-5f);
        EXPECT_EQ(pos.y, 2.0f);
        EXPECT_GT(pos.z - 3.0f, 4.5f);
        if (c.xSign == 0.0f) {
            EXPECT_EQ(pos.x, 1.0f);
        } else {
            EXPECT_GT((pos.x - 1.0f) * c.xSign, 1.0f);
        }
    }
}

}  // namespace
}  // namespace tarvisk::DubinsPaths
