/*
 * Drives the guidance line manager through whole frames: creating, recording, selecting, centring,
 * drawing and removing reference lines, and following the parallels around them. Most tests select
 * a line, place the vehicle and call Settle, which alternates frames with waiting for the worker,
 * because the parallels are built on that worker and only used in a later frame. Tests about stale
 * or cached results leave Settle out on purpose to look at the state in between. Positions are
 * chosen against a 3 m spacing, so line n lies at x = 3n until a side shift or a centring offset
 * moves it.
 */
#include "PathManagerFixture.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/controls/Text.h"
#include "guidance/Utils.h"
#include "mapview/UIMarker.h"

namespace tarvisk::testing {
namespace {

using engine::Vector3;
using LineError = PathManager::LineError;
using ParallelType = PathManager::ParallelType;

// Helpers shared by the plain tests and, through inheritance, by the parameterised suites below.
class PathManagerTest : public PathManagerFixture {
protected:
    // The x of every piece of line `order`, for a vehicle driving `direction`.
    std::vector<float> ParallelXs(std::int32_t order, DirectionType direction) {
        // Calls the generator directly, with neither worker nor cache involved, so the geometry
        // can be checked for a line the vehicle is not near.
        std::vector<ParallelPath> lines;
        manager->GenerateParallel(lines, order, direction);
        std::vector<float> xs;
        for (const ParallelPath& line : lines) {
            EXPECT_EQ(line.order, order);
            const auto [lo, hi] = std::minmax_element(line.points->begin(), line.points->end(),
                                                      [](Vector3 a, Vector3 b) { return a.z < b.z; });
            // Extended 10 km beyond A and B; the offset line's ends stand out by up to its distance.
            EXPECT_LE(lo->z, -9999.95f) << "order " << order;
            EXPECT_GE(lo->z, -10006.05f) << "order " << order;
            EXPECT_GE(hi->z, 10099.95f) << "order " << order;
            EXPECT_LE(hi->z, 10106.05f) << "order " << order;
            // The tolerance is one centimetre, the grid the points lie on, plus a little for float
            // error.
            for (const Vector3& p : *line.points) EXPECT_NEAR(p.x, line.points->front().x, 0.011f);
            xs.push_back(LineX(*line.points));
        }
        return xs;
    }
    std::string MarkerText() const {
        // Takes the first label that starts with '#', so labels with other text are passed over;
        // an empty result means that no line number is shown.
        for (const auto& marker : UIMarkerManager::self->uiMarkers)
            if (!marker->GetText().empty() && marker->GetText()[0] == '#') return marker->GetText();
        return {};
    }
    std::size_t DrawnLines() const {
        std::size_t count = 0;
        // Nodes already marked destroyed can still be in the child list, so they are skipped and
        // do not count as drawings.
        for (const auto& child : manager->node().children())
            if (!child->destroyed() && child->GetComponent<PathObject>()) ++count;
        return count;
    }
    // Drives north from (x, z0) to (x, z1) in steps of `step` metres, one frame a step.
    void Drive(float x, float z0, float z1, float step = 1.0f) {
        // The sign of step picks both the end test and the heading, so a negative step drives
        // south from z0 down to z1. It must not be zero, or z never moves. Since each Place runs a
        // frame, a recording in progress sees every position.
        for (float z = z0; step > 0 ? z <= z1 : z >= z1; z += step) Place(x, z, step > 0 ? 0.0f : 180.0f);
    }
};

// The expected x is order * 3 minus the side shift when driving along the line, and plus the shift
// when driving against it: order 1 with shift 0.5 gives 2.5 one way and 3.5 the other.
struct GridCase {
    float sideShift;
    float heading;  // 0: along the line, 180: against it
    std::vector<std::pair<std::int32_t, float>> expected;  // order, x
};

class PathManagerGridTest : public PathManagerTest, public ::testing::WithParamInterface<GridCase> {};

TEST_P(PathManagerGridTest, ParallelsLieOneSpacingApart) {
    const GridCase& c = GetParam();
    SetImplement(3.0f, c.sideShift);
    SelectNorthLine();
    Place(0.2f, 50.0f, c.heading);
    // Read after Place, whose frame takes over the new heading; the same direction is then passed
    // to the generator, as it decides the sign of the side shift.
    const DirectionType direction = manager->GetVehicleDirectionToRefLine();
    EXPECT_EQ(direction, c.heading == 0.0f ? DirectionType::same : DirectionType::opposite);
    for (const auto& [order, x] : c.expected) {
        const std::vector<float> xs = ParallelXs(order, direction);
        ASSERT_EQ(xs.size(), 1u) << "order " << order;
        EXPECT_NEAR(xs[0], x, 0.011f) << "order " << order;
    }
}

INSTANTIATE_TEST_SUITE_P(
    NorthLine, PathManagerGridTest,
    ::testing::Values(GridCase{0.0f, 0.0f, {{0, 0.0f}, {1, 3.0f}, {-1, -3.0f}, {2, 6.0f}, {-2, -6.0f}}},
                      GridCase{0.5f, 0.0f, {{1, 2.5f}, {-1, -3.5f}, {0, -0.5f}}},
                      GridCase{0.5f, 180.0f, {{1, 3.5f}, {-1, -2.5f}, {0, 0.5f}}}));

TEST_F(PathManagerTest, TheReferenceLineItselfIsLineZeroWithoutShift) {
    SelectNorthLine();
    Place(1.0f, 50.0f);
    std::vector<ParallelPath> lines;
    manager->GenerateParallel(lines, 0, DirectionType::same);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].points, manager->GetRefLinePoints()) << "the line's own list, not a copy";
}

