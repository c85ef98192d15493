#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/math/Mathf.h"
#include "turns/DubinsGeneratePaths.h"

namespace tarvisk::DubinsPaths {
namespace {

using engine::Mathf;
using engine::Vector3;

constexpr float kLengthTolerance = 0.005f;  // the expected lengths are given to the centimetre

struct ExpectedPath {
    PathType type;
    float total;
    // Segment lengths, where the case pins them.
    std::optional<float> length1, length2, length3;
};

struct RankingCase {
    std::string name;
    Vector3 goal;
    float goalHeading;
    // The shortest paths, in rank order; equal totals may come in either order.
    std::vector<ExpectedPath> leading;
    // Number of paths overall, where the case pins it.
    std::optional<std::size_t> count;
};

const OneDubinsPath* FindType(const std::vector<OneDubinsPath>& paths, PathType type, std::size_t within) {
    for (std::size_t i = 0; i < std::min(within, paths.size()); ++i) {
        if (paths[i].pathType == type) return &paths[i];
    }
    return nullptr;
}

TEST(DubinsGeneratePathsTest, RanksTheCandidatesOfTypicalTurns) {
    const float r = 11.0f;
    const std::vector<RankingCase> cases = {
        {"U-turn right onto a line 30 m away",
         {30, 0, 0},
         Mathf::PI,
         {{PathType::RSR, 42.56f, 17.28f, 8.00f, 17.28f},
          {PathType::RSL, 107.62f, {}, {}, {}},
          {PathType::LSR, 107.62f, {}, {}, {}}},
         {}},
        {"narrow U-turn onto a line 6 m away loops away from the turn side",
         {6, 0, 0},
         Mathf::PI,
         {{PathType::LRL, 73.32f, 9.69f, 53.94f, 9.69f}, {PathType::RLR, 87.30f, {}, {}, {}}},
         {}},
        {"goal straight ahead: centres sharing x skip RSR and LSL",
         {0, 0, 50},
         0.0f,
         {{PathType::RSL, 50.0f, 0.0f, 50.0f, 0.0f}, {PathType::LSR, 50.0f, 0.0f, 50.0f, 0.0f}},
         2},
        {"start equal to goal: only the three-arc loops",
         {0, 0, 0},
         0.0f,
         {{PathType::RLR, 69.12f, {}, {}, {}}, {PathType::LRL, 69.12f, {}, {}, {}}},
         2},
    };
    for (const RankingCase& c : cases) {
        SCOPED_TRACE(c.name);
        DubinsGeneratePaths generator;
        const std::vector<OneDubinsPath>& paths = generator.GetAllDubinsPaths({0, 0, 0}, 0.0f, c.goal, c.goalHeading, r);
        if (c.count) {
            EXPECT_EQ(paths.size(), *c.count);
        }
        ASSERT_GE(paths.size(), c.leading.size());
        for (std::size_t i = 1; i < paths.size(); ++i) EXPECT_LE(paths[i - 1].totalLength, paths[i].totalLength);

        for (std::size_t rank = 0; rank < c.leading.size(); ++rank) {
            const ExpectedPath& e = c.leading[rank];
            SCOPED_TRACE("type " + std::to_string(static_cast<int>(e.type)));
            // Paths of equal length share the ranks they occupy.
            std::size_t within = rank + 1;
            while (within < c.leading.size() && std::fabs(c.leading[within].total - e.total) < kLengthTolerance) {
                ++within;
            }
            const OneDubinsPath* path = FindType(paths, e.type, within);
            ASSERT_NE(path, nullptr);
            EXPECT_NEAR(path->totalLength, e.total, kLengthTolerance);
            EXPECT_FLOAT_EQ(path->totalLength, path->length1 + path->length2 + path->length3);
            const std::optional<float> expected[] = {e.length1, e.length2, e.length3};
            const float actual[] = {path->length1, path->length2, path->length3};
            for (int k = 0; k < 3; ++k) {
                if (expected[k]) {
                    EXPECT_NEAR(actual[k], *expected[k], kLengthTolerance) << "segment " << k + 1;
                }
            }
        }
    }
}

TEST(DubinsGeneratePathsTest, SegmentFlagsFollowTheWordType) {
    struct Flags {
        PathType type;
        bool s1Right, s2Turning, s2Right, s3Right;
    };
    const std::vector<Flags> table = {
        {PathType::RSR, true, false, false, true},  {PathType::LSL, false, false, false, false},
        {PathType::RSL, true, false, false, false}, {PathType::LSR, false, false, false, true},
        {PathType::RLR, true, true, false, true},   {PathType::LRL, false, true, true, false},
    };
    // A goal close by and at an angle, so all six candidates apply.
    DubinsGeneratePaths generator;
    const auto& paths = generator.GetAllDubinsPaths({0, 0, 0}, 0.0f, {5, 0, 30}, 0.3f, 11.0f);
    ASSERT_EQ(paths.size(), 6u);
    for (const Flags& f : table) {
        SCOPED_TRACE(static_cast<int>(f.type));
        const OneDubinsPath* path = FindType(paths, f.type, paths.size());
        ASSERT_NE(path, nullptr);
        EXPECT_EQ(path->segment1TurningRight, f.s1Right);
        EXPECT_EQ(path->segment2Turning, f.s2Turning);
        EXPECT_EQ(path->segment2TurningRight, f.s2Right);
        EXPECT_EQ(path->segment3TurningRight, f.s3Right);
    }
}

struct Pose {
    Vector3 position;
    float heading;
};

struct CoordinateCase {
    std::string name;
    Pose start, goal;
    float radius;
};

// The sampled polyline of every candidate must actually drive from the start pose to the goal pose:
// this is where a sign slip in a tangent, an arc direction or the heading update shows.
TEST(DubinsGeneratePathsTest, SampledCoordinatesDriveFromStartToGoal) {
    const std::vector<CoordinateCase> cases = {
        {"U-turn right", {{0, 0, 0}, 0.0f}, {{30, 0, 0}, Mathf::PI}, 11.0f},
        {"narrow U-turn", {{0, 0, 0}, 0.0f}, {{6, 0, 0}, Mathf::PI}, 11.0f},
        {"lane change with height", {{0, 1.5f, 0}, 0.0f}, {{5, 0, 30}, 0.0f}, 11.0f},
        {"arbitrary poses", {{3, 0.2f, -7}, 2.0f}, {{-20, 3, 15}, -1.0f}, 7.69f},
        {"far from the origin", {{1834.5f, 0, -2876.25f}, 4.0f}, {{1800, 0, -2850}, 0.5f}, 9.0f},
    };
    for (const CoordinateCase& c : cases) {
        DubinsGeneratePaths generator;
        const auto& paths = generator.GetAllDubinsPaths(c.start.position, c.start.heading, c.goal.position,
                                                         c.goal.heading, c.radius);
        ASSERT_FALSE(paths.empty()) << c.name;
        for (const OneDubinsPath& path : paths) {
            SCOPED_TRACE(c.name + ", type " + std::to_string(static_cast<int>(path.pathType)));
            const std::vector<Vector3>& points = path.pathCoordinates;
            ASSERT_GE(points.size(), 4u);
            EXPECT_TRUE(points.front().ExactlyEquals(c.start.position));
            EXPECT_TRUE(points.back().ExactlyEquals({c.goal.position.x, c.start.position.y, c.goal.position.z}));

            const float steps = path.totalLength / 0.1f;
            EXPECT_LE(static_cast<float>(points.size()), steps + 2.0f + 0.01f);
            EXPECT_GE(static_cast<float>(points.size()), steps - 1.0f);

            for (std::size_t i = 0; i + 2 < points.size(); ++i) {
                ASSERT_NEAR(Vector3::Distance(points[i], points[i + 1]), 0.1f, 1e-3f) << "step " << i;
                ASSERT_EQ(points[i + 1].y, c.start.position.y);
            }
            // Three truncated steps, plus the sideways drift that a truncated arc's missing heading
            // builds up along the following straight.
            const Vector3 lastSample = points[points.size() - 2];
            EXPECT_LT(Vector3::Distance(lastSample, points.back()), 0.6f);
            const Vector3 lastStep = (lastSample - points[points.size() - 3]).normalized();
            const Vector3 goalDirection(std::sin(c.goal.heading), 0.0f, std::cos(c.goal.heading));
            EXPECT_GT(Vector3::Dot(lastStep, goalDirection), 0.998f);
        }
    }
}

// A goal straight ahead needs no arc at all. Rounding puts the computed tangent a hair behind or
// ahead of the start, and an arc that comes out a hair negative must not become a full circle.
TEST(DubinsGeneratePathsTest, StraightGoalNeverGetsASpuriousLoop) {
    const std::vector<Pose> starts = {
        {{0, 0, 0}, 0.0f},
        {{0, 0, 0}, Mathf::PI * 0.5f},
        {{1234.5f, 0, -876.25f}, 0.7f},
        {{-3000.1f, 2, 2500.3f}, -2.4f},
        {{12.3f, 0, 45.6f}, 3.0f},
    };
    for (const Pose& s : starts) {
        SCOPED_TRACE(s.heading);
        const float distance = 40.0f;
        const Vector3 goal = s.position + distance * Vector3(std::sin(s.heading), 0.0f, std::cos(s.heading));
        DubinsGeneratePaths generator;
        const auto& paths = generator.GetAllDubinsPaths(s.position, s.heading, goal, s.heading, 11.0f);
        ASSERT_FALSE(paths.empty());
        for (const OneDubinsPath& path : paths) {
            if (path.segment2Turning) continue;
            SCOPED_TRACE(static_cast<int>(path.pathType));
            EXPECT_NEAR(path.totalLength, distance, 0.02f);
        }
    }
}

TEST(DubinsGeneratePathsTest, EachCallUsesItsOwnRadiusAndReplacesTheList) {
    DubinsGeneratePaths generator;
    EXPECT_EQ(generator.dubinsMath.turningRadius, 11.0f);
    EXPECT_EQ(generator.dubinsMath.driveDistance, 0.1f);
    generator.GetAllDubinsPaths({0, 0, 0}, 0.0f, {30, 0, 0}, Mathf::PI, 11.0f);

    const auto& paths = generator.GetAllDubinsPaths({0, 0, 0}, 0.0f, {15, 0, 0}, Mathf::PI, 5.5f);
    EXPECT_EQ(generator.dubinsMath.turningRadius, 5.5f);
    EXPECT_EQ(&paths, &generator.pathDataList);
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(paths[0].pathType, PathType::RSR);
    EXPECT_NEAR(paths[0].length1, 5.5f * Mathf::PI / 2.0f, kLengthTolerance);
    EXPECT_NEAR(paths[0].length2, 4.0f, kLengthTolerance);
    for (const OneDubinsPath& path : paths) EXPECT_TRUE(path.pathCoordinates.back().ExactlyEquals({15, 0, 0}));

    EXPECT_TRUE(generator.startPos.ExactlyEquals({0, 0, 0}));
    EXPECT_TRUE(generator.goalPos.ExactlyEquals({15, 0, 0}));
    EXPECT_EQ(generator.goalHeading, Mathf::PI);
    EXPECT_NEAR(generator.startRightCircle.x, 5.5f, 1e-5f);
    EXPECT_NEAR(generator.goalLeftCircle.x, 20.5f, 1e-5f);
}

TEST(DubinsGeneratePathsTest, RejectsRadiiAndPosesThatCannotGiveAPath) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        std::string name;
        Vector3 start;
        float startHeading;
        float radius;
    };
    const std::vector<Case> cases = {
        {"zero radius", {0, 0, 0}, 0.0f, 0.0f},     {"negative radius", {0, 0, 0}, 0.0f, -11.0f},
        {"NaN radius", {0, 0, 0}, 0.0f, nan},       {"infinite radius", {0, 0, 0}, 0.0f, inf},
        {"NaN position", {nan, 0, 0}, 0.0f, 11.0f}, {"infinite heading", {0, 0, 0}, inf, 11.0f},
    };
    for (const Case& c : cases) {
        DubinsGeneratePaths generator;
        generator.GetAllDubinsPaths({0, 0, 0}, 0.0f, {30, 0, 0}, Mathf::PI, 11.0f);
        EXPECT_THROW(generator.GetAllDubinsPaths(c.start, c.startHeading, {30, 0, 0}, Mathf::PI, c.radius),
                     std::out_of_range)
            << c.name;
        // A rejected call leaves the previous result alone.
        EXPECT_EQ(generator.pathDataList.size(), 4u) << c.name;
    }
}

}  // namespace
}  // namespace tarvisk::DubinsPaths
