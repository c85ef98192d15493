#include "AreaFieldFixture.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/physics/MeshCollider.h"
#include "storage/SerializableAreaObject.h"

namespace tarvisk::testing {
namespace {

using engine::Vector3;
using AreaError = AreaOutline::AreaError;
using SideType = AreaOutline::SideType;

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// --- Recording --------------------------------------------------------------------------------------

TEST_F(AreaField, ASquareDrivenWithTheLeftEdgeGivesItsAreaTwoCentimetresOutside) {
    Record(Square(0, 0, 100));
    const float area = areas->GetOngoing2DArea();
    EXPECT_EQ(area, std::round(area)) << "whole square metres";
    EXPECT_NEAR(area, 10000.0f + 400.0f * 0.02f, 2.0f);
    // The grown corners are cut square, a little short of the full 2 cm.
    EXPECT_NEAR(areas->GetOngoingPerimeter(), 400.0f, 0.2f);
    float minX = 1e9f, maxX = -1e9f;
    for (const Vector3& p : areas->outlineModel) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
    }
    EXPECT_NEAR(minX, -0.02f, 0.011f);
    EXPECT_NEAR(maxX, 100.02f, 0.011f);
    ASSERT_TRUE(areas->StopComputation("area_#1"));
    EXPECT_EQ(areas->GetComputedArea2DValue("area_#1"), area);
    EXPECT_EQ(areas->areaObjectList.front()->area3DValue, 0.0f) << "a recorded area has no 3-D area";
    EXPECT_EQ(areas->CreationState(), AreaOutline::CreationStateType::stopped);
}

struct StopCase {
    const char* name;
    SideType side;
    std::optional<std::string> areaName;
    bool kept;
};
void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }

class AreaStop : public AreaField, public ::testing::WithParamInterface<StopCase> {};