TEST_F(PathManagerTest, ALineLyingOnTheReferenceLineIsStillGenerated) {
    // Side shift 0.5 and a grid shifted by 0.5: line 0 of a vehicle driving the line's way lies on
    // the reference line itself.
    SetImplement(3.0f, 0.5f);
    SelectNorthLine();
    Place(0.0f, 50.0f);
    manager->TriggerRefLineOffset();
    ASSERT_NEAR(manager->GetRefLineOffset(), 0.5f, 1e-5f);
    std::vector<ParallelPath> lines;
    manager->GenerateParallel(lines, 0, DirectionType::same);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].points, manager->GetRefLinePoints());
}

TEST_F(PathManagerTest, TheNearestLineIsFollowedAndNumbered) {
    SelectNorthLine();
    struct Case {
        float x;
        std::int32_t factor;
        std::int32_t followed;
    };
    // 4.4 m right: number 1 (and line 1 is nearer); 4.6 m: number 2, and line 2 at 6 m is nearer.
    for (const Case& c : {Case{4.4f, 1, 1}, Case{4.6f, 2, 2}, Case{-3.2f, -1, -1}, Case{0.3f, 0, 0}}) {
        Place(c.x, 50.0f);
        Settle();
        EXPECT_EQ(manager->GetCurrentFactor(), c.factor) << "x " << c.x;
        ASSERT_TRUE(manager->GetClosestPathOrder()) << "x " << c.x;
        EXPECT_EQ(*manager->GetClosestPathOrder(), c.followed) << "x " << c.x;
        ASSERT_TRUE(manager->GetClosestPath());
        EXPECT_NEAR(LineX(*manager->GetClosestPath()), 3.0f * static_cast<float>(c.followed), 0.011f);
        EXPECT_EQ(MarkerText(), "#" + std::to_string(c.followed)) << "x " << c.x;
    }
}

