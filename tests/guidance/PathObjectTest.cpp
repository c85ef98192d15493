#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "guidance/GeometryExpect.h"
#include "coverage/MeshHolder.h"
#include "engine/Engine.h"
#include "engine/log/LogCapture.h"
#include "engine/physics/MeshCollider.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Material.h"
#include "engine/scene/Mesh.h"
#include "engine/scene/MeshRenderer.h"
#include "engine/time/ManualClock.h"
#include "guidance/PathObject.h"
#include "guidance/Utils.h"
#include "mapview/IGeometryClickHandler.h"
#include "support/FrameLoopDriver.h"

namespace tarvisk {
namespace {

using engine::Color;
using engine::RaycastHit;
using engine::Vector3;
using testing::Exactly;
using testing::Near;
using Points = std::vector<Vector3>;

// n points northwards from the origin, 0.5 m apart.
PathObject::PointList Straight(int n) {
    auto points = std::make_shared<Points>();
    for (int i = 0; i < n; ++i) points->push_back({0, 0, i * 0.5f});
    return points;
}

std::vector<int> VertexCounts(const PathObject& path) {
    std::vector<int> counts;
    for (const MeshHolder* holder : path.meshHolderList) counts.push_back(holder->GetMeshVertexCount());
    return counts;
}

// Width of the ribbon as drawn: the first segment's two corners at its start.
float DrawnWidth(const PathObject& path) {
    const auto& v = path.meshHolderList.at(0)->GetMesh()->vertices();
    return Vector3::Distance(v.at(0), v.at(1));
}

class RecordingHandler : public IGeometryClickHandler {
public:
    void HandleGeometryObjectClick(IGeometryObject& obj) override { clicked.push_back(&obj); }
    std::vector<IGeometryObject*> clicked;
};

class PathObjectTest : public ::testing::Test {
protected:
    PathObjectTest() {
        PathObject::RegisterTemplate(eng.templates());
        cameraNode.SetTag("MainCamera");
        cameraNode.AddComponent<engine::Camera>();
        SetCameraHeight(100.0f);
    }

    void SetCameraHeight(float y) { cameraNode.SetPosition({0, y, 0}); }
    void RunFrame() { testing::FrameLoopDriver::RunFrames(eng.loop(), clock, 1, 0.02); }
    RaycastHit Down(float x, float z) {
        RaycastHit hit;
        eng.physics().Raycast({{x, 10, z}, Vector3::down()}, hit);
        return hit;
    }
    // Width of a line 0.1 m above the ground under a camera at the given height.
    static float WidthUnder(float cameraHeight, float base = 0.25f) {
        return (cameraHeight - PathObject::lineHeight) / 15.0f * base * 1.1f;
    }

    engine::ManualClock clock;
    engine::Engine eng{clock, 0};
    engine::Node& cameraNode = eng.scene().CreateNode("MapCamera");
    engine::Node& lines = eng.scene().CreateNode("lines");
};

TEST_F(PathObjectTest, InitLiftsTheLineAndScalesItsWidthByTheCameraHeight) {
    SetCameraHeight(150.1f);
    PathObject* path = PathObject::Init(lines);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->node().parent(), &lines);
    EXPECT_TRUE(Exactly(path->node().localPosition(), {0, 0.1f, 0}));
    EXPECT_EQ(path->referenceCamera, cameraNode.GetComponent<engine::Camera>());
    EXPECT_NEAR(path->cameraDist, 150.0f, 1e-4f);
    // 150 / 15 × 0.25 × 1.1
    EXPECT_NEAR(path->GetLineWidth(), 2.75f, 1e-5f);
    EXPECT_TRUE(path->meshHolderList.empty());
}

TEST_F(PathObjectTest, InitWithoutTheTemplateLogsAndGivesNothing) {
    engine::ManualClock otherClock;
    engine::Engine bare(otherClock, 0);
    engine::LogCapture log;
    EXPECT_EQ(PathObject::Init(bare.scene().root()), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "PathObject: no object template \"PathObject\""));
}