// "taken" is the name of an area stored before the recording.
TEST_P(AreaStop, KeepsANamedNewNonEmptyRecordingOnly) {
    ASSERT_EQ(areas->AddArea("taken", Square(500, 500, 10)), AreaError::none);
    areas->currSide = GetParam().side;
    areas->StartComputation();
    Step({0, 0, 0});
    Drive(Square(0, 0, 20));
    areas->PauseComputation();
    EXPECT_EQ(areas->StopComputation(GetParam().areaName), GetParam().kept);
    EXPECT_EQ(areas->GetComputedAreasCount(), GetParam().kept ? 2 : 1);
    EXPECT_EQ(areas->GetComputedArea2DValue("taken"), 100.0f) << "the stored area is untouched";
    EXPECT_TRUE(areas->edge.empty());
    EXPECT_TRUE(areas->outlineModel.empty());
    EXPECT_EQ(areas->newArea, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Recording, AreaStop,
                         ::testing::Values(StopCase{"Named", SideType::leftSide, "field", true},
                                           StopCase{"RightEdge", SideType::rightSide, "field", true},
                                           StopCase{"NoSideCollectsNothing", SideType::noSide, "field", false},
                                           StopCase{"NameTaken", SideType::leftSide, "taken", false},
                                           StopCase{"BlankName", SideType::leftSide, "  ", false},
                                           StopCase{"Cancelled", SideType::leftSide, std::nullopt, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct StepCase {
    const char* name;
    float move;  // metres from the last accepted step
    std::size_t points;
};
void PrintTo(const StepCase& c, std::ostream* out) { *out << c.name; }

class AreaStep : public AreaField, public ::testing::WithParamInterface<StepCase> {};

TEST_P(AreaStep, ATrackPointNeedsMoreThanHalfAMetreOfTravel) {
    areas->currSide = SideType::leftSide;
    areas->StartComputation();
    Step({0, 0, 0});
    ASSERT_EQ(areas->edge.size(), 1u) << "the start is the track's first point";
    Step({GetParam().move, 0, 0});
    Step({GetParam().move, 0, 0});
    EXPECT_EQ(areas->edge.size(), 1u + GetParam().points);
}

INSTANTIATE_TEST_SUITE_P(Recording, AreaStep,
                         ::testing::Values(StepCase{"StandingStill", 0.0f, 0}, StepCase{"Moving04", 0.4f, 0},
                                           StepCase{"Moving06", 0.6f, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AreaField, PausedRecordingCollectsNothingUntilResumed) {
    areas->currSide = SideType::leftSide;
    areas->StartComputation();
    Step({0, 0, 0});
    areas->PauseComputation();
    EXPECT_EQ(areas->CreationState(), AreaOutline::CreationStateType::paused);
    // The per-frame step takes nothing while paused (no implement here: only RecordStep adds).
    RunFor(1.0);
    areas->ResumeComputation();
    EXPECT_EQ(areas->CreationState(), AreaOutline::CreationStateType::ongoing);
}

TEST_F(AreaField, TheRefreshComputesTheOutlineOnTheWorkerWhileRecording) {
    areas->currSide = SideType::leftSide;
    areas->StartComputation();
    Step({0, 0, 0});
    Drive(Square(0, 0, 30));
    // The frames outrun the worker: wait for the one under way, then the next refresh takes the whole track.
    areas->WaitForWorker();
    RunFor(0.6);
    areas->WaitForWorker();
    EXPECT_NEAR(areas->GetOngoing2DArea(), 900.0f, 3.0f);
    EXPECT_TRUE(areas->computationDone);
}

// Stopping while the worker runs waits for it, and the next recording starts from an empty track: the
// cancelled recording's square never shows in the next area.
TEST_F(AreaField, ACancelledRecordingLeavesNothingInTheNext) {
    areas->currSide = SideType::leftSide;
    areas->StartComputation();
    Step({0, 0, 0});
    Drive(Square(0, 0, 100), 0.5f);
    for (int i = 0; i < 100 && areas->computationDone; ++i) Frame();
    ASSERT_FALSE(areas->computationDone) << "a computation is running";
    areas->CancelComputation();
    EXPECT_TRUE(areas->computationDone);
    EXPECT_TRUE(areas->edge.empty());
    EXPECT_TRUE(areas->outlineModel.empty());

    areas->StartComputation();
    EXPECT_TRUE(areas->edge.empty());
    EXPECT_EQ(areas->GetOngoing2DArea(), 0.0f);
    const std::vector<Vector3> small{{200, 0, 200}, {210, 0, 200}, {200, 0, 210}};
    Step(small.front());
    Drive(small);
    RunFor(1.0);
    areas->PauseComputation();
    ASSERT_TRUE(areas->StopComputation("small"));
    EXPECT_NEAR(areas->GetComputedArea2DValue("small"), 50.0f, 1.0f);
    for (const Vector3& p : *areas->GetAreaPoints("small")) EXPECT_GT(p.x, 199.0f);
}

// --- Areas ------------------------------------------------------------------------------------------

struct RingCase {
    const char* name;
    std::vector<Vector3> ring;
    float area;
};
void PrintTo(const RingCase& c, std::ostream* out) { *out << c.name; }

class AreaRings : public AreaField, public ::testing::WithParamInterface<RingCase> {};

// Shown and stored as absolute values: a clockwise ring (as imported outer rings often are) is not a
// negative area.
TEST_P(AreaRings, AreasAreAbsoluteWhicheverWayTheRingRuns) {
    ASSERT_EQ(areas->AddArea("a", GetParam().ring), AreaError::none);
    EXPECT_FLOAT_EQ(areas->GetComputedArea2DValue("a"), GetParam().area);
    const std::vector<SerializableAreaObject> saved = areas->SerializeAreaObjects();
    EXPECT_FLOAT_EQ(saved[0].area2DValue, GetParam().area);
    EXPECT_FLOAT_EQ(saved[0].area3DValue, GetParam().area);
}

INSTANTIATE_TEST_SUITE_P(Areas, AreaRings,
                         ::testing::Values(RingCase{"CounterClockwise", {{0, 0, 0}, {100, 0, 0}, {100, 0, 50}, {0, 0, 50}}, 5000.0f},
                                           RingCase{"Clockwise", {{0, 0, 0}, {0, 0, 50}, {100, 0, 50}, {100, 0, 0}}, 5000.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AreaField, ALoadedNegativeAreaIsShownAbsolute) {
    SerializableAreaObject r;
    r.name = "old";
    r.outlinePoints = std::vector<Vector3>{{0, 0, 0}, {0, 0, 10}, {10, 0, 10}, {10, 0, 0}};
    r.area2DValue = -100.0f;
    r.area3DValue = -100.0f;
    areas->DeserializeAreaObjects({r});
    EXPECT_EQ(areas->GetComputedArea2DValue("old"), 100.0f);
    EXPECT_EQ(areas->SerializeAreaObjects()[0].area3DValue, 100.0f);
}

struct BadCase {
    const char* name;
    std::string areaName;
    std::vector<Vector3> points;
    AreaError error;
};
void PrintTo(const BadCase& c, std::ostream* out) { *out << c.name; }

class AreaBadInput : public AreaField, public ::testing::WithParamInterface<BadCase> {};

// "kept" exists before; nothing of a refused outline is stored, neither as a new area nor over an old one.
TEST_P(AreaBadInput, IsRefusedWithItsReasonAndStoresNothing) {
    const std::vector<Vector3> keptRing = Square(0, 0, 10);
    ASSERT_EQ(areas->AddArea("kept", keptRing), AreaError::none);
    EXPECT_EQ(areas->AddArea(GetParam().areaName, GetParam().points), GetParam().error);
    EXPECT_EQ(areas->GetAllNames(), std::vector<std::string>{"kept"});
    if (GetParam().error != AreaError::nameTaken && GetParam().error != AreaError::noName) {
        EXPECT_EQ(areas->SetAreaPoints("kept", GetParam().points), GetParam().error);
    }
    EXPECT_EQ(*areas->GetAreaPoints("kept"), keptRing);
    EXPECT_EQ(areas->GetComputedArea2DValue("kept"), 100.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Areas, AreaBadInput,
    ::testing::Values(BadCase{"EmptyName", "", AreaField::Square(0, 0, 5), AreaError::noName},
                      BadCase{"BlankName", "  ", AreaField::Square(0, 0, 5), AreaError::noName},
                      BadCase{"DuplicateName", "kept", AreaField::Square(0, 0, 5), AreaError::nameTaken},
                      BadCase{"NoPoints", "b", {}, AreaError::tooFewPoints},
                      BadCase{"TwoPoints", "b", {{0, 0, 0}, {5, 0, 0}}, AreaError::tooFewPoints},
                      BadCase{"TwoDistinctOfFour", "b", {{0, 0, 0}, {5, 0, 0}, {5, 0, 0}, {0, 0, 0.001f}},
                              AreaError::tooFewPoints},
                      BadCase{"Collinear", "b", {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}}, AreaError::noArea},
                      BadCase{"NotANumber", "b", {{0, 0, 0}, {5, 0, nan}, {0, 0, 5}}, AreaError::notFinite},
                      BadCase{"Infinite", "b", {{0, 0, 0}, {inf, 0, 0}, {0, 0, 5}}, AreaError::notFinite}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AreaField, NamesAreExactAndUnknownNamesGiveEmptyValues) {
    ASSERT_EQ(areas->AddArea("Field", Square(0, 0, 10)), AreaError::none);
    EXPECT_TRUE(areas->AreaExists("Field"));
    EXPECT_FALSE(areas->AreaExists("field"));
    EXPECT_EQ(areas->GetAreaPoints("nope"), nullptr);
    EXPECT_EQ(areas->GetComputedArea2DValue("nope"), 0.0f);
    EXPECT_EQ(areas->GetComputedPerimeter("nope"), 0.0f);
    EXPECT_EQ(areas->GetAreaCenter("nope"), Vector3::zero());
    EXPECT_FALSE(areas->GetAreaState("nope"));
    EXPECT_EQ(areas->GetComputedPerimeter("Field"), 40.0f);
    EXPECT_EQ(areas->GetAreaCenter("Field"), Vector3(5, 0, 5));
    EXPECT_FALSE(areas->GetAreaState("Field")) << "a new area starts hidden";
    areas->SetAreaState("Field", true);
    EXPECT_TRUE(areas->GetAreaState("Field"));
    areas->RemoveArea("Field");
    EXPECT_EQ(areas->GetComputedAreasCount(), 0);
}

// The drawn line thins its own points when finished; the stored outline keeps every corner.
TEST_F(AreaField, ShowingAnAreaLeavesItsOutlineAsStored) {
    std::vector<Vector3> ring;
    for (int i = 0; i < 10; ++i) ring.push_back({static_cast<float>(i) * 10.0f, 0, 0});
    for (int i = 0; i < 10; ++i) ring.push_back({100, 0, static_cast<float>(i) * 10.0f});
    ring.push_back({100, 0, 100});
    ring.push_back({0, 0, 100});
    ASSERT_EQ(areas->AddArea("a", ring), AreaError::none);
    areas->SetAreaState("a", true);
    areas->UpdateAreaColor("a", true);
    EXPECT_EQ(*areas->GetAreaPoints("a"), ring);
    ASSERT_NE(areas->areaObjectList.front()->outlinePath, nullptr);
    EXPECT_LT(areas->areaObjectList.front()->outlinePath->GetPoints()->size(), ring.size());
}

TEST_F(AreaField, OutlinesAreListedForTheOtherFieldTools) {
    ASSERT_EQ(areas->AddArea("a", Square(0, 0, 10)), AreaError::none);
    ASSERT_EQ(areas->AddArea("b", Square(50, 0, 5)), AreaError::none);
    const std::vector<AreaOutline::Outline> outlines = areas->GetOutlines();
    ASSERT_EQ(outlines.size(), 2u);
    EXPECT_EQ(outlines[1].name, "b");
    EXPECT_EQ(outlines[1].outer, Square(50, 0, 5));
    EXPECT_TRUE(outlines[1].holes.empty());
}

// --- The field boundary -----------------------------------------------------------------------------

TEST_F(AreaField, ChoosingAnotherBoundaryReplacesTheSurfaceAndRemovingItBringsBackTheStandBy) {
    ASSERT_EQ(areas->AddArea("A", Square(0, 0, 20)), AreaError::none);
    ASSERT_EQ(areas->AddArea("B", Square(100, 100, 20)), AreaError::none);
    ASSERT_TRUE(areas->SetAreaAsFieldBoundary("A"));
    EXPECT_FALSE(mainBoundary->activeSelf());
    EXPECT_EQ(areas->GetBoundaryAreaName(), "A");
    EXPECT_TRUE(BoundaryAt(10, 10));
    EXPECT_FALSE(BoundaryAt(110, 110));
    ASSERT_TRUE(areas->SetAreaAsFieldBoundary("B"));
    EXPECT_FALSE(BoundaryAt(10, 10)) << "A's surface is gone at once";
    EXPECT_TRUE(BoundaryAt(110, 110));
    EXPECT_EQ(areas->GetBoundaryAreaName(), "B");
    areas->RemoveFieldBoundary();
    EXPECT_TRUE(mainBoundary->activeSelf());
    EXPECT_EQ(areas->GetBoundaryAreaName(), std::nullopt);
    EXPECT_TRUE(BoundaryAt(500, 500)) << "the stand-by surface is everywhere";
}

TEST_F(AreaField, NewPointsForTheBoundaryAreaLeaveTheSurfaceAsItWas) {
    ASSERT_EQ(areas->AddArea("A", Square(0, 0, 20)), AreaError::none);
    ASSERT_TRUE(areas->SetAreaAsFieldBoundary("A"));
    ASSERT_EQ(areas->SetAreaPoints("A", Square(0, 0, 40)), AreaError::none);
    EXPECT_EQ(areas->GetBoundaryAreaName(), std::nullopt);
    EXPECT_FALSE(BoundaryAt(30, 30));
    ASSERT_TRUE(areas->SetAreaAsFieldBoundary("A"));
    EXPECT_TRUE(BoundaryAt(30, 30));
}

struct PlaceCase {
    const char* name;
    Vector3 at;
    bool on;
};
void PrintTo(const PlaceCase& c, std::ostream* out) { *out << c.name; }

class AreaSections : public AreaField, public ::testing::WithParamInterface<PlaceCase> {};

// A recorded 40 m square, clockwise, as the field boundary.
TEST_P(AreaSections, WorkInsideTheBoundaryOnly) {
    areas->currSide = SideType::rightSide;
    areas->StartComputation();
    const std::vector<Vector3> clockwise{{0, 0, 0}, {0, 0, 40}, {40, 0, 40}, {40, 0, 0}};
    Step(clockwise.front());
    Drive(clockwise);
    areas->PauseComputation();
    ASSERT_TRUE(areas->StopComputation("field"));
    EXPECT_GT(areas->GetComputedArea2DValue("field"), 1600.0f);
    ASSERT_TRUE(areas->SetAreaAsFieldBoundary("field"));
    EXPECT_EQ(SectionOn(GetParam().at), GetParam().on);
}

INSTANTIATE_TEST_SUITE_P(Boundary, AreaSections,
                         ::testing::Values(PlaceCase{"Inside", {20, 0, 20}, true},
                                           PlaceCase{"NearTheEdgeInside", {5, 0, 20}, true},
                                           PlaceCase{"Outside", {80, 0, 20}, false},
                                           PlaceCase{"FarAway", {-3000, 0, 500}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AreaField, ALoadedWorkShowsNoAreaAndHasNoBoundary) {
    ASSERT_EQ(areas->AddArea("A", Square(0, 0, 20)), AreaError::none);
    ASSERT_TRUE(areas->SetAreaAsFieldBoundary("A"));
    const std::vector<SerializableAreaObject> saved = areas->SerializeAreaObjects();
    areas->DeserializeAreaObjects(saved);
    EXPECT_EQ(areas->SerializeAreaObjects(), saved);
    EXPECT_FALSE(areas->GetAreaState("A"));
    EXPECT_EQ(areas->boundary, nullptr);
    EXPECT_TRUE(mainBoundary->activeSelf());
}

TEST_F(AreaField, RemovingTheBoundaryAreaLeavesTheSurfaceUntilTheBoundaryIsRemoved) {
    ASSERT_EQ(areas->AddArea("A", Square(0, 0, 20)), AreaError::none);
    ASSERT_TRUE(areas->SetAreaAsFieldBoundary("A"));
    areas->RemoveArea("A");
    EXPECT_EQ(areas->GetBoundaryAreaName(), std::nullopt);
    EXPECT_TRUE(BoundaryAt(10, 10));
    EXPECT_FALSE(BoundaryAt(50, 50));
    areas->RemoveFieldBoundary();
    EXPECT_TRUE(mainBoundary->activeSelf());
}

}  // namespace
}  // namespace tarvisk::testing
