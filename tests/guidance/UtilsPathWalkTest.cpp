#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "guidance/GeometryExpect.h"
#include "guidance/Utils.h"

namespace tarvisk {
namespace {

using engine::Vector3;
using testing::Exactly;
using testing::Near;

const std::vector<Vector3> kStraight{{0, 0, 0}, {0, 0, 100}};
const std::vector<Vector3> kCornerThenTwoSegments{{0, 0, 0}, {0, 0, 50}, {50, 0, 50}, {100, 0, 50}};
const std::vector<Vector3> kCornerThenLastSegment{{0, 0, 0}, {0, 0, 50}, {50, 0, 50}};

const Vector3 kNorth{0, 0, 1};
const Vector3 kSouth{0, 0, -1};
const Vector3 kEast{1, 0, 0};

struct WalkCase {
    const char* name;
    const std::vector<Vector3>* path;
    Vector3 refPoint;
    float offset;
    Vector3 vehicleForward;
    bool turnForward;
    Vector3 expected;
};

TEST(UtilsPathWalk, PointAlongPathRelativeToVehicle) {
    const WalkCase cases[] = {
        {"forward on a straight line", &kStraight, {0, 0, 50}, 10, kNorth, true, {0, 0, 60}},
        {"backward on a straight line", &kStraight, {0, 0, 50}, 10, kNorth, false, {0, 0, 40}},
        {"past the end gives the end", &kStraight, {0, 0, 50}, 80, kNorth, true, {0, 0, 100}},
        {"past the start gives the start", &kStraight, {0, 0, 50}, 80, kNorth, false, {0, 0, 0}},
        {"the vehicle's heading picks the direction", &kStraight, {0, 0, 50}, 10, kSouth, true, {0, 0, 40}},
        {"the sign of the offset does not matter", &kStraight, {0, 0, 50}, -10, kNorth, true, {0, 0, 60}},
        {"offset 0 is the point abeam", &kStraight, {7, 0, 50}, 0, kNorth, true, {0, 0, 50}},
        {"across a corner onto a middle segment", &kCornerThenTwoSegments, {0, 0, 40}, 20, kNorth, true, {10, 0, 50}},
        // On the last segment the rest goes along the starting direction (north), whose projection
        // falls on the segment's first point: the path's end is returned.
        {"onto the last segment along the first direction", &kCornerThenLastSegment, {0, 0, 40}, 20, kNorth, true,
         {50, 0, 50}},
        {"within the last segment", &kCornerThenLastSegment, {20, 0, 52}, 10, kEast, true, {30, 0, 50}},
        {"back across a corner onto the first segment", &kCornerThenTwoSegments, {20, 0, 50}, 30, kEast, false,
         {0, 0, 0}},
        {"back within a middle segment", &kCornerThenTwoSegments, {80, 0, 50}, 20, kEast, false, {60, 0, 50}},
    };
    for (const WalkCase& c : cases) {
        EXPECT_TRUE(Near(Utils::GetPointAlongPathRelativeToVehicle(*c.path, c.refPoint, c.offset, c.vehicleForward,
                                                                   c.turnForward),
                         c.expected, 1e-4f))
            << c.name;
    }
}

TEST(UtilsPathWalk, ShortPathsGiveTheReferencePoint) {
    const Vector3 ref{3, 1, 4};
    EXPECT_TRUE(Exactly(Utils::GetPointAlongPathRelativeToVehicle({}, ref, 10, kNorth, true), ref));
    const std::vector<Vector3> one{{0, 0, 0}};
    EXPECT_TRUE(Exactly(Utils::GetPointAlongPathRelativeToVehicle(one, ref, 10, kNorth, true), ref));
}

TEST(UtilsPathWalk, DuplicatePointsAreWalkedThrough) {
    const std::vector<Vector3> path{{0, 0, 0}, {0, 0, 10}, {0, 0, 10}, {0, 0, 20}, {0, 0, 30}};
    EXPECT_TRUE(Near(Utils::GetPointAlongPathRelativeToVehicle(path, {0, 0, 5}, 10, kNorth, true), {0, 0, 15}));
}

TEST(UtilsPathWalk, LocalDirectionBlendsOnlyNearVertices) {
    const std::vector<Vector3> l{{0, 0, 0}, {0, 0, 10}, {10, 0, 10}};
    const Vector3 diagonal = Vector3(1, 0, 1).normalized();
    struct Case {
        int segment;
        float t;
        Vector3 expected;
    };
    const Case cases[] = {
        {0, 0.5f, {0, 0, 1}}, {0, 0.95f, diagonal}, {0, 0.9f, {0, 0, 1}}, {0, 0.05f, {0, 0, 1}},
        {1, 0.05f, diagonal}, {1, 0.1f, {1, 0, 0}}, {1, 0.95f, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Near(Utils::ComputeLocalDirectionOnPath(l, c.segment, c.t), c.expected))
            << c.segment << " @ " << c.t;
    }
    // A reversal cancels the blend; a zero-length segment points north.
    const std::vector<Vector3> back{{0, 0, 0}, {0, 0, 10}, {0, 0, 0}};
    EXPECT_TRUE(Near(Utils::ComputeLocalDirectionOnPath(back, 0, 0.95f), {0, 0, 1}));
    const std::vector<Vector3> stuck{{4, 0, 4}, {4, 0, 4}, {9, 0, 4}};
    EXPECT_TRUE(Near(Utils::ComputeLocalDirectionOnPath(stuck, 0, 0.5f), {0, 0, 1}));
    // Heights count.
    const std::vector<Vector3> ramp{{0, 0, 0}, {0, 10, 10}};
    EXPECT_TRUE(Near(Utils::ComputeLocalDirectionOnPath(ramp, 0, 0.5f), Vector3(0, 1, 1).normalized()));
}

TEST(UtilsPathWalk, StepDirectionFollowsTheDesiredDirection) {
    EXPECT_EQ(Utils::ComputeStepDirection(kStraight, 0, kNorth), 1);
    EXPECT_EQ(Utils::ComputeStepDirection(kStraight, 0, kSouth), -1);
    EXPECT_EQ(Utils::ComputeStepDirection(kStraight, 0, kEast), 1);  // square to the line counts as forward
}

TEST(UtilsPathWalk, SegmentIndexOutsideThePathIsRefused) {
    for (int segment : {-1, 1, 5}) {
        EXPECT_THROW(Utils::ComputeLocalDirectionOnPath(kStraight, segment, 0.5f), std::out_of_range) << segment;
        EXPECT_THROW(Utils::ComputeStepDirection(kStraight, segment, kNorth), std::out_of_range) << segment;
    }
    EXPECT_THROW(Utils::ComputeLocalDirectionOnPath({}, 0, 0.5f), std::out_of_range);
}

TEST(UtilsPathWalk, ExtrapolationGrowsEachEndAlongItsOwnSegment) {
    const std::vector<Vector3> input{{0, 0, 0}, {0, 0, 10}};
    const std::vector<Vector3> expected{{0, 0, -5}, {0, 0, 0}, {0, 0, 10}, {0, 0, 15}};
    EXPECT_EQ(Utils::PathExtrapolation(input, 5), expected);
    EXPECT_EQ(input.size(), 2u);

    const std::vector<Vector3> bent{{0, 0, 0}, {0, 0, 10}, {10, 0, 10}};
    const std::vector<Vector3> grown = Utils::PathExtrapolation(bent, 2);
    ASSERT_EQ(grown.size(), 5u);
    EXPECT_TRUE(Near(grown.front(), {0, 0, -2}));
    EXPECT_TRUE(Near(grown.back(), {12, 0, 10}));

    EXPECT_TRUE(Utils::PathExtrapolation({}, 5).empty());
    const std::vector<Vector3> one{{1, 2, 3}};
    EXPECT_EQ(Utils::PathExtrapolation(one, 5), one);
}

}  // namespace
}  // namespace tarvisk
