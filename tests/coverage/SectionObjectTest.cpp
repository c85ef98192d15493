#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "coverage/SectionObject.h"
#include "coverage/SectionTemplates.h"
#include "engine/Engine.h"
#include "engine/controls/Text.h"
#include "engine/physics/MeshCollider.h"
#include "engine/scene/Mesh.h"
#include "engine/scene/MeshRenderer.h"
#include "engine/time/ManualClock.h"
#include "support/FrameLoopDriver.h"

namespace tarvisk {
namespace {

using namespace engine;
using testing::FrameLoopDriver;

constexpr double kFrame = 0.02;

struct Report {
    double time;
    int id;
    bool state;
};

class RecordingSectionListener : public ISectionState {
public:
    explicit RecordingSectionListener(const Engine& e) : engine(e) {}
    void OnSectionStateChanged(std::int32_t id, bool state) override { reports.push_back({engine.time().time, id, state}); }
    const Engine& engine;
    std::vector<Report> reports;
};

// A section of the given width on an implement node at the origin heading north, over flat tagged surfaces.
class SectionField : public ::testing::Test {
protected:
    SectionField() : engine(clock, 1), implement(engine.scene().CreateNode("implement")), listener(engine) {}

    // A horizontal rectangle x0…x1 × z0…z1 at height y.
    Node& Surface(const char* tag, float x0, float x1, float z0, float z1, float y, int layer = 0) {
        auto mesh = std::make_shared<Mesh>();
        mesh->SetVertices({{x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0}});
        mesh->SetTriangles({0, 1, 2, 0, 2, 3});
        Node& n = engine.scene().CreateNode(tag);
        n.SetTag(tag);
        n.SetLayer(layer);
        n.AddComponent<MeshCollider>(mesh);
        return n;
    }
    Node& Boundary(float x0 = -50, float x1 = 50, float z0 = -50, float z1 = 50) {
        return Surface("FieldBoundary", x0, x1, z0, z1, -0.05f);
    }
    Node& Coverage(float x0, float x1, float z0 = -50, float z1 = 50) { return Surface("Cultivation", x0, x1, z0, z1, 0.05f); }
    Node& Exclusion(float x0, float x1, float y = 0.06f) { return Surface("ExcludedArea", x0, x1, -50, 50, y); }

    SectionObject& MakeSection(int sensitivity, float width = 2.0f, int id = 1) {
        SectionObject& s = SectionObject::Init(implement, 0.0f, width, sensitivity, id);
        s.SetListener(&listener);
        return s;
    }
    void RunFor(double seconds) { FrameLoopDriver::RunFor(engine.loop(), clock, seconds, kFrame); }
    // Runs until the clock reads `t` (absolute).
    void RunUntil(double t) { RunFor(t - clock.Now()); }