TEST_F(PathManagerTest, TheFollowedLineSwitchesAsSoonAsTheNextIsNearer) {
    SelectNorthLine();
    Place(1.4f, 50.0f);
    Settle();
    ASSERT_EQ(manager->GetClosestPathOrder(), 0);
    const std::int32_t factor = manager->GetCurrentFactor();
    Place(1.6f, 51.0f);
    Frame();
    EXPECT_EQ(manager->GetClosestPathOrder(), 1) << "from the cache, in the same frame";
    EXPECT_EQ(MarkerText(), "#1");
    EXPECT_EQ(factor, 0);
}

TEST_F(PathManagerTest, DriftingAcrossACentredReferenceLineKeepsTheLineNumber) {
    SelectNorthLine();
    Place(2.9f, 50.0f);
    manager->TriggerRefLineOffset();
    ASSERT_NEAR(manager->GetRefLineOffset(), 2.9f, 1e-4f);
    Place(-0.1f, 50.0f);
    Settle();
    ASSERT_EQ(manager->GetCurrentFactor(), -1);
    ASSERT_EQ(manager->GetClosestPathOrder(), -1);
    Place(0.1f, 51.0f);
    Settle();
    EXPECT_EQ(manager->GetCurrentFactor(), -1) << "the tractor is still on line -1";
    EXPECT_EQ(manager->GetClosestPathOrder(), -1);
    EXPECT_NEAR(LineX(*manager->GetClosestPath()), -0.1f, 0.011f);
}

TEST_F(PathManagerTest, CrossingOrTurningEmptiesTheCacheAndRebuildsIt) {
    SelectNorthLine();
    Place(-1.0f, 50.0f);
    Settle();
    ASSERT_EQ(manager->GetClosestPathOrder(), 0);
    // The precondition for the check after the move: a worker still busy from before would make it
    // pass for the wrong reason.
    ASSERT_FALSE(manager->IsWorkerRunning()) << "settled: nothing to build";
    // Crossing the line: the cache goes, and the same frame starts the worker again, although the
    // number stays 0.
    Place(1.0f, 51.0f);
    EXPECT_TRUE(manager->IsWorkerRunning());
    Settle();
    EXPECT_EQ(manager->GetClosestPathOrder(), 0);
    // Turning round with a side shift: the lines move by twice the shift.
    SetImplement(3.0f, 0.5f);
    // SetImplement writes the actuator's fields without telling the manager, so the lines cached
    // for shift 0 are dropped by hand.
    manager->CleanClosestPathInfo();
    Settle();
    EXPECT_NEAR(LineX(*manager->GetClosestPath()), -0.5f, 0.011f);
    ASSERT_FALSE(manager->IsWorkerRunning());
    Place(1.0f, 51.0f, 180.0f);
    EXPECT_TRUE(manager->IsWorkerRunning());
    Settle();
    EXPECT_EQ(manager->GetClosestPathOrder(), 0);
    EXPECT_NEAR(LineX(*manager->GetClosestPath()), 0.5f, 0.011f);
}

TEST_F(PathManagerTest, AResultBuiltForAnEarlierSelectionIsDiscarded) {
    const std::vector<Vector3> east{{-50, 0, 0}, {50, 0, 0}};
    ASSERT_EQ(manager->CreateReferenceLine(east, "east"), LineError::none);
    SelectNorthLine();
    Place(0.5f, 50.0f);  // the frame's step starts the worker; only a later step takes its result
    ASSERT_TRUE(manager->IsWorkerRunning());
    // The worker builds the north line's parallels while the driver picks the other line.
    manager->SelectReferenceLine("east");
    manager->WaitForWorker();
    // Waiting for the worker runs no frame: its result may be finished, but nothing of the north
    // line may show up as followed.
    EXPECT_FALSE(manager->GetClosestPath());
    Settle();
    ASSERT_TRUE(manager->GetClosestPath());
    // The vehicle is at z = 50, so a parallel of the east line keeps one z, whereas a leftover
    // parallel of the north line would run along z and fail in the loop below.
    const float z = manager->GetClosestPath()->front().z;
    for (const Vector3& p : *manager->GetClosestPath()) EXPECT_NEAR(p.z, z, 0.011f) << "a line along x";
    // Adding 0.005 before the remainder lets a value just under a multiple of 3 pass as well:
    // 50.996 becomes 51.001 and leaves 0.001, where the bare remainder would be 2.996.
    EXPECT_EQ(std::fmod(std::fabs(z) + 0.005f, 3.0f) < 0.011f, true) << "one of the east line's parallels: " << z;
}

