#include <gtest/gtest.h>

#include "engine/math/Matrix4x4.h"
#include "engine/math/Plane.h"

namespace tarvisk::engine {
namespace {

void ExpectNear(Vector3 a, Vector3 b, float tol = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(MathConventions, HeadingRotationTurnsNorthTowardsEast) {
    const float L = 2.5f;
    for (float h : {0.0f, 30.0f, 90.0f, 180.0f, 270.0f, -45.0f, 359.0f}) {
        Vector3 v = Quaternion::Euler(0, h, 0) * Vector3(0, 0, L);
        ExpectNear(v, {L * std::sin(h * Mathf::Deg2Rad), 0, L * std::cos(h * Mathf::Deg2Rad)});
        ExpectNear(Quaternion::AngleAxis(h, Vector3::up()) * Vector3(0, 0, L), v);
    }
}

TEST(MathConventions, SignedAngleIsPositiveClockwiseFromAbove) {
    EXPECT_FLOAT_EQ(Vector3::SignedAngle(Vector3::forward(), Vector3::right(), Vector3::up()), 90.0f);
    EXPECT_FLOAT_EQ(Vector3::SignedAngle(Vector3::forward(), Vector3::left(), Vector3::up()), -90.0f);
    EXPECT_NEAR(Vector3::SignedAngle({0, 0, 1}, {1, 0, 1}, Vector3::up()), 45.0f, 1e-4f);
    EXPECT_FLOAT_EQ(Vector3::SignedAngle(Vector3::forward(), Vector3::forward(), Vector3::up()), 0.0f);
}

TEST(MathConventions, EulerQuaternionRoundTrip) {
    const Vector3 cases[] = {{0, 0, 0}, {10, 20, 30}, {0, 90, 0}, {45, 270, 0}, {350, 10, 5},
                             {0, 0, 90}, {80, 200, 300}, {300, 359.5f, 1}};
    for (Vector3 e : cases) {
        Quaternion q = Quaternion::Euler(e);
        Vector3 back = q.eulerAngles();
        EXPECT_TRUE(Quaternion::Euler(back) == q) << e.x << "," << e.y << "," << e.z;
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
    }
    // Pitch beyond ±90 is represented by an equivalent triple; the rotation is what must survive.
    ExpectNear(Quaternion::Euler(10, 20, 30).eulerAngles(), {10, 20, 30}, 1e-3f);
}

TEST(MathConventions, LookRotationFacesTheDirection) {
    ExpectNear(Quaternion::LookRotation({1, 0, 0}) * Vector3::forward(), {1, 0, 0});
    ExpectNear(Quaternion::LookRotation({1, 0, 0}) * Vector3::right(), {0, 0, -1});
    EXPECT_NEAR(Quaternion::LookRotation({1, 0, 0}).eulerAngles().y, 90.0f, 1e-4f);
    ExpectNear(Quaternion::LookRotation({0, -1, 0}) * Vector3::forward(), {0, -1, 0});
}

TEST(MathConventions, MatrixInverseAndTrs) {
    Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(10, 50, 0), {2, 2, 2});
    Vector3 p{0.5f, -1, 4};
    ExpectNear(m.inverse().MultiplyPoint3x4(m.MultiplyPoint3x4(p)), p, 1e-4f);
    ExpectNear(m.MultiplyPoint3x4(Vector3::zero()), {1, 2, 3});
}

TEST(MathConventions, ScalarHelpers) {
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(350, 10), 20);
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(10, 350), -20);
    EXPECT_FLOAT_EQ(Mathf::Repeat(-1, 360), 359);
    EXPECT_FLOAT_EQ(Mathf::Sign(0), 1);
    EXPECT_EQ(Mathf::RoundToInt(2.5f), 2);
    EXPECT_EQ(Mathf::RoundToInt(3.5f), 4);
    // Critically damped: approaches without overshoot and gets there in about the smooth time.
    float v = 0, x = 0;
    for (int i = 0; i < 100; ++i) {
        x = Mathf::SmoothDamp(x, 10, v, 0.5f, 0.02f);
        EXPECT_LE(x, 10.0f);
    }
    EXPECT_NEAR(x, 10.0f, 0.05f);
}

TEST(MathConventions, PlaneRaycast) {
    Plane ground(Vector3::up(), Vector3::zero());
    float enter = 0;
    EXPECT_TRUE(ground.Raycast(Ray({0, 10, 0}, {0, -1, 1}), enter));
    EXPECT_NEAR(enter, 10 * std::sqrt(2.0f), 1e-4f);
    EXPECT_FALSE(ground.Raycast(Ray({0, 10, 0}, {0, 1, 1}), enter));
}

}  // namespace
}  // namespace tarvisk::engine