    ManualClock clock;
    Engine engine;
    Node& implement;
    RecordingSectionListener listener;
};

struct FieldCase {
    const char* name;
    bool boundary;
    float coverFromX;  // coverage over x ≥ this (a 2 m section spans −1…1); > 1 for none
    int sensitivity;
    float efficiency;
    bool on;
};
void PrintTo(const FieldCase& c, std::ostream* out) { *out << c.name; }

class SectionFieldCases : public SectionField, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(SectionFieldCases, EfficiencyAndState) {
    const FieldCase& c = GetParam();
    if (c.boundary) Boundary();
    if (c.coverFromX <= 1.0f) Coverage(c.coverFromX, 50);
    SectionObject& s = MakeSection(c.sensitivity);
    RunFor(0.15);
    EXPECT_FLOAT_EQ(s.GetEfficiency(), c.efficiency);
    EXPECT_EQ(s.GetSectionState(), c.on);
    EXPECT_EQ(s.mainBlockMaterial->color(), c.on ? SectionObject::OnColor : SectionObject::OffColor);
}

INSTANTIATE_TEST_SUITE_P(
    Section, SectionFieldCases,
    ::testing::Values(FieldCase{"UnworkedInsideBoundary", true, 2, 100, 100, true},
                      FieldCase{"HalfCoveredAt100", true, 0, 100, 50, false},
                      FieldCase{"HalfCoveredAt51", true, 0, 51, 50, false},
                      FieldCase{"HalfCoveredAt50", true, 0, 50, 50, true},
                      FieldCase{"FullyCovered", true, -1, 1, 0, false},
                      FieldCase{"OutsideBoundary", false, 2, 1, 0, false},
                      FieldCase{"Sensitivity0OutsideBoundary", false, 2, 0, 0, true},
                      FieldCase{"Sensitivity0FullyCovered", true, -1, 0, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct StackCase {
    const char* name;
    float exclusionY;  // NaN: none
    float coverageY;   // NaN: none
    bool workable;
};
void PrintTo(const StackCase& c, std::ostream* out) { *out << c.name; }

class SectionStackCases : public SectionField, public ::testing::WithParamInterface<StackCase> {};

// What counts is which surfaces a ray met, not the order it met them in.
TEST_P(SectionStackCases, WorkableWhateverTheOrder) {
    const StackCase& c = GetParam();
    Boundary();
    if (c.exclusionY == c.exclusionY) Exclusion(-50, 50, c.exclusionY);
    if (c.coverageY == c.coverageY) Surface("Cultivation", -50, 50, -50, 50, c.coverageY);
    // Surfaces of other kinds are passed through: the vehicle above, a guidance line on the ground.
    Surface("Vehicle", -50, 50, -50, 50, 1.5f);
    Surface("Untagged", -50, 50, -50, 50, 0.1f);
    SectionObject& s = MakeSection(100);
    RunFor(0.15);
    EXPECT_FLOAT_EQ(s.GetEfficiency(), c.workable ? 100 : 0);
}

constexpr float kNone = std::numeric_limits<float>::quiet_NaN();
INSTANTIATE_TEST_SUITE_P(Section, SectionStackCases,
                         ::testing::Values(StackCase{"BoundaryOnly", kNone, kNone, true},
                                           StackCase{"ExclusionAboveBoundary", 0.06f, kNone, false},
                                           StackCase{"ExclusionBelowBoundary", -0.5f, kNone, false},
                                           StackCase{"CoverageAboveBoundary", kNone, 0.05f, false},
                                           StackCase{"CoverageBelowBoundary", kNone, -0.5f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SectionField, SurfacesOnTheIgnoredLayerAreNotSeen) {
    Boundary();
    Surface("Cultivation", -50, 50, -50, 50, 0.05f, PhysicsWorld::IgnoreRaycastLayer);
    SectionObject& s = MakeSection(100);
    RunFor(0.15);
    EXPECT_FLOAT_EQ(s.GetEfficiency(), 100);
}

TEST_F(SectionField, ManySurfacesAtOneHeightCountOnce) {
    Boundary();
    // Touching coverage passes at the same height over the right half only.
    for (int i = 0; i < 12; ++i) Coverage(0, 50);
    SectionObject& s = MakeSection(50);
    RunFor(0.15);
    EXPECT_FLOAT_EQ(s.GetEfficiency(), 50);
}

struct AheadCase {
    const char* name;
    float direction;
    float heading;  // degrees
    Vector3 centre; // expected middle of the look-ahead line, section at the origin
};
void PrintTo(const AheadCase& c, std::ostream* out) { *out << c.name; }

class SectionAheadCases : public SectionField, public ::testing::WithParamInterface<AheadCase> {};

TEST_P(SectionAheadCases, LookAheadLine) {
    const AheadCase& c = GetParam();
    implement.SetEulerAngles({0, c.heading, 0});
    SectionObject& s = MakeSection(100, 4.0f);
    s.SetAheadDistance(2.0f);
    s.SetMovementDirection(c.direction);
    Vector3 e1, e2;
    s.GetLookAheadLine(e1, e2);
    Vector3 mid = (e1 + e2) * 0.5f;
    EXPECT_NEAR(mid.x, c.centre.x, 1e-5f);
    EXPECT_NEAR(mid.z, c.centre.z, 1e-5f);
    EXPECT_NEAR(Vector3::Distance(e1, e2), 4.0f, 1e-5f);
    // E1 is the left end, E2 the right one.
    Vector3 rightward = e2 - e1;
    Vector3 right = implement.right();
    EXPECT_NEAR(Vector3::Dot(rightward.normalized(), right), 1.0f, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Section, SectionAheadCases,
                         ::testing::Values(AheadCase{"Forward", 1, 0, {0, 0, 2.01f}},
                                           AheadCase{"Reversing", -1, 0, {0, 0, -2.01f}},
                                           AheadCase{"NotYetKnown", 0, 0, {0, 0, 0}},
                                           AheadCase{"ForwardHeadingEast", 1, 90, {2.01f, 0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A strip of coverage right where the forward look-ahead line falls, 2.01 m ahead.
TEST_F(SectionField, TheLineIsCastWhereTheDirectionPutsIt) {
    Boundary();
    Coverage(-50, 50, 1.99f, 2.03f);
    struct {
        float direction;
        bool on;
    } cases[] = {{1, false}, {-1, true}, {0, true}};
    for (const auto& c : cases) {
        SectionObject& s = MakeSection(100);
        s.SetAheadDistance(2.0f);
        s.SetMovementDirection(c.direction);
        RunFor(0.15);
        EXPECT_EQ(s.GetSectionState(), c.on) << "direction " << c.direction;
        s.node().DestroyImmediate();
    }
}

TEST_F(SectionField, ManualStateOverridesTheField) {
    struct {
        bool boundary;
        ManualState manual;
        bool on;
    } cases[] = {{true, ManualState::inactive, false},
                 {false, ManualState::inactive, false},
                 {false, ManualState::active, true}};
    for (const auto& c : cases) {
        Node* boundary = c.boundary ? &Boundary() : nullptr;
        SectionObject& s = MakeSection(0);
        s.SetControlMode(ControlMode::manual);
        s.SetManualState(c.manual);
        EXPECT_EQ(s.GetSectionState(), c.on) << "answered at once";
        RunFor(0.15);
        EXPECT_EQ(s.sectionState, c.on);
        EXPECT_EQ(s.GetSectionState(), c.on);
        EXPECT_EQ(s.mainBlockMaterial->color(), c.on ? SectionObject::OnColor : SectionObject::OffColor);
        s.node().DestroyImmediate();
        if (boundary) boundary->DestroyImmediate();
    }
}

TEST_F(SectionField, ManualStateReachesTheReportedStateWithTheNextEvaluation) {
    Boundary();
    SectionObject& s = MakeSection(100);
    RunFor(0.5);
    ASSERT_TRUE(s.sectionState);
    s.SetControlMode(ControlMode::manual);
    s.SetManualState(ManualState::inactive);
    EXPECT_FALSE(s.GetSectionState());
    EXPECT_TRUE(s.sectionState);
    RunFor(0.12);
    EXPECT_FALSE(s.sectionState);
    ASSERT_EQ(listener.reports.size(), 2u);
    EXPECT_FALSE(listener.reports[1].state);
}

TEST_F(SectionField, EvaluatesEveryTenthOfASecondFromCreation) {
    Boundary();
    Node& cover = Coverage(-50, 50);
    cover.SetActive(false);
    RunUntil(0.03);
    SectionObject& s = MakeSection(100);
    // Created at 0.03 mid-frame: the first cast runs in this frame's timers, the next ones on the 0.1 s grid.
    RunUntil(0.06);
    EXPECT_TRUE(s.sectionState);
    cover.SetActive(true);
    RunUntil(0.12);
    EXPECT_TRUE(s.sectionState) << "the next cast is due at 0.13";
    RunUntil(0.16);
    EXPECT_FALSE(s.sectionState);
}

TEST_F(SectionField, ShortFlipsAreNotReportedAndALastingOneOnceAfterTheQuarterSecond) {
    Boundary();
    Node& cover = Coverage(-50, 50);
    cover.SetActive(false);
    SectionObject& s = MakeSection(100, 2.0f, 7);
    RunUntil(0.04);
    // The first change goes out at once.
    ASSERT_EQ(listener.reports.size(), 1u);
    EXPECT_TRUE(listener.reports[0].state);
    EXPECT_EQ(listener.reports[0].id, 7);
    const double first = listener.reports[0].time;
    EXPECT_LE(first, 0.03);

    // Off at the cast at 0.1, on again at the cast at 0.2: both within a quarter second of the report.
    cover.SetActive(true);
    RunUntil(0.14);
    EXPECT_FALSE(s.sectionState);
    cover.SetActive(false);
    RunUntil(1.0);
    EXPECT_TRUE(s.sectionState);
    EXPECT_EQ(listener.reports.size(), 1u);

    // Long after: a change is reported at its evaluation ...
    cover.SetActive(true);
    RunUntil(1.14);
    ASSERT_EQ(listener.reports.size(), 2u);
    EXPECT_FALSE(listener.reports[1].state);
    const double second = listener.reports[1].time;
    // ... and the lasting change right after it waits for the quarter second, then goes out once.
    cover.SetActive(false);
    RunUntil(3.0);
    ASSERT_EQ(listener.reports.size(), 3u);
    EXPECT_TRUE(listener.reports[2].state);
    EXPECT_GT(listener.reports[2].time, second + SectionObject::NotificationMinPeriod);
    EXPECT_LE(listener.reports[2].time, second + SectionObject::NotificationMinPeriod + kFrame + 1e-9);
}

struct StaleCase {
    const char* name;
    int sensitivity;
    bool on;
};
void PrintTo(const StaleCase& c, std::ostream* out) { *out << c.name; }

class SectionStaleCases : public SectionField, public ::testing::WithParamInterface<StaleCase> {};

// Hits of a batch never leak into the next one, however many slots the earlier batch filled.
TEST_P(SectionStaleCases, MovingOffCoverageKeepsNoEarlierHit) {
    const StaleCase& c = GetParam();
    // Place A: guidance lines and coverage over the boundary (four hits per ray: line, line, coverage, boundary).
    Boundary(-10, 10, -10, 10);
    Surface("Untagged", -10, 10, -10, 10, 0.2f);
    Surface("Untagged", -10, 10, -10, 10, 0.1f);
    Coverage(-10, 10, -10, 10);
    // Place B, 100 m east: unworked field. Place C, 200 m east: no boundary at all.
    Boundary(90, 110, -10, 10);
    SectionObject& s = MakeSection(c.sensitivity);
    RunFor(0.15);
    ASSERT_FLOAT_EQ(s.GetEfficiency(), 0);
    ASSERT_EQ(s.GetSectionState(), c.on);

    implement.SetPosition({100, 0, 0});
    RunFor(0.1);
    EXPECT_FLOAT_EQ(s.GetEfficiency(), 100) << "a stale coverage hit would keep it off";
    EXPECT_TRUE(s.GetSectionState());

    // Back over A, then outside every boundary.
    implement.SetPosition({0, 0, 0});
    RunFor(0.1);
    implement.SetPosition({200, 0, 0});
    RunFor(0.1);
    EXPECT_FLOAT_EQ(s.GetEfficiency(), 0) << "a stale boundary hit would count as workable";
    EXPECT_EQ(s.GetSectionState(), c.on);
}

INSTANTIATE_TEST_SUITE_P(Section, SectionStaleCases,
                         ::testing::Values(StaleCase{"Sensitivity50", 50, false}, StaleCase{"Sensitivity0", 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SectionField, ADestroyedSurfaceNoLongerCounts) {
    Boundary();
    Node& cover = Coverage(-50, 50);
    SectionObject& s = MakeSection(100);
    // Cast in this frame's timers; the surface goes before the next frame evaluates.
    engine.RunFrame();
    cover.DestroyImmediate();
    RunFor(kFrame);
    EXPECT_FLOAT_EQ(s.GetEfficiency(), 100);
}

TEST_F(SectionField, ASectionDestroyedBeforeItsRaysAreCastLeavesTheOthersAlone) {
    Boundary();
    SectionObject& kept = MakeSection(100, 2.0f, 1);
    SectionObject& gone = MakeSection(100, 2.0f, 2);
    // The first frame's timers queue both sections' rays for the next frame.
    engine.RunFrame();
    gone.node().DestroyImmediate();
    RunFor(kFrame);
    EXPECT_TRUE(kept.GetSectionState());
    ASSERT_EQ(listener.reports.size(), 1u);
    EXPECT_EQ(listener.reports[0].id, 1);
}

TEST_F(SectionField, SectionsMadeAtDifferentTimesEachKeepTheirOwnGrid) {
    Boundary();
    Node& cover = Coverage(-50, 50);
    cover.SetActive(false);
    SectionObject& early = MakeSection(100, 2.0f, 1);
    RunUntil(0.05);
    SectionObject& late = MakeSection(100, 2.0f, 2);
    RunUntil(0.08);
    ASSERT_TRUE(early.sectionState);
    ASSERT_TRUE(late.sectionState);
    cover.SetActive(true);
    // early casts at 0.1, late at 0.15.
    RunUntil(0.14);
    EXPECT_FALSE(early.sectionState);
    EXPECT_TRUE(late.sectionState);
    RunUntil(0.18);
    EXPECT_FALSE(late.sectionState);
}

TEST_F(SectionField, InitPlacesScalesAndLabelsTheBlock) {
    struct {
        float width;
        Vector3 labelScale;
    } cases[] = {{0.5f, {1, 0.5f, 0.5f}}, {1.0f, {1, 1, 0.5f}}, {4.0f, {0.25f, 1, 0.5f}}};
    int id = 1;
    for (const auto& c : cases) {
        SectionObject& s = SectionObject::Init(implement, 1.5f, c.width, 80, id);
        Node& n = s.node();
        EXPECT_EQ(n.parent(), &implement);
        EXPECT_EQ(n.localPosition(), Vector3(1.5f, 0, 0));
        EXPECT_EQ(n.localScale(), Vector3(c.width, 1, 1));
        EXPECT_EQ(s.sectionWidth, c.width);
        EXPECT_EQ(s.sensitivity, 80);
        EXPECT_EQ(s.sectionId, id);
        ASSERT_NE(s.text, nullptr);
        EXPECT_EQ(s.text->text(), std::to_string(id));
        EXPECT_EQ(n.Find("Canvas/Text")->localScale(), c.labelScale);
        EXPECT_EQ(s.raycastCommands.size(), 100u);
        EXPECT_EQ(s.raycastHits.size(), 1000u);
        ++id;
    }
}

TEST_F(SectionField, InitialStateAndOwnMaterials) {
    SectionObject& a = MakeSection(100);
    SectionObject& b = MakeSection(100);
    EXPECT_FALSE(a.sectionState);
    EXPECT_FALSE(a.notifiedState);
    EXPECT_EQ(a.controlMode, ControlMode::automatic);
    EXPECT_EQ(a.manualState, ManualState::active);
    EXPECT_FLOAT_EQ(a.aheadDistance.load(), 0.01f);
    EXPECT_EQ(a.movementDir, 0.0f);
    EXPECT_EQ(a.mainBlockMaterial->color(), Color::blue());
    EXPECT_EQ(a.sideBlock1Material->color(), Color::black());
    EXPECT_EQ(a.sideBlock2Material->color(), Color::black());
    EXPECT_EQ(a.mainBlock->sharedMaterial(), a.mainBlockMaterial);
    EXPECT_NE(a.mainBlockMaterial, b.mainBlockMaterial);
    a.SetColor(Color::green());
    EXPECT_EQ(a.mainBlock->sharedMaterial()->color(), Color::green());
    EXPECT_EQ(b.mainBlockMaterial->color(), Color::blue());
    EXPECT_EQ(a.sideBlock1Material->color(), Color::black());
}

TEST_F(SectionField, DestroyedSectionStopsItsTimerAndIsNoLongerReported) {
    Boundary();
    SectionObject& s = MakeSection(100);
    const void* owner = &s;
    EXPECT_TRUE(engine.timers().HasAny(owner));
    s.node().Destroy();
    RunFor(0.5);
    EXPECT_FALSE(engine.timers().HasAny(owner));
    EXPECT_TRUE(listener.reports.empty());
}

TEST_F(SectionField, AheadDistanceMayBeWrittenFromAnotherThread) {
    SectionObject& s = MakeSection(100);
    std::thread writer([&] {
        for (int i = 0; i < 1000; ++i) s.SetAheadDistance(static_cast<float>(i % 7));
    });
    for (int i = 0; i < 10; ++i) engine.RunFrame();
    writer.join();
    EXPECT_FLOAT_EQ(s.aheadDistance.load(), 999 % 7 + 0.01f);
}

}  // namespace
}  // namespace tarvisk