TEST_F(PathManagerTest, AResultBuiltBeforeAnOffsetChangeIsDiscarded) {
    SelectNorthLine();
    Place(1.2f, 50.0f);
    ASSERT_TRUE(manager->IsWorkerRunning());
    manager->TriggerRefLineOffset();
    manager->WaitForWorker();
    EXPECT_FALSE(manager->GetClosestPath());
    Settle();
    ASSERT_TRUE(manager->GetClosestPath());
    EXPECT_NEAR(LineX(*manager->GetClosestPath()), 1.2f, 0.011f);
}

TEST_F(PathManagerTest, CentringShiftsTheGridUnlessTheShiftIsTiny) {
    SelectNorthLine();
    struct Case {
        float x;
        float offset;
    };
    for (const Case& c : {Case{1.2f, 1.2f}, Case{0.01f, 0.0f}, Case{4.2f, 1.2f}}) {
        manager->ClearRefLineOffset();
        Place(c.x, 50.0f);
        manager->TriggerRefLineOffset();
        EXPECT_NEAR(manager->GetRefLineOffset(), c.offset, 1e-4f) << "x " << c.x;
    }
    manager->ClearRefLineOffset();
    EXPECT_EQ(manager->GetRefLineOffset(), 0.0f);
}

TEST_F(PathManagerTest, ADuplicateNameSelectsTheLaterLineAndIsRemovedWhole) {
    const std::vector<Vector3> first{{0, 0, 0}, {0, 0, 10}};
    const std::vector<Vector3> second{{5, 0, 0}, {5, 0, 10}};
    const std::vector<Vector3> between{{2, 0, 0}, {2, 0, 10}};
    ASSERT_EQ(manager->CreateReferenceLine(first, "twin"), LineError::none);
    ASSERT_EQ(manager->CreateReferenceLine(between, "other"), LineError::none);
    ASSERT_EQ(manager->CreateReferenceLine(second, "twin"), LineError::none);
    manager->ShowOriginalReferenceLine("twin");
    // Showing by name draws both twins, while "other" stays undrawn.
    EXPECT_EQ(DrawnLines(), 2u);
    manager->SelectReferenceLine("twin");
    // Selecting takes the later twin at x = 5, but looking up the points or A and B by name
    // returns the first one at x = 0. Code that mixes the two for a repeated name gets different
    // lines.
    EXPECT_EQ(manager->GetRefLinePoints()->front().x, 5.0f);
    EXPECT_EQ(manager->GetReferenceLine("twin")->front().x, 0.0f);
    EXPECT_EQ(manager->GetReferenceLineABPoints("twin"), (std::vector<Vector3>{{0, 0, 0}, {0, 0, 10}}));
    manager->RemoveRefLine("twin");
    Frame();
    EXPECT_EQ(manager->GetAllNames(), std::vector<std::string>{"other"});
    EXPECT_EQ(DrawnLines(), 0u) << "a removed line leaves no drawing behind";
    EXPECT_FALSE(manager->GetCurrentRefLine());
    EXPECT_FALSE(manager->GetReferenceLine("twin"));
}

