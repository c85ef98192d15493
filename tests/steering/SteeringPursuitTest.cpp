#include <gtest/gtest.h>

#include "guidance/Utils.h"
#include "steering/Steering.h"

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace tarvisk {
namespace {

using engine::Vector3;
using Pose = Steering::Pose;

constexpr float wheelBase = 2.5f;

// A tractor's real pose: the pivot is the back axle, the front axle wheelBase ahead along the heading.
Pose TractorAt(Vector3 pivot, float headingDeg) {
    const double h = headingDeg * Utils::DegToRad;
    const Vector3 ahead{static_cast<float>(wheelBase * std::sin(h)), 0.0f, static_cast<float>(wheelBase * std::cos(h))};
    return {pivot, pivot + ahead, pivot, headingDeg};
}

std::vector<Vector3> Line(Vector3 from, Vector3 to) { return {from, to}; }

// The pure-pursuit angle in double precision for a target point, as the steering law defines it.
double ExpectedAngle(const Pose& pose, Vector3 target) {
    const double dx = target.x - pose.pivot.x, dz = target.z - pose.pivot.z;
    const double alpha = pose.heading * Utils::DegToRad - std::atan2(dx, dz);
    const double delta = std::atan2(2.0 * wheelBase * std::sin(alpha), std::hypot(dx, dz)) * Utils::RadToDeg;
    return std::clamp(delta, -20.0, 20.0);
}

struct PursuitCase {
    std::string name;
    std::vector<Vector3> path;
    Pose pose;
    std::int32_t factor;
    Vector3 expectedPoint;
    float pointTolerance;
    // Sign of the expected angle (0: straight), and whether it saturates.
    int sign;
    bool saturated;
};
void PrintTo(const PursuitCase& c, std::ostream* out) { *out << c.name; }

class SteeringPursuitCases : public ::testing::TestWithParam<PursuitCase> {};

TEST_P(SteeringPursuitCases, TargetAndAngle) {
    const PursuitCase& c = GetParam();
    const Steering::PursuitResult r = Steering::PurePursuit(c.path, c.pose, c.factor);

    EXPECT_NEAR(r.aheadPoint.x, c.expectedPoint.x, c.pointTolerance);
    EXPECT_EQ(r.aheadPoint.y, 0.0f);
    EXPECT_NEAR(r.aheadPoint.z, c.expectedPoint.z, c.pointTolerance);
    EXPECT_NEAR(r.angle, ExpectedAngle(c.pose, r.aheadPoint), 1e-3);
    EXPECT_LE(std::fabs(r.angle), Utils::maxSteerAngle);
    if (c.sign == 0) {
        EXPECT_NEAR(r.angle, 0.0f, 1e-4f);
    } else {
        EXPECT_EQ(r.angle > 0.0f ? 1 : -1, c.sign);
    }
    EXPECT_EQ(std::fabs(r.angle) == Utils::maxSteerAngle, c.saturated);
}

const float root48 = std::sqrt(48.0f); // circle of 7 m meeting a line 1 m away

INSTANTIATE_TEST_SUITE_P(
    Steering, SteeringPursuitCases,
    ::testing::Values(
        PursuitCase{"OnTheLine", Line({0, 0, -100}, {0, 0, 100}), TractorAt({0, 0, 0}, 0), 10, {0, 0, 9.5f}, 1e-4f, 0,
                    false},
        PursuitCase{"OneMetreRight", Line({0, 0, -100}, {0, 0, 100}), TractorAt({1, 0, 0}, 0), 10,
                    {0, 0, 2.5f + root48}, 1e-3f, +1, false},
        PursuitCase{"OneMetreLeft", Line({0, 0, -100}, {0, 0, 100}), TractorAt({-1, 0, 0}, 0), 10,
                    {0, 0, 2.5f + root48}, 1e-3f, -1, false},
        // Heading east along an east-west line lying 1 m to the vehicle's right.
        PursuitCase{"HeadingEastLineOnTheRight", Line({-100, 0, 0}, {100, 0, 0}), TractorAt({0, 0, 1}, 90), 10,
                    {2.5f + root48, 0, 0}, 1e-3f, -1, false},
        // The pose's height and the path's are left out: all is on the ground plane.
        PursuitCase{"HeightsIgnored", Line({0, 3, -100}, {0, 3, 100}), TractorAt({1, 7, 0}, 0), 10,
                    {0, 0, 2.5f + root48}, 1e-3f, +1, false},
        // Factor 0: 2 m around the front axle, 1 m from the line.
        PursuitCase{"FactorZero", Line({0, 0, -100}, {0, 0, 100}), TractorAt({1, 0, 0}, 0), 0,
                    {0, 0, 2.5f + std::sqrt(3.0f)}, 1e-3f, +1, false},
        // Further than the look-ahead distance from the line: the nearest point, and full lock.
        PursuitCase{"FarRight", Line({0, 0, -100}, {0, 0, 100}), TractorAt({10, 0, 0}, 0), 0, {0, 0, 2.5f}, 1e-4f,
                    +1, true},
        PursuitCase{"FarLeft", Line({0, 0, -100}, {0, 0, 100}), TractorAt({-10, 0, 0}, 0), 0, {0, 0, 2.5f}, 1e-4f,
                    -1, true},
        // Past the end of the path: the nearest point, which lies behind.
        PursuitCase{"PastTheEnd", Line({0, 0, 0}, {0, 0, 10}), TractorAt({0, 0, 17.5f}, 0), 10, {0, 0, 10}, 1e-4f,
                    0, false},
        // A line extended by kilometres: the window keeps the 32-bit quadratic precise.
        PursuitCase{"LongLine", Line({0, 0, -10000}, {0, 0, 10000}), TractorAt({1, 0, 40}, 0), 10,
                    {0, 0, 42.5f + root48}, 2e-3f, +1, false},
        // Repeated points are skipped, not divided by.
        PursuitCase{"RepeatedPoints", {{0, 0, -100}, {0, 0, 5}, {0, 0, 5}, {0, 0, 5}, {0, 0, 100}},
                    TractorAt({1, 0, 0}, 0), 10, {0, 0, 2.5f + root48}, 1e-3f, +1, false}),
    [](const auto& info) { return info.param.name; });

// A hairpin within the look-ahead circle: of the intersections ahead, the one furthest along the
// heading wins wherever it lies in the path; those behind the vehicle never do.
TEST(SteeringPursuit, HairpinTakesTheIntersectionFurthestAhead) {
    const Vector3 front{0, 0, 3};
    const Vector3 heading{0, 0, 1};
    const std::vector<Vector3> outAndBack{{0, 0, -10}, {0, 0, 10}, {4, 0, 10}, {4, 0, -10}};
    const std::vector<Vector3> backAndOut{{4, 0, -10}, {4, 0, 10}, {0, 0, 10}, {0, 0, -10}};
    for (const auto& path : {outAndBack, backAndOut}) {
        // Circle of 6 m: (0, 9) 6 m ahead, (4, 7.47) 4.47 m ahead, (0, -3) and (4, -1.47) behind.
        const Vector3 t = Steering::FindLookaheadPoint(path, front, heading, 6.0f);
        EXPECT_NEAR(t.x, 0.0f, 1e-4f);
        EXPECT_NEAR(t.z, 9.0f, 1e-4f);
    }
    // Heading the other way, the far ends of both legs are the ones ahead.
    const Vector3 t = Steering::FindLookaheadPoint(outAndBack, front, -heading, 6.0f);
    EXPECT_NEAR(t.x, 0.0f, 1e-4f);
    EXPECT_NEAR(t.z, -3.0f, 1e-4f);
}

TEST(SteeringPursuit, NoIntersectionAheadFallsBackToTheNearestPoint) {
    // The whole path lies behind the front axle, within the circle's reach.
    const std::vector<Vector3> path{{-5, 0, -1}, {5, 0, -1}};
    const Vector3 t = Steering::FindLookaheadPoint(path, {1, 0, 0}, {0, 0, 1}, 3.0f);
    EXPECT_NEAR(t.x, 1.0f, 1e-5f);
    EXPECT_NEAR(t.z, -1.0f, 1e-5f);
}

TEST(SteeringPursuit, LookaheadDistanceFromTheFactor) {
    EXPECT_EQ(Steering::LookaheadDistance(0), 2.0f);
    EXPECT_EQ(Steering::LookaheadDistance(10), 7.0f);
    EXPECT_EQ(Steering::LookaheadDistance(7), 5.5f);
}

// The search as the steering law states it, every segment examined: the scan's skipping of segments
// out of reach must not change a single bit of the result.
Vector3 FullScan(const std::vector<Vector3>& path, Vector3 front, Vector3 heading, float ld) {
    Vector3 result = Utils::projectToXZ(Utils::ClosestPointInPath(path, front));
    float best = -std::numeric_limits<float>::infinity();
    const Vector3 h = heading.normalized();
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        const Vector3 a = Utils::projectToXZ(path[i]), b = Utils::projectToXZ(path[i + 1]);
        const Vector3 u = (b - a).normalized();
        const float t = std::clamp(Vector3::Dot(front - a, u), 0.0f, (b - a).magnitude());
        const Vector3 foot = a + u * t;
        const Vector3 s = foot - u * std::min(100.0f, (foot - a).magnitude());
        const Vector3 e = foot + u * std::min(100.0f, (b - foot).magnitude());
        const Vector3 dv = e - s;
        const float A = dv.sqrMagnitude();
        if (A < 1e-6f) continue;
        const Vector3 f = s - front;
        const float B = 2.0f * Vector3::Dot(f, dv);
        const float C = f.sqrMagnitude() - ld * ld;
        const float D = B * B - 4.0f * A * C;
        if (D < 0.0f) continue;
        for (float k : {(-B - std::sqrt(D)) / (2.0f * A), (std::sqrt(D) - B) / (2.0f * A)}) {
            if (k < 0.0f || k > 1.0f) continue;
            const Vector3 c = s + dv * k;
            const float ahead = Vector3::Dot(c - front, h);
            if (ahead > best && ahead > 0.0f && std::fabs((c - front).magnitude() - ld) < 0.1f) {
                result = c;
                best = ahead;
            }
        }
    }
    return result;
}

TEST(SteeringPursuit, SkippingSegmentsOutOfReachChangesNothing) {
    std::mt19937 random(6);
    std::uniform_real_distribution<float> step(-3.0f, 3.0f);
    std::uniform_real_distribution<float> place(-40.0f, 40.0f);
    std::uniform_real_distribution<float> angle(0.0f, 6.2831853f);
    std::uniform_real_distribution<float> distance(0.5f, 30.0f);
    for (int round = 0; round < 200; ++round) {
        // A wandering path near the vehicle, some rounds far from the origin.
        const float offset = round % 4 == 0 ? 20000.0f : 0.0f;
        std::vector<Vector3> path{{offset + place(random), 0, place(random)}};
        for (int i = 0; i < 300; ++i) path.push_back(path.back() + Vector3{step(random), 0, step(random)});
        const Vector3 front{offset + place(random) * 0.5f, 0, place(random) * 0.5f};
        const float a = angle(random);
        const Vector3 heading{std::sin(a), 0, std::cos(a)};
        const float ld = distance(random);

        const Vector3 expected = FullScan(path, front, heading, ld);
        const Vector3 actual = Steering::FindLookaheadPoint(path, front, heading, ld);
        ASSERT_TRUE(actual.ExactlyEquals(expected)) << "round " << round;
    }
}

}  // namespace
}  // namespace tarvisk