TEST_F(PathObjectTest, SegmentsFillHoldersOfAtMost30000Vertices) {
    struct Case {
        std::string name;
        PathObject::PointList points;
        bool loop;
        std::vector<int> holders;
    };
    auto triangle = std::make_shared<Points>(Points{{0, 0, 0}, {0, 0, 10}, {10, 0, 0}});
    const std::vector<Case> cases = {
        {"no points", Straight(0), false, {}},
        {"one point", Straight(1), false, {}},
        {"one point looped", Straight(1), true, {}},
        {"two points", Straight(2), false, {6}},
        {"two points looped draw the way back too", Straight(2), true, {12}},
        {"a looped triangle", triangle, true, {18}},
        {"5000 segments fill one holder", Straight(5001), false, {30000}},
        {"5001 segments need a second", Straight(5002), false, {30000, 6}},
        {"the loop's closing segment joins the second", Straight(5001), true, {30000, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PathObject* path = PathObject::Init(lines);
        path->SetLoop(c.loop);
        EXPECT_EQ(path->SetPoints(c.points), static_cast<int>(c.points->size()));
        EXPECT_EQ(VertexCounts(*path), c.holders);
        for (const MeshHolder* holder : path->meshHolderList) {
            EXPECT_EQ(holder->node().tag(), "Path");
            EXPECT_EQ(holder->GetMesh()->vertexCount(), holder->GetMeshVertexCount());
        }
        path->Destroy();
    }
}

TEST_F(PathObjectTest, RibbonLiesAlongTheSegmentFacingUp) {
    PathObject* path = PathObject::Init(lines);
    path->SetPoints(std::make_shared<Points>(Points{{0, 0, 0}, {0, 0, 10}}));
    const float half = path->GetLineWidth() * 0.5f;
    const auto& v = path->meshHolderList.at(0)->GetMesh()->vertices();
    ASSERT_EQ(v.size(), 6u);
    // The right-hand side of a northward segment is east.
    EXPECT_TRUE(Near(v[0], {half, 0, 0}));
    EXPECT_TRUE(Near(v[1], {-half, 0, 0}));
    EXPECT_TRUE(Near(v[2], {half, 0, 10}));
    for (int t = 0; t < 2; ++t) {
        const Vector3 a = v[3 * t], b = v[3 * t + 1], c = v[3 * t + 2];
        EXPECT_GT(Vector3::Cross(b - a, c - a).y, 0.0f) << "triangle " << t;
    }

    const RaycastHit on = Down(half * 0.9f, 9.5f);
    ASSERT_NE(on.collider, nullptr);
    EXPECT_NEAR(on.point.y, PathObject::lineHeight, 1e-6f);
    EXPECT_NE(Down(-half * 0.9f, 0.5f).collider, nullptr);
    EXPECT_EQ(Down(half + 0.05f, 5.0f).collider, nullptr);
    EXPECT_EQ(Down(0.0f, 10.05f).collider, nullptr);
}

TEST_F(PathObjectTest, CameraMovesOfMoreThanAMetreRebuildTheRibbon) {
    struct Case {
        std::string name;
        float newHeight;
        bool rebuilt;
    };
    const std::vector<Case> cases = {
        {"0.9 m up", 100.9f, false},
        {"0.9 m down", 99.1f, false},
        {"1.5 m up", 101.5f, true},
        {"1.5 m down", 98.5f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetCameraHeight(100.0f);
        PathObject* path = PathObject::Init(lines);
        path->SetPoints(Straight(3));
        RunFrame();
        const std::uint64_t version = path->meshHolderList.at(0)->GetMesh()->version();
        EXPECT_NEAR(DrawnWidth(*path), WidthUnder(100.0f), 1e-5f);

        SetCameraHeight(c.newHeight);
        RunFrame();
        const float expected = WidthUnder(c.rebuilt ? c.newHeight : 100.0f);
        EXPECT_EQ(path->meshHolderList.at(0)->GetMesh()->version() != version, c.rebuilt);
        EXPECT_NEAR(path->GetLineWidth(), expected, 1e-5f);
        EXPECT_NEAR(DrawnWidth(*path), expected, 1e-5f);
        path->Destroy();
        RunFrame();
    }
}

TEST_F(PathObjectTest, SmallMovesDoNotAddUpUntilTheyPassAMetre) {
    PathObject* path = PathObject::Init(lines);
    path->SetPoints(Straight(3));
    for (float y : {100.6f, 100.9f}) {
        SetCameraHeight(y);
        RunFrame();
        EXPECT_NEAR(path->GetLineWidth(), WidthUnder(100.0f), 1e-5f);
    }
    SetCameraHeight(101.2f);
    RunFrame();
    EXPECT_NEAR(DrawnWidth(*path), WidthUnder(101.2f), 1e-5f);
}

TEST_F(PathObjectTest, WidthNeverDropsBelowOneCentimetre) {
    struct Case {
        std::string name;
        float cameraHeight;
        float baseWidth;
    };
    const std::vector<Case> cases = {
        {"camera at the line's height", 0.1f, 0.25f},
        {"camera below the line", -5.0f, 0.25f},
        {"zero nominal width", 100.0f, 0.0f},
        {"negative nominal width", 100.0f, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetCameraHeight(c.cameraHeight);
        PathObject* path = PathObject::Init(lines);
        path->SetPoints(Straight(2));
        path->SetPathWidth(c.baseWidth);
        EXPECT_FLOAT_EQ(path->GetLineWidth(), PathObject::minLineWidth);
        EXPECT_NEAR(DrawnWidth(*path), PathObject::minLineWidth, 1e-6f);
        path->Destroy();
    }
}

TEST_F(PathObjectTest, WidthScalesWithTheNominalWidthAndTheLinesOwnHeight) {
    PathObject* path = PathObject::Init(lines);
    path->SetPoints(Straight(2));
    path->SetPathWidth(0.3f);
    EXPECT_NEAR(DrawnWidth(*path), WidthUnder(100.0f, 0.3f), 1e-5f);

    // A parent higher up brings the line nearer the camera; the local lift stays 0.1.
    engine::Node& raised = eng.scene().CreateNode("raised");
    raised.SetPosition({0, 10, 0});
    PathObject* high = PathObject::Init(raised);
    EXPECT_NEAR(high->GetLineWidth(), (100.0f - 10.1f) / 15.0f * 0.25f * 1.1f, 1e-5f);
}

TEST_F(PathObjectTest, WithoutACameraTheNominalWidthIsDrawn) {
    cameraNode.RemoveComponent(*cameraNode.GetComponent<engine::Camera>());
    PathObject* path = PathObject::Init(lines);
    EXPECT_EQ(path->referenceCamera, nullptr);
    path->SetPoints(Straight(2));
    EXPECT_NEAR(DrawnWidth(*path), 0.25f, 1e-6f);
    path->SetPathWidth(0.3f);
    EXPECT_NEAR(DrawnWidth(*path), 0.3f, 1e-6f);
    RunFrame();
    EXPECT_NEAR(DrawnWidth(*path), 0.3f, 1e-6f);
}

TEST_F(PathObjectTest, NewReferenceCameraRedrawsAtItsWidth) {
    PathObject* path = PathObject::Init(lines);
    path->SetPoints(Straight(2));
    engine::Node& other = eng.scene().CreateNode("other");
    other.SetPosition({0, 50.1f, 0});
    path->SetReferenceCamera(&other.AddComponent<engine::Camera>());
    EXPECT_NEAR(DrawnWidth(*path), WidthUnder(50.1f), 1e-5f);
    // The new camera is the one watched.
    SetCameraHeight(300.0f);
    RunFrame();
    EXPECT_NEAR(DrawnWidth(*path), WidthUnder(50.1f), 1e-5f);
}

TEST_F(PathObjectTest, AddPointDrawsOnlyTheNewSegment) {
    PathObject* path = PathObject::Init(lines);
    auto recorded = std::make_shared<Points>();
    path->SetPoints(recorded);
    EXPECT_EQ(path->AddPoint({0, 0, 0}), 1);
    EXPECT_TRUE(path->meshHolderList.empty());
    EXPECT_EQ(path->AddPoint({0, 0, 0.5f}), 2);
    EXPECT_EQ(VertexCounts(*path), std::vector<int>{6});
    // The caller's list is the drawn line's.
    EXPECT_EQ(recorded->size(), 2u);
    EXPECT_EQ(path->GetPoints(), recorded);

    path->SetPoints(Straight(5001));
    const std::uint64_t fullVersion = path->meshHolderList.at(0)->GetMesh()->version();
    path->AddPoint({0, 0, 2500.5f});
    EXPECT_EQ(VertexCounts(*path), (std::vector<int>{30000, 6}));
    const std::uint64_t secondVersion = path->meshHolderList.at(1)->GetMesh()->version();
    path->AddPoint({0, 0, 2501.0f});
    EXPECT_EQ(VertexCounts(*path), (std::vector<int>{30000, 12}));
    EXPECT_EQ(path->meshHolderList.at(0)->GetMesh()->version(), fullVersion);
    EXPECT_NE(path->meshHolderList.at(1)->GetMesh()->version(), secondVersion);
    EXPECT_NE(Down(0.0f, 2500.75f).collider, nullptr);
}

TEST_F(PathObjectTest, AddPointOnALoopMovesTheClosingSegment) {
    PathObject* path = PathObject::Init(lines);
    path->SetLoop(true);
    path->SetPoints(std::make_shared<Points>(Points{{0, 0, 0}, {0, 0, 10}, {10, 0, 10}}));
    ASSERT_NE(Down(5.0f, 5.0f).collider, nullptr);
    path->AddPoint({10, 0, 0});
    EXPECT_EQ(VertexCounts(*path), std::vector<int>{24});
    EXPECT_EQ(Down(5.0f, 5.0f).collider, nullptr);
    EXPECT_NE(Down(5.0f, 0.0f).collider, nullptr);
}

TEST_F(PathObjectTest, FinishPathSimplifiesAllButTheFirstPointInPlace) {
    struct Case {
        std::string name;
        Points points;
        Points expected;
    };
    Points zigzag9;
    for (int i = 0; i < 9; ++i) zigzag9.push_back({0, 0, static_cast<float>(i)});
    Points collinear10 = zigzag9;
    collinear10.push_back({0, 0, 9});
    Points outline;  // a closed outline whose start lies on its closing side
    for (float z : {5.0f, 10.0f}) outline.push_back({0, 0, z});
    for (float x : {5.0f, 10.0f}) outline.push_back({x, 0, 10});
    for (float z : {5.0f, 0.0f}) outline.push_back({10, 0, z});
    for (float x : {5.0f, 0.0f}) outline.push_back({x, 0, 0});
    outline.push_back({0, 0, 2.5f});
    outline.push_back({0, 0, 5.0f});
    const std::vector<Case> cases = {
        {"nine points stay untouched", zigzag9, zigzag9},
        {"ten collinear points keep the first two and the last", collinear10,
         {collinear10[0], collinear10[1], collinear10[9]}},
        {"an outline keeps its start and corners", outline,
         {{0, 0, 5}, {0, 0, 10}, {10, 0, 10}, {10, 0, 0}, {0, 0, 0}, {0, 0, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PathObject* path = PathObject::Init(lines);
        auto shared = std::make_shared<Points>(c.points);
        path->SetPoints(shared);
        const std::uint64_t version = path->meshHolderList.at(0)->GetMesh()->version();
        path->FinishPath();
        ASSERT_EQ(shared->size(), c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i) EXPECT_TRUE(Exactly((*shared)[i], c.expected[i]));
        // The ribbon stays as it was drawn.
        EXPECT_EQ(path->meshHolderList.at(0)->GetMesh()->version(), version);
        EXPECT_EQ(path->meshHolderList.at(0)->GetMeshVertexCount(), 6 * static_cast<int>(c.points.size() - 1));
        path->Destroy();
    }
}

TEST_F(PathObjectTest, InitWithPointsFinishesAndColoursTheLine) {
    auto points = Straight(20);
    PathObject* path = PathObject::Init(lines, points, Utils::lineAutoSteerColor);
    EXPECT_EQ(path->GetPoints(), points);
    EXPECT_EQ(points->size(), 3u);
    EXPECT_EQ(path->GetColor(), Utils::lineAutoSteerColor);
}

TEST_F(PathObjectTest, ColourAppliesToHoldersThatExist) {
    PathObject* path = PathObject::Init(lines);
    path->meshMaterial = std::make_shared<engine::Material>("line", Color::grey());
    EXPECT_EQ(path->GetColor(), Color::white());

    // Without a holder the colour is not kept.
    path->SetColor(Color::red());
    EXPECT_EQ(path->GetColor(), Color::white());
    path->SetPoints(Straight(5001));
    EXPECT_EQ(path->GetColor(), Color::grey());

    path->SetColor(Color::blue());
    EXPECT_EQ(path->GetColor(), Color::blue());
    EXPECT_EQ(path->meshMaterial->color(), Color::grey());
    // A holder made later continues the line in its colour.
    path->AddPoint({0, 0, 2500.5f});
    ASSERT_EQ(path->meshHolderList.size(), 2u);
    EXPECT_EQ(path->meshHolderList[1]->GetColor(), Color::blue());

    // Other lines of the same template keep the template's colour.
    PathObject* other = PathObject::Init(lines);
    other->SetPoints(Straight(2));
    EXPECT_EQ(other->GetColor(), Color::white());
}

TEST_F(PathObjectTest, SortingOrderReachesEveryHolder) {
    PathObject* path = PathObject::Init(lines);
    path->SetPathSortingOrder(Utils::lineCreatedOrder);
    path->SetPoints(Straight(5001));
    path->AddPoint({0, 0, 2500.5f});
    for (const MeshHolder* holder : path->meshHolderList)
        EXPECT_EQ(holder->meshRenderer->sortingOrder, Utils::lineCreatedOrder);
    path->SetPathSortingOrder(Utils::lineRefLineOriginalOrder);
    for (const MeshHolder* holder : path->meshHolderList)
        EXPECT_EQ(holder->meshRenderer->sortingOrder, Utils::lineRefLineOriginalOrder);
}

TEST_F(PathObjectTest, ATapOnTheRibbonReachesTheClickHandler) {
    PathObject* path = PathObject::Init(lines);
    path->SetPoints(Straight(3));
    const RaycastHit hit = Down(0.0f, 0.5f);
    ASSERT_NE(hit.collider, nullptr);
    IGeometryObject* picked = hit.collider->node().GetComponentInParent<IGeometryObject>();
    ASSERT_EQ(picked, path);

    picked->OnGeometryObjectClick();  // no handler: nothing happens
    RecordingHandler handler;
    path->SetClickHandler(&handler);
    picked->OnGeometryObjectClick();
    EXPECT_EQ(handler.clicked, std::vector<IGeometryObject*>{path});
    path->SetClickHandler(nullptr);
    picked->OnGeometryObjectClick();
    EXPECT_EQ(handler.clicked.size(), 1u);
}

TEST_F(PathObjectTest, DestroyStopsHitsAtOnceAndRemovesTheLineAfterTheFrame) {
    PathObject* path = PathObject::Init(lines);
    path->SetPoints(Straight(5002));
    ASSERT_NE(Down(0.0f, 2500.25f).collider, nullptr);
    path->Destroy();
    EXPECT_EQ(Down(0.0f, 1.0f).collider, nullptr);
    EXPECT_EQ(Down(0.0f, 2500.25f).collider, nullptr);
    RunFrame();
    EXPECT_EQ(lines.childCount(), 0);
    EXPECT_EQ(eng.physics().colliderCount(), 0);
}

TEST_F(PathObjectTest, ALineWhoseCameraIsGoneKeepsItsWidth) {
    PathObject* path = PathObject::Init(lines);
    path->SetPoints(Straight(2));
    cameraNode.DestroyImmediate();
    RunFrame();
    EXPECT_NEAR(DrawnWidth(*path), WidthUnder(100.0f), 1e-5f);
}

}  // namespace
}  // namespace tarvisk