TEST_F(PathManagerTest, ALineFromPointsIsExtendedAtBothEnds) {
    const std::vector<Vector3> curve{{0, 0, 0}, {0, 0, 10}, {2, 0, 20}};
    ASSERT_EQ(manager->CreateReferenceLine(curve, "curve"), LineError::none);
    const auto points = manager->GetReferenceLine("curve");
    // The three given points plus one 10 km beyond each end. The last stretch is slanted, so the
    // far end is checked by its distance from the last given point and not by a fixed coordinate.
    ASSERT_EQ(points->size(), 5u);
    EXPECT_EQ(points->front(), Vector3(0, 0, -10000));
    EXPECT_EQ((*points)[1], curve[0]);
    EXPECT_NEAR(Vector3::Distance(points->back(), curve[2]), 10000.0f, 0.01f);
    // A and B stay the points that were given, not the extended ends.
    EXPECT_EQ(manager->GetReferenceLineABPoints("curve"), (std::vector<Vector3>{curve.front(), curve.back()}));
    EXPECT_EQ(manager->GetAllNames(), std::vector<std::string>{"curve"});
}

// Each case breaks a single rule, so the expected reason does not depend on the order in which the
// manager checks them.
struct BadLine {
    const char* what;
    std::vector<Vector3> points;
    std::string name;
    LineError error;
};

class PathManagerBadLineTest : public PathManagerTest, public ::testing::WithParamInterface<BadLine> {};

TEST_P(PathManagerBadLineTest, IsRefusedWithAReasonAndNotStored) {
    const BadLine& c = GetParam();
    EXPECT_EQ(manager->CreateReferenceLine(c.points, c.name), c.error) << c.what;
    EXPECT_EQ(manager->GetReferenceLinesCount(), 0) << c.what;
}

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// One point twice counts as a single point once repeats are dropped. The last case lies
// sqrt(60000² + 80001²), about 100000.8 m, from the first point, just over the limit; 80000 would
// give exactly 100 km.
INSTANTIATE_TEST_SUITE_P(
    Refused, PathManagerBadLineTest,
    ::testing::Values(BadLine{"no name", {{0, 0, 0}, {0, 0, 10}}, "", LineError::noName},
                      BadLine{"no points", {}, "x", LineError::tooFewPoints},
                      BadLine{"one point", {{1, 0, 1}}, "x", LineError::tooFewPoints},
                      BadLine{"one point twice", {{1, 0, 1}, {1, 0, 1}}, "x", LineError::tooFewPoints},
                      BadLine{"NaN", {{0, 0, 0}, {nan, 0, 10}}, "x", LineError::notFinite},
                      BadLine{"infinite", {{0, 0, 0}, {0, 0, -inf}}, "x", LineError::notFinite},
                      BadLine{"beyond 100 km", {{0, 0, 0}, {60000, 0, 80001}}, "x", LineError::tooFar}));

TEST_F(PathManagerTest, RepeatedPointsOfALineAreDroppedSoBothEndsHaveADirection) {
    const std::vector<Vector3> ab{{0, 0, 0}, {0, 0, 0}, {0, 0, 100}, {0, 0, 100}};
    ASSERT_EQ(manager->CreateReferenceLine(ab, "ab"), LineError::none);
    const auto points = manager->GetReferenceLine("ab");
    // Two distinct points and the two extensions. Had the repeats stayed, the first and last
    // stretch would have no length and so no direction to extend along.
    ASSERT_EQ(points->size(), 4u);
    EXPECT_EQ(points->front(), Vector3(0, 0, -10000));
    EXPECT_EQ(points->back(), Vector3(0, 0, 10100));
}

