/*
 * Feeds hand-made implement positions to a CultivationManager over flat colliders and checks the
 * recorded area, the mesh vertices, the split into passes and the saved form. Start sets the
 * previous edges and begins recording; At and Drive then send steps to RecordStep, which lays
 * strips that later steps find as done ground. Surfaces have to exist before the steps that cross
 * them, since their tags decide what is workable. For saving, FlushData comes first, and
 * SerializeCultivationObjects then hands out what was flushed. The tests also read and set the
 * manager's own lists and previous edges directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "coverage/CultivationManager.h"
#include "coverage/CultivationObject.h"
#include "coverage/MeshHolder.h"
#include "coverage/MeshSerializer.h"
#include "engine/Engine.h"
#include "engine/log/Log.h"
#include "engine/log/LogCapture.h"
#include "engine/physics/MeshCollider.h"
#include "engine/scene/Mesh.h"
#include "engine/scene/Node.h"
#include "engine/time/ManualClock.h"

namespace tarvisk {
namespace {

using engine::LogCapture;
using engine::LogLevel;
using engine::Vector3;

// A recording on flat tagged surfaces, driven by hand: the implement heads north with its right edge
// at x = +3 and its left edge at x = −3 (6 m), both edges at the pivot's z.
class CultivationField : public ::testing::Test {
protected:
    // Both templates are registered before the manager exists and before a test creates any pass
    // or mesh holder.
    void SetUp() override {
        consoleWasEnabled = engine::Log::IsConsoleEnabled();
        engine::Log::SetConsoleEnabled(false);
        MeshHolder::RegisterTemplate(eng.templates());
        CultivationObject::RegisterTemplate(eng.templates());
        manager = &eng.scene().CreateNode("CultivationManager").AddComponent<CultivationManager>();
    }
    void TearDown() override { engine::Log::SetConsoleEnabled(consoleWasEnabled); }

    // Makes a flat rectangle at height y from two triangles that share the diagonal from corner 0
    // to corner 2. The corners run clockwise seen from above, so both triangles face up. The tag
    // tells the manager what kind of ground it is.
    engine::Node& Surface(const char* tag, float x0, float x1, float z0, float z1, float y) {
        auto mesh = std::make_shared<engine::Mesh>();
        mesh->SetVertices({{x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0}});
        mesh->SetTriangles({0, 1, 2, 0, 2, 3});
        engine::Node& n = eng.scene().CreateNode(tag);
        n.SetTag(tag);
        n.AddComponent<engine::MeshCollider>(mesh);
        return n;
    }
    // Lies at −0.05, below the coverage at 0.05 and the exclusion at 0.06, so a ray from above
    // meets those first.
    void Boundary() { Surface("FieldBoundary", -100, 100, -100, 100, -0.05f); }

    // The implement at z, centre x, with the receiver at `height`; right edge first.
    void At(float z, float x = 0.0f, float height = 0.0f, float halfWidth = 3.0f) {
        // The edges are given as x, height, z, but the receiver position as x, z, height. At(0.5f)
        // sends the edges (3, 0, 0.5) and (−3, 0, 0.5) with the receiver at (0, 0.5, 0).
        manager->RecordStep({x + halfWidth, 0, z}, {x - halfWidth, 0, z}, {x, z, height}, jumps);
    }
    void Start(float z = 0.0f, float x = 0.0f) {
        At(z, x);
        // No implement: the start takes the edges of the last step.
        manager->prevEdges = {Vector3(x + 3, 0.05f, z), Vector3(x - 3, 0.05f, z)};
        manager->prevRealPos = {x, z, 0};
        manager->StartCultivation();
    }
    // Drives north from z0 to z1 in steps of `step`, the receiver climbing `grade` per metre.
    void Drive(float z0, float z1, float step = 0.5f, float grade = 0.0f, float x = 0.0f) {
        // Rounded, because a float quotient can fall just short of a whole number and truncation
        // would then lose a step. From 0 to 50 in steps of 0.37 gives 135 steps, ending at 49.95.
        const int n = static_cast<int>(std::lround(std::fabs(z1 - z0) / step));
        const float dir = z1 > z0 ? 1.0f : -1.0f;
        for (int i = 1; i <= n; ++i) {
            // Worked out from the index and not by adding up steps, so rounding errors do not
            // build up along the drive.
            const float z = z0 + dir * step * static_cast<float>(i);
            At(z, x, grade * std::fabs(z - z0));
        }
    }
    // Sums over all passes, so a test notices new triangles whichever pass they land in.
    std::size_t Vertices() const {
        std::size_t n = 0;
        for (const CultivationObject* pass : manager->cultivationList) n += pass->GetVertexCount();
        return n;
    }

    engine::ManualClock clock;
    engine::Engine eng{clock, 1};
    CultivationManager* manager = nullptr;
    // Passed along with every step. A test raises it to tell the manager that the position has
    // jumped since the last step.
    std::uint64_t jumps = 0;
    bool consoleWasEnabled = true;
};

// One drive of 10 m with a 6 m implement, and the area and efficiency expected from it.
struct DriveCase {
    const char* name;
    bool boundary;
    // Coverage already there over x = 0 … 3 (the right half).
    bool rightHalfDone;
    // Climb per metre driven; at 0.1 the receiver ends 1 m higher after 10 m.
    float grade;
    float area;
    float efficacy;
};

class CultivationDrive : public CultivationField, public ::testing::WithParamInterface<DriveCase> {};

TEST_P(CultivationDrive, RecordsTheWorkableShareOfTheStrip) {
    const DriveCase c = GetParam();
    if (c.boundary) Boundary();
    if (c.rightHalfDone) Surface("Cultivation", 0, 3, -100, 100, 0.05f);
    Start();
    Drive(0, 10, 0.5f, c.grade);
    // The tolerance is relative plus a small constant, so the case with an expected area of 0
    // still has some room.
    EXPECT_NEAR(manager->GetCultivatedArea(), c.area, c.area * 1e-4f + 1e-4f);
    EXPECT_NEAR(manager->GetWorkEfficiency(), c.efficacy, 1e-4f);
    // Even without a boundary, where nothing is recorded, the start leaves one pass in the list.
    ASSERT_EQ(manager->cultivationList.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CultivationDrive,
    ::testing::Values(DriveCase{"NewGround", true, false, 0.0f, 60.0f, 1.0f},
                      DriveCase{"HalfOverDoneGround", true, true, 0.0f, 30.0f, 0.5f},
                      DriveCase{"TenPercentGrade", true, false, 0.1f, 60.0f * std::sqrt(1.01f), 1.0f},
                      DriveCase{"OutsideTheBoundary", false, false, 0.0f, 0.0f, 0.0f}),
    [](const auto& info) { return std::string(info.param.name); });

// The strip meets the field's edge and an exclusion where they lie, not up to a 0.3 m step beyond or
// short of them: a 6 m implement driven north in 0.37 m steps across a boundary from z = 10.1 to 40.05,
// with an exclusion from 20.02 to 25.01 in its way, covers the field's 6 m × 24.96 m.
TEST_F(CultivationField, TheStripStartsAndEndsAtTheEdgesItCrosses) {
    Surface("FieldBoundary", -100, 100, 10.1f, 40.05f, -0.05f);
    Surface("ExcludedArea", -100, 100, 20.02f, 25.01f, 0.06f);
    Start(0.0f);
    // The steps do not fall on the edges: the 27th ends at 9.99 and the 28th at 10.36, so the
    // strip has to begin inside that step, at 10.1.
    Drive(0.0f, 50.0f, 0.37f);
    const float expected = 6.0f * ((40.05f - 10.1f) - (25.01f - 20.02f));
    EXPECT_NEAR(manager->GetCultivatedArea(), expected, 6.0f * 0.03f) << "within 1.5 cm at each of four edges";
    // Rays just inside each edge find a strip, rays just outside none.
    for (const auto& [z, covered] : std::vector<std::pair<float, bool>>{
             {10.08f, false}, {10.12f, true}, {20.0f, true}, {20.04f, false}, {24.99f, false}, {25.03f, true},
             {40.03f, true}, {40.07f, false}}) {
        bool strip = false;
        // All hits along the ray are looked at, so the boundary or the exclusion under the same
        // point does not hide a strip or pass for one.
        for (const auto& h : eng.physics().RaycastAll(engine::Ray({0.5f, 10.0f, z}, {0, -1, 0}), 100.0f,
                                                      engine::PhysicsWorld::DefaultRaycastLayers))
            strip = strip || (h.collider && h.collider->tag() == "Cultivation");
        EXPECT_EQ(strip, covered) << "at z = " << z;
    }
}

TEST_F(CultivationField, DrivingBackOverTheStripAddsNothingAndSplitsOnce) {
    Boundary();
    Start();
    Drive(0, 10);
    const std::size_t vertices = Vertices();
    // Twenty steps of 0.5 m, each adding two triangles with three vertices of their own.
    ASSERT_EQ(vertices, 20u * 6u);
    // Back along the strip, the test points between the strip's own edge lines.
    for (int i = 0; i < 19; ++i) At(9.65f - 0.5f * static_cast<float>(i));
    EXPECT_NEAR(manager->GetCultivatedArea(), 60.0f, 1e-3f);
    EXPECT_EQ(Vertices(), vertices) << "no triangles over done ground";
    EXPECT_FLOAT_EQ(manager->GetWorkEfficiency(), 0.0f);
    ASSERT_EQ(manager->cultivationList.size(), 2u) << "split once, then the empty pass goes on";
    // The pass with the 60 m² is closed when the ground turns out to be done, and the new one
    // stays empty. Further steps over done ground do not split again, so the list does not grow
    // with each step.
    EXPECT_EQ(manager->cultivationList.back()->GetCultivatedArea(), 0.0f);
}

struct ShortMoveCase {
    const char* name;
    Vector3 right;
    Vector3 left;
};

class CultivationShortMove : public CultivationField, public ::testing::WithParamInterface<ShortMoveCase> {};

// A step that is too short must also leave the previous edges alone. If they moved, the next strip
// would start too late: here the step to 0.5 must give the full 6 m × 0.5 m = 3 m².
TEST_P(CultivationShortMove, RecordsNothingUntilBothEdgesHaveMoved) {
    Boundary();
    Start();
    const ShortMoveCase c = GetParam();
    manager->RecordStep(c.right, c.left, {0, 0, 0}, jumps);
    EXPECT_EQ(manager->GetCultivatedArea(), 0.0f);
    EXPECT_EQ(Vertices(), 0u);
    At(0.5f);
    EXPECT_NEAR(manager->GetCultivatedArea(), 3.0f, 1e-4f) << "the strip still starts at the first edge line";
}

INSTANTIATE_TEST_SUITE_P(Cases, CultivationShortMove,
                         ::testing::Values(ShortMoveCase{"StandingStill", {3, 0, 0}, {-3, 0, 0}},
                                           ShortMoveCase{"BothBelowTheLimit", {3, 0, 0.29f}, {-3, 0, 0.29f}},
                                           ShortMoveCase{"TurningAboutTheLeftEdge", {2.5f, 0, 2}, {-3, 0, 0.1f}},
                                           ShortMoveCase{"TurningAboutTheRightEdge", {3, 0, 0.1f}, {-2.5f, 0, 2}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CultivationField, StartAndStopWithoutDrivingLeaveOneEmptyPassThatTheNextStartReuses) {
    Boundary();
    // Created before the first start, so the creation of the first pass is among the messages
    // counted below.
    LogCapture log;
    Start();
    manager->StopCultivation();
    EXPECT_FALSE(manager->GetCultivationStatus());
    Start();
    EXPECT_TRUE(manager->GetCultivationStatus());
    ASSERT_EQ(manager->cultivationList.size(), 1u);
    EXPECT_EQ(log.Count(LogLevel::Info, "Creating new CultivationObject"), 1u);

    Drive(0, 2);
    manager->StopCultivation();
    // The efficiency goes back to 0 on stopping, although the pass keeps its area.
    EXPECT_EQ(manager->GetWorkEfficiency(), 0.0f);
    Start(2);
    EXPECT_EQ(manager->cultivationList.size(), 2u) << "a pass with area is not reused";
}

// Stopping leaves the pass in the list, so this shows that movement afterwards does not go on
// filling it.
TEST_F(CultivationField, StoppedRecordingIgnoresMovement) {
    Boundary();
    Start();
    manager->StopCultivation();
    Drive(0, 5);
    EXPECT_EQ(manager->GetCultivatedArea(), 0.0f);
    EXPECT_EQ(Vertices(), 0u);
}

TEST_F(CultivationField, AJumpRecordsNothingAndTheStripRestartsAtTheNewEdges) {
    Boundary();
    Start();
    Drive(0, 2);
    ASSERT_NEAR(manager->GetCultivatedArea(), 12.0f, 1e-3f);
    const std::size_t vertices = Vertices();

    // The raised count has to arrive with the very step that lands at the new place. That step
    // only sets new starting edges; without it a strip would be laid from z = 2 to z = 40.
    ++jumps;
    At(40.0f, 20.0f);
    EXPECT_NEAR(manager->GetCultivatedArea(), 12.0f, 1e-3f) << "nothing across the jump";
    EXPECT_EQ(Vertices(), vertices);

    // An ordinary step of 0.5 m from the new edges, which adds 6 m × 0.5 m = 3 m² to the 12 from
    // before the jump.
    At(40.5f, 20.0f);
    EXPECT_NEAR(manager->GetCultivatedArea(), 15.0f, 1e-3f);
    for (const CultivationObject* pass : manager->cultivationList)
        for (const MeshHolder* holder : pass->meshHolderList)
            for (const Vector3& v : holder->verticesList)
                EXPECT_TRUE(v.z <= 2.0f + 1e-4f || v.z >= 40.0f - 1e-4f) << "a vertex in the gap at z " << v.z;
    EXPECT_TRUE(manager->IsWorkable(0, 20)) << "the gap stays workable";
}

TEST_F(CultivationField, StripsAreRayCastSurfacesTaggedCultivation) {
    Boundary();
    // Takes x first and z second. The points below lie inside the strip, which covers x from −3 to
    // 3 and z from 0 to 2, or 0.2 m outside it.
    EXPECT_TRUE(manager->IsWorkable(0, 1));
    Start();
    Drive(0, 2);
    EXPECT_FALSE(manager->IsWorkable(0, 1));
    EXPECT_FALSE(manager->IsWorkable(2.9f, 0.1f));
    EXPECT_TRUE(manager->IsWorkable(3.2f, 1));
    EXPECT_TRUE(manager->IsWorkable(0, 2.2f));
    // Takes away the colliders as well as the records; otherwise the ray test would still find
    // done ground there.
    manager->RemoveTotalCultivation();
    EXPECT_TRUE(manager->cultivationList.empty());
    EXPECT_EQ(manager->GetCultivatedArea(), 0.0f);
    EXPECT_TRUE(manager->IsWorkable(0, 1)) << "removed coverage is workable again";
}

struct WindingCase {
    const char* name;
    // Right edge to the east (driving north) or to the west (driving south with the same order).
    bool mirrored;
};

class CultivationWinding : public CultivationField, public ::testing::WithParamInterface<WindingCase> {};

// Swapping the sides turns the quad over. With one fixed vertex order the mirrored strip would get
// a negative area and triangles facing down, so both cases run through the same checks.
TEST_P(CultivationWinding, AreasArePositiveAndTrianglesFaceUpWhicheverWayTheStripRuns) {
    CultivationObject* pass = CultivationObject::Init(eng.scene().root());
    ASSERT_NE(pass, nullptr);
    const float s = GetParam().mirrored ? -1.0f : 1.0f;
    // The order is right and left edge of the old line, then right and left of the new one: 6 m
    // wide and 1 m long.
    const float area = pass->AddNewSurface({s * 3, 0.05f, 0}, {s * -3, 0.05f, 0}, {s * 3, 0.05f, 1}, {s * -3, 0.05f, 1});
    EXPECT_NEAR(area, 6.0f, 1e-5f);
    const auto& v = pass->meshHolderList.at(0)->verticesList;
    ASSERT_EQ(v.size(), 6u);
    for (std::size_t t = 0; t < 6; t += 3) {
        const Vector3 a = v[t + 1] - v[t], b = v[t + 2] - v[t];
        // Clockwise seen from above in a left-handed frame: the normal a × b points up.
        EXPECT_GT(a.z * b.x - a.x * b.z, 0.0f) << "triangle " << t / 3;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CultivationWinding,
                         ::testing::Values(WindingCase{"RightEdgeEast", false}, WindingCase{"RightEdgeWest", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CultivationField, DrivingSouthRecordsTheSameAreaAsDrivingNorth) {
    Boundary();
    // Set by hand, because Start puts the right edge at x = +3 and heading south it is at −3.
    manager->prevEdges = {Vector3(-3, 0.05f, 0), Vector3(3, 0.05f, 0)};
    manager->StartCultivation();
    for (int i = 1; i <= 20; ++i) {
        const float z = -0.5f * static_cast<float>(i);
        manager->RecordStep({-3, 0, z}, {3, 0, z}, {0, z, 0}, jumps);
    }
    EXPECT_NEAR(manager->GetCultivatedArea(), 60.0f, 1e-3f);
}

TEST_F(CultivationField, MeshesHoldAtMostThirtyThousandVertices) {
    CultivationObject* pass = CultivationObject::Init(eng.scene().root());
    ASSERT_NE(pass, nullptr);
    auto vertices = std::make_shared<std::vector<Vector3>>();
    // Leaves room for exactly one more strip of 6 vertices below 30000. Only the count matters;
    // the positions need not form a sensible surface.
    for (int i = 0; i < 29994; ++i) vertices->push_back({static_cast<float>(i % 3), 0.05f, static_cast<float>(i / 3)});
    pass->InitMeshes(MeshStruct{vertices});
    ASSERT_EQ(pass->meshHolderList.size(), 1u);
    pass->AddNewSurface({0, 0.05f, -2}, {1, 0.05f, -2}, {0, 0.05f, -1}, {1, 0.05f, -1});
    ASSERT_EQ(pass->meshHolderList.size(), 1u);
    EXPECT_EQ(pass->meshHolderList[0]->GetMeshVertexCount(), 30000);
    // This strip would bring the first mesh to 30006, so it goes whole into a new one and is not
    // divided between the two.
    pass->AddNewSurface({0, 0.05f, -3}, {1, 0.05f, -3}, {0, 0.05f, -2}, {1, 0.05f, -2});
    ASSERT_EQ(pass->meshHolderList.size(), 2u) << "5001 strips: 30000 + 6";
    EXPECT_EQ(pass->meshHolderList[1]->GetMeshVertexCount(), 6);

    // GetMeshes hands out what the flush prepared, as one list over both meshes. On restoring,
    // that list is divided again at 30000.
    pass->FlushData();
    ASSERT_EQ(pass->GetMeshes().vertices->size(), 30006u);
    CultivationObject* restored = CultivationObject::Init(eng.scene().root());
    restored->InitMeshes(pass->GetMeshes());
    ASSERT_EQ(restored->meshHolderList.size(), 2u);
    EXPECT_EQ(restored->meshHolderList[0]->GetMeshVertexCount(), 30000);
    EXPECT_EQ(restored->meshHolderList[1]->GetMeshVertexCount(), 6);
    // Restored meshes need the tag too, since rays recognise done ground by it.
    EXPECT_EQ(restored->meshHolderList[1]->node().tag(), "Cultivation");
}

TEST_F(CultivationField, FlushPreparesTheVerticesAndTheSimplifiedCentreLine) {
    Boundary();
    Start();
    // Ten steps of 0.5 m: 30 m², 60 vertices and a centre line whose points all lie on one
    // straight line.
    Drive(0, 5);
    manager->FlushData();
    const auto saved = manager->SerializeCultivationObjects();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_NEAR(saved[0].totalArea, 30.0f, 1e-3f);
    ASSERT_TRUE(saved[0].pathPoints);
    ASSERT_EQ(saved[0].pathPoints->size(), 2u) << "a straight line keeps its two ends";
    EXPECT_NEAR((*saved[0].pathPoints)[0].z, 0.0f, 1e-5f);
    EXPECT_NEAR((*saved[0].pathPoints)[1].z, 5.0f, 1e-5f);
    ASSERT_TRUE(saved[0].meshData);
    const auto mesh = MeshSerializer::ReadMesh(*saved[0].meshData);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->vertices->size(), 60u);

    // Recorded after the flush, so this strip is in the pass but must not appear in the saved data
    // yet.
    Drive(5, 6);
    const auto unflushed = manager->SerializeCultivationObjects();
    EXPECT_EQ(unflushed[0].meshData, saved[0].meshData) << "what is not flushed is not saved";
    EXPECT_TRUE(manager->GetFinishedPaths().empty()) << "the pass being recorded is not finished";
    manager->StopCultivation();
    EXPECT_EQ(manager->GetFinishedPaths().size(), 1u);
}

// Encoding rounds positions to a grid, so decoding and encoding again could change the bytes a
// little with each save. A pass without new strips therefore has to give back the data it was read
// with.
TEST_F(CultivationField, AnUnchangedPassIsSavedWithTheBytesItWasReadWith) {
    // Positions that do not fall on the quantisation grid of their own bounds.
    std::vector<Vector3> vertices;
    for (int i = 0; i < 300; ++i)
        vertices.push_back({0.0137f * static_cast<float>(i * i % 97), 0.05f, 0.731f * static_cast<float>(i) + 0.0071f});
    SerializableCultivationObject record;
    record.totalArea = 12.5f;
    record.meshData = MeshSerializer::WriteMesh(vertices);
    // The middle point is only about 0.0005 off the straight line between its neighbours. It has
    // to survive, so a restored path is not simplified again.
    record.pathPoints = std::vector<Vector3>{{0, 0, 0}, {0, 0, 1}, {0.001f, 0, 2}};
    SerializableCultivationObject unreadable;
    unreadable.totalArea = 3.0f;
    unreadable.meshData = std::vector<std::uint8_t>{1, 2, 3};

    manager->DeserializeCultivationObjects({record, unreadable});
    ASSERT_EQ(manager->cultivationList.size(), 2u);
    // The area of the unreadable record counts as well, 12.5 + 3, although no mesh could be built
    // from it.
    EXPECT_NEAR(manager->GetCultivatedArea(), 15.5f, 1e-5f);
    EXPECT_EQ(manager->cultivationList[0]->GetVertexCount(), 300u);
    // Saved several times, because a change introduced by one save would show or grow in the next.
    for (int save = 0; save < 3; ++save) {
        manager->FlushData();
        const auto saved = manager->SerializeCultivationObjects();
        ASSERT_EQ(saved.size(), 2u);
        EXPECT_EQ(saved[0], record) << "save " << save;
        EXPECT_EQ(saved[1], unreadable) << "unreadable data are kept as they were";
    }
}

TEST_F(CultivationField, AChangedPassIsEncodedAnew) {
    Boundary();
    SerializableCultivationObject empty;
    empty.totalArea = 0.0f;
    // Valid mesh data with no vertices, so the pass starts out with stored bytes that are out of
    // date after the first new strip.
    empty.meshData = MeshSerializer::WriteMesh(std::vector<Vector3>{});
    manager->DeserializeCultivationObjects({empty});
    Start();
    ASSERT_EQ(manager->cultivationList.size(), 1u) << "the empty restored pass is reused";
    Drive(0, 1);
    manager->FlushData();
    const auto saved = manager->SerializeCultivationObjects();
    ASSERT_EQ(saved.size(), 1u);
    const auto mesh = MeshSerializer::ReadMesh(*saved[0].meshData);
    ASSERT_TRUE(mesh);
    // Two steps of 0.5 m give 2 × 6 vertices and 6 m². Finding them in the saved mesh shows that
    // the old bytes were not handed out again.
    EXPECT_EQ(mesh->vertices->size(), 12u);
    EXPECT_NEAR(saved[0].totalArea, 6.0f, 1e-4f);
}

}  // namespace
}  // namespace tarvisk
