/*
 * Checks the turn arithmetic in tables and then whole computed paths, with no engine or scene. The
 * planner's functions choose the target line number, the distance and heading of the goal and the
 * moment of hand-over. ComputeTurnPath takes a request with line, start pose and radius and
 * returns a path made with the Dubins generator, or nothing if the request can't be met. Distances
 * are in metres and headings in degrees clockwise from north, with x to the east and z to the
 * north.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Mathf.h"
#include "turns/DubinsGeneratePaths.h"
#include "turns/TurnPlanner.h"

namespace tarvisk {
namespace {

using engine::Vector3;
using TurnType = TurnPlanner::TurnType;

TEST(TurnPlanner, WheelBaseOfTwoAndAHalfMetresTurnsOnSevenPointSixNine) {
    EXPECT_NEAR(TurnPlanner::TurningRadius(2.5f), 7.69f, 0.005f);
}

TEST(TurnPlanner, TargetLineNumbers) {
    // The field currFactor is the number of the line the vehicle is on, parallelOrder the target
    // chosen so far, and step is +1 or -1 for the clicked side.
    struct Case {
        const char* name;
        TurnType prevTurn;
        TurnType type;
        std::int32_t parallelOrder;
        std::int32_t currFactor;
        std::int32_t step;
        std::int32_t expected;
    };
    // A first choice gives currFactor + step, such as 4 - 1 = 3. Repeating the kind of turn gives
    // parallelOrder + step, but a lane change that would land on the own line steps once more: 1 -
    // 1 = 0 becomes -1. Going from U-turn to lane change starts again beside the own line, so 3 is
    // dropped for 0 + 1. Going from lane change to U-turn keeps the number whatever the side.
    const std::vector<Case> cases{
        {"first U-turn to the right", TurnType::none, TurnType::rightBack, 0, 0, 1, 1},
        {"the same U-turn again goes one further", TurnType::rightBack, TurnType::rightBack, 1, 0, 1, 2},
        {"a U-turn to the other side steps back", TurnType::rightBack, TurnType::leftBack, 2, 0, -1, 1},
        {"a U-turn may come back onto the own line", TurnType::rightBack, TurnType::leftBack, 1, 0, -1, 0},
        {"first lane change to the left", TurnType::none, TurnType::leftForward, 4, 4, -1, 3},
        {"a lane change skips the own line", TurnType::rightForward, TurnType::leftForward, 1, 0, -1, -1},
        {"U-turn then lane change starts beside the own line", TurnType::rightBack, TurnType::rightForward, 3, 0, 1, 1},
        {"lane change then U-turn keeps the line", TurnType::rightForward, TurnType::rightBack, 2, 0, 1, 2},
        {"lane change then U-turn to the other side keeps it too", TurnType::rightForward, TurnType::leftBack, 2, 0,
         -1, 2},
        {"driving against the line, right is down the numbers", TurnType::none, TurnType::rightBack, 5, 5, -1, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TurnPlanner::NextTargetOrder(c.prevTurn, c.type, c.parallelOrder, c.currFactor, c.step), c.expected)
            << c.name;
}

TEST(TurnPlanner, GoalDistanceAlongTheTargetLine) {
    struct Case {
        const char* name;
        float lateral;
        bool forward;
        float expected;
    };
    const float r = TurnPlanner::TurningRadius(2.5f);
    // Two opposite arcs of radius r that shift the vehicle sideways by d take it sqrt(d(4r - d))
    // ahead, and 2 m are added. For d = 3 and r = 7.69 that is 9.13 + 2 = 11.13. The root peaks at
    // 2r when d is 2r and would be of a negative number at 40 m, so beyond two radii the distance
    // stays at 2r + 2.
    const std::vector<Case> cases{
        {"lane change 3 m over", 3.0f, true, 2.0f + std::sqrt(3.0f * 4.0f * r - 9.0f)},
        {"lane change 3 m over, to the decimetre", 3.0f, true, 11.1f},
        {"lane change two radii over", 2.0f * r, true, 2.0f * r + 2.0f},
        {"lane change further than two radii", 40.0f, true, 2.0f * r + 2.0f},
        {"U-turn ends abeam", 3.0f, false, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(TurnPlanner::GoalDistance(c.lateral, r, c.forward), c.expected, 0.05f) << c.name;
}

TEST(TurnPlanner, GoalHeadingAgreesOrOpposes) {
    struct Case {
        const char* name;
        float lineHeading;
        float driveHeading;
        bool forward;
        float expected;
    };
    // A line can be driven either way. A lane change takes the direction nearer to the present
    // heading, so 175 becomes -5 when driving at 0; a U-turn takes the one further from it, so 5
    // becomes 185.
    const std::vector<Case> cases{
        {"lane change along the line", 5.0f, 0.0f, true, 5.0f},
        {"lane change against the line's direction", 175.0f, 0.0f, true, -5.0f},
        {"lane change across the ±180 seam", -170.0f, 170.0f, true, -170.0f},
        {"U-turn from along the line", 5.0f, 0.0f, false, 185.0f},
        {"U-turn onto a line already pointing back", 175.0f, 0.0f, false, 175.0f},
        {"U-turn across the seam", -170.0f, 170.0f, false, 10.0f},
    };
    for (const Case& c : cases) {
        const float got = TurnPlanner::GoalHeading(c.lineHeading, c.driveHeading, c.forward);
        // The remainder folds the difference into -180 to 180, so 185 and -175 count as the same
        // heading.
        EXPECT_NEAR(std::remainder(got - c.expected, 360.0f), 0.0f, 1e-3f) << c.name << ": " << got;
    }
}

TEST(TurnPlanner, HandOverAtTheEndOrWhenTheEndIsMissed) {
    // The first field is the greatest distance from the end so far in this turn, the next two are
    // those of the previous and the present frame.
    struct Case {
        const char* name;
        float maxDistance;
        float previousDistance;
        float distance;
        bool complete;
        bool forward = false;
    };
    const float r = TurnPlanner::TurningRadius(2.5f);
    // Stands for no previous frame. As the largest float it can never make the present distance
    // look like moving away.
    const float none = std::numeric_limits<float>::max();
    // A U-turn starts only a line spacing from its end, so it must first have been more than r
    // away. After that it is complete within 3 m, or once the distance grows while still near: 4.0
    // to 4.2 counts, 6.0 to 6.5 does not. A lane change skips the first condition.
    const std::vector<Case> cases{
        {"a U-turn starts close to its end: not yet", 3.0f, none, 3.0f, false},
        {"close to the end before having left it", r, 4.0f, 2.0f, false},
        {"within 3 m after leaving", 20.0f, 3.5f, 3.0f, true},
        {"at 1 m", 20.0f, 1.5f, 1.0f, true},
        {"still approaching at 3.5 m", 20.0f, 4.0f, 3.5f, false},
        {"passed at 4 m, moving away", 20.0f, 4.0f, 4.2f, true},
        {"moving away from further than 5 m", 20.0f, 6.0f, 6.5f, false},
        {"first frame of a turn", 20.0f, none, 20.0f, false},
        // A lane change onto a line 1 m away ends 7.5 m ahead, never a radius away.
        {"lane change within 3 m, never a radius away", 7.5f, 3.2f, 2.9f, true, true},
        {"lane change passed at 4 m, moving away", 7.5f, 4.0f, 4.1f, true, true},
        {"lane change still approaching", 7.5f, 4.0f, 3.5f, false, true},
        {"lane change, first frame", 7.5f, none, 7.5f, false, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TurnPlanner::IsTurnComplete(c.maxDistance, c.previousDistance, c.distance, r, c.forward), c.complete)
            << c.name;
}

// A straight line of two points, 1000 m to either side of the start, so the goals of these tests
// lie well inside it.
std::shared_ptr<const std::vector<Vector3>> NorthLineAt(float x) {
    return std::make_shared<const std::vector<Vector3>>(std::vector<Vector3>{{x, 0, -1000}, {x, 0, 1000}});
}

TEST(TurnPlanner, LaneChangeEndsElevenMetresAheadOnTheTargetLine) {
    TurnPlanner::Request request;
    request.targetLine = NorthLineAt(3.0f);
    // The start is 0.4 m above the ground, to show that the path is flattened to height 0.
    request.start = {0.0f, 0.4f, 0.0f};
    request.turnForward = true;
    request.turningRadius = TurnPlanner::TurningRadius(2.5f);
    DubinsPaths::DubinsGeneratePaths generator;
    const auto path = TurnPlanner::ComputeTurnPath(request, generator);
    ASSERT_TRUE(path);
    EXPECT_EQ(path->front().x, 0.0f);
    EXPECT_EQ(path->front().y, 0.0f) << "the path lies on the ground";
    EXPECT_NEAR(path->back().x, 3.0f, 1e-4f);
    EXPECT_NEAR(path->back().z, 11.1f, 0.05f);
    // The last steps head north again, along the line.
    const Vector3 last = (*path)[path->size() - 2] - (*path)[path->size() - 3];
    EXPECT_NEAR(std::atan2(last.x, last.z), 0.0f, 0.05f);
}

TEST(TurnPlanner, UTurnEndsAbeamHeadingBack) {
    TurnPlanner::Request request;
    request.targetLine = NorthLineAt(30.0f);
    // Two right quarter circles of 11 m cover 22 of the 30 m across and a straight of 8 m the
    // rest: 11 times pi plus 8 is 42.56 m.
    request.turningRadius = 11.0f;
    DubinsPaths::DubinsGeneratePaths generator;
    const auto path = TurnPlanner::ComputeTurnPath(request, generator);
    ASSERT_TRUE(path);
    EXPECT_NEAR(path->back().x, 30.0f, 1e-4f);
    EXPECT_NEAR(path->back().z, 0.0f, 1e-4f);
    // The shortest turn, RSR of 42.56 m, sampled every 0.1 m.
    EXPECT_NEAR(static_cast<float>(path->size()), 42.56f / 0.1f + 2.0f, 3.0f);
    // Leaves out the final step, which runs to the exact goal and can be shorter than the sampling
    // distance.
    const Vector3 last = (*path)[path->size() - 2] - (*path)[path->size() - 3];
    EXPECT_LT(last.z, 0.0f) << "heading south";
}

TEST(TurnPlanner, NoPathWithoutALineOrARadius) {
    DubinsPaths::DubinsGeneratePaths generator;
    TurnPlanner::Request noLine;
    noLine.turningRadius = 7.69f;
    EXPECT_FALSE(TurnPlanner::ComputeTurnPath(noLine, generator));
    TurnPlanner::Request noRadius;
    noRadius.targetLine = NorthLineAt(3.0f);
    EXPECT_FALSE(TurnPlanner::ComputeTurnPath(noRadius, generator)) << "a wheel base of 0";
    // Copied with its line and then given a radius, so the NaN heading is the one thing left to
    // refuse.
    TurnPlanner::Request noPose = noRadius;
    noPose.turningRadius = 7.69f;
    noPose.heading = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(TurnPlanner::ComputeTurnPath(noPose, generator));
}

}  // namespace
}  // namespace tarvisk