TEST_F(PathManagerTest, ARecordedLineRunsFromAToB) {
    Place(0.0f, 0.0f);
    manager->StartPath();
    EXPECT_TRUE(manager->PathCreationState());
    Drive(0.0f, 1.0f, 20.0f);
    // B is the place at z = 20, so the extended line ends at 10020 even though the vehicle drives
    // on to 25 before finishing.
    manager->MarkPath();
    EXPECT_TRUE(manager->IsPathMarked());
    Drive(0.0f, 21.0f, 25.0f);  // after B: dropped at the end
    ASSERT_TRUE(manager->FinalizePath(ParallelType::curved, "driven"));
    EXPECT_FALSE(manager->IsRecording());
    const auto points = manager->GetReferenceLine("driven");
    ASSERT_TRUE(points);
    EXPECT_NEAR(points->front().z, -10000.0f, 0.01f);
    EXPECT_NEAR(points->back().z, 20.0f + 10000.0f, 0.01f);
    const auto ab = manager->GetReferenceLineABPoints("driven");
    EXPECT_NEAR(ab->at(0).z, 0.0f, 1e-4f);
    EXPECT_NEAR(ab->at(1).z, 20.0f, 1e-4f);

    // A straight line keeps only A and B.
    Place(10.0f, 0.0f);
    manager->StartPath();
    Drive(10.0f, 1.0f, 10.0f);
    // The jump to x = 11 puts a bend into the drive. The straight type must drop it and store A, B
    // and the two extensions, four points.
    Drive(11.0f, 11.0f, 20.0f);
    manager->MarkPath();
    ASSERT_TRUE(manager->FinalizePath(ParallelType::straight, "straight"));
    EXPECT_EQ(manager->GetReferenceLine("straight")->size(), 4u);
}

TEST_F(PathManagerTest, RecordedPointsAreTakenAtTheImplementsCentreEveryHalfMetre) {
    SetImplement(3.0f, 1.0f);
    Place(0.0f, 0.0f);
    manager->StartPath();
    Drive(0.0f, 0.25f, 3.0f, 0.25f);
    // A, then a point each time the implement is strictly farther than 0.5 m from the last one:
    // every third step of 0.25 m.
    EXPECT_EQ(manager->GetRecordedPointCount(), 5);
    manager->MarkPath();
    ASSERT_TRUE(manager->FinalizePath(ParallelType::curved, "shifted"));
    // The pivot drives at x = 0 and the shift of 1.0 puts the implement at x = 1; the extended
    // ends must lie there too.
    for (const Vector3& p : *manager->GetReferenceLine("shifted")) EXPECT_NEAR(p.x, 1.0f, 1e-3f);
}

struct BadRecording {
    const char* what;
    std::vector<Vector3> drive;  // pivot places after A at (0, 0), B marked after the last
    ParallelType type;
};

class PathManagerBadRecordingTest : public PathManagerTest, public ::testing::WithParamInterface<BadRecording> {};

TEST_P(PathManagerBadRecordingTest, IsRejected) {
    const BadRecording& c = GetParam();
    Place(0.0f, 0.0f);
    manager->StartPath();
    for (const Vector3& p : c.drive) Place(p.x, p.z);
    manager->MarkPath();
    EXPECT_FALSE(manager->FinalizePath(c.type, "bad")) << c.what;
    EXPECT_EQ(manager->GetReferenceLinesCount(), 0) << c.what;
    // A refused recording is over as well, so a new one has to begin with StartPath.
    EXPECT_FALSE(manager->IsRecording());
}

// The first case has only A and B, too few for a curve. The second has enough points but no type.
// The third returns to (0, 0), so a straight line from A to B would have no direction.
INSTANTIATE_TEST_SUITE_P(
    Rejected, PathManagerBadRecordingTest,
    ::testing::Values(BadRecording{"B at the second point", {{0, 0, 1}}, ParallelType::curved},
                      BadRecording{"no type", {{0, 0, 1}, {0, 0, 2}, {0, 0, 3}}, ParallelType::none},
                      BadRecording{"back at A",
                                   {{0, 0, 1}, {1, 0, 2}, {2, 0, 1}, {1, 0, 0.4f}, {0, 0, 0}},
                                   ParallelType::straight}));

TEST_F(PathManagerTest, BMarkedAgainAfterUnmarkingCounts) {
    Place(0.0f, 0.0f);
    manager->StartPath();
    Place(0.0f, 1.0f);
    manager->MarkPath();
    // B at z = 1 would be the second point, which is refused in the cases above. The recording can
    // only succeed if unmarking really drops it and the new B at z = 5 counts.
    manager->UnmarkPath();
    EXPECT_FALSE(manager->IsPathMarked());
    Drive(0.0f, 2.0f, 5.0f);
    manager->MarkPath();
    EXPECT_TRUE(manager->FinalizePath(ParallelType::curved, "again"));
}

TEST_F(PathManagerTest, NothingToFinishWithoutARecording) {
    EXPECT_FALSE(manager->FinalizePath(ParallelType::curved, "none"));
    // Marking without a recording has no effect, and after a discard there is again nothing to
    // finish.
    manager->MarkPath();
    EXPECT_FALSE(manager->IsPathMarked());
    Place(0.0f, 0.0f);
    manager->StartPath();
    manager->DiscardPath();
    EXPECT_FALSE(manager->FinalizePath(ParallelType::curved, "none"));
}

TEST_F(PathManagerTest, ShowingALineNeverChangesAListSomeoneHolds) {
    // A recorded curve with many points on straight stretches: the drawing simplifies it.
    std::vector<Vector3> curve;
    // Forty-one points on two straight stretches: north along x = 0 up to z = 20, then diagonally
    // to (20, 40). Most of them can go without changing the shape.
    for (int i = 0; i <= 40; ++i) curve.push_back({i < 20 ? 0.0f : static_cast<float>(i - 20), 0, static_cast<float>(i)});
    ASSERT_EQ(manager->CreateReferenceLine(curve, "curve"), LineError::none);
    const auto held = manager->GetReferenceLine("curve");
    const std::vector<Vector3> before = *held;
    manager->ShowOriginalReferenceLine("curve");
    EXPECT_TRUE(manager->GetRefLines()[0]->state);
    EXPECT_EQ(*held, before) << "the list a worker or the steering may hold";
    const auto shown = manager->GetReferenceLine("curve");
    // Showing the line replaces the stored list by a new, shorter one; whoever holds the old
    // pointer keeps the full points.
    EXPECT_NE(shown, held);
    EXPECT_LT(shown->size(), before.size()) << "the line keeps what the drawing shows";
    EXPECT_EQ(shown->front(), before.front());
    EXPECT_EQ(shown->back(), before.back());
    manager->ShowOriginalReferenceLine(std::nullopt);
    EXPECT_FALSE(manager->GetRefLines()[0]->state);
}

TEST_F(PathManagerTest, TheFollowedLineIsSnapshotAndDrawn) {
    SelectNorthLine();
    Place(2.0f, 50.0f);
    Settle();
    const auto followed = manager->GetClosestPath();
    ASSERT_TRUE(followed);
    // Copies the points, since comparing the held pointer with itself later would not reveal a
    // change made in place.
    const std::vector<Vector3> before = *followed;
    Place(4.0f, 50.0f);
    Settle();
    EXPECT_EQ(*followed, before) << "a followed list is never changed in place";
    EXPECT_EQ(manager->GetClosestPathOrder(), 1);
}

TEST_F(PathManagerTest, CrossTrackDistanceIsNegativeWhenTheLineIsToTheRight) {
    SelectNorthLine();
    Place(-1.0f, 50.0f);
    Settle();
    // The vehicle takes east, north, height, whereas the points of a line keep the height in y and
    // north in z, as in the call below.
    vehicle->SetRealPositionAndHeading({-1.0f, 50.0f, 0.0f}, 0.0f, 0.0f);
    EXPECT_NEAR(manager->GetPivotDistanceFromClosestPath(), -1.0f, 0.011f);
    // The same measure for a free point and direction: from x = 2 facing north the line at x = 0
    // lies to the left, so the distance is positive.
    EXPECT_NEAR(manager->DistanceFromClosestPath({2, 0, 50}, {0, 0, 1}), 2.0f, 0.011f);
}

}  // namespace
}  // namespace tarvisk::testing
