#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "coverage/MeshHolder.h"
#include "coverage/PolygonObject.h"
#include "engine/Engine.h"
#include "engine/controls/Button.h"
#include "engine/controls/Panel.h"
#include "engine/log/Log.h"
#include "engine/log/LogCapture.h"
#include "engine/physics/MeshCollider.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Mesh.h"
#include "engine/scene/MeshRenderer.h"
#include "engine/scene/Node.h"
#include "engine/time/ManualClock.h"
#include "mapview/GeometryClickManager.h"
#include "mapview/IGeometryClickHandler.h"
#include "support/FrameLoopDriver.h"

namespace tarvisk {
namespace {

using engine::Color;
using engine::LogCapture;
using engine::LogLevel;
using engine::Vector2;
using engine::Vector3;
using testing::FrameLoopDriver;

class RecordingHandler : public IGeometryClickHandler {
public:
    void HandleGeometryObjectClick(IGeometryObject& obj) override { clicked.push_back(&obj); }
    std::vector<IGeometryObject*> clicked;
};

std::vector<Vector3> Square(float x0, float z0, float size) {
    return {{x0, 0, z0}, {x0 + size, 0, z0}, {x0 + size, 0, z0 + size}, {x0, 0, z0 + size}};
}

// A 20 m parcel with a 10 m hole in its middle, under a camera looking down at it from the south.
class PolygonObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        consoleWasEnabled = engine::Log::IsConsoleEnabled();
        engine::Log::SetConsoleEnabled(false);
        PolygonObject::RegisterTemplate(eng.templates());
        eng.controls().SetScreen(1280, 800, 1);
        cameraNode.SetTag("MainCamera");
        cameraNode.AddComponent<engine::Camera>();
        cameraNode.SetPosition({0, 40, -30});
        cameraNode.LookAt(Vector3::zero());
        polygon = PolygonObject::Init(parcels);
        ASSERT_NE(polygon, nullptr);
    }
    void TearDown() override { engine::Log::SetConsoleEnabled(consoleWasEnabled); }
    void Parcel() { polygon->SetPolygon({Square(-10, -10, 20), Square(-5, -5, 10)}); }
    // The drawn object a vertical ray meets at (x, z), null for none.
    IGeometryObject* Below(float x, float z) {
        engine::RaycastHit hit;
        if (!eng.physics().Raycast(engine::Ray({x, 10, z}, Vector3::down()), hit)) return nullptr;
        return hit.collider->node().GetComponentInParent<IGeometryObject>();
    }
    Vector2 ScreenOf(Vector3 world) {
        return Vector2(cameraNode.GetComponent<engine::Camera>()->WorldToScreenPoint(world));
    }
    void Tap(Vector2 at) {
        eng.input().PointerDown(at);
        FrameLoopDriver::RunFrames(eng.loop(), clock, 1, 0.02);
        eng.input().PointerUp(at);
        FrameLoopDriver::RunFrames(eng.loop(), clock, 1, 0.02);
    }
    int Holders() const { return static_cast<int>(polygon->node().GetComponentsInChildren<MeshHolder>().size()); }

    bool consoleWasEnabled = true;
    engine::ManualClock clock;
    engine::Engine eng{clock, 0};
    engine::Node& cameraNode = eng.scene().CreateNode("MapCamera");
    engine::Node& parcels = eng.scene().CreateNode("parcels");
    GeometryClickManager& picking = eng.scene().CreateNode("Picking").AddComponent<GeometryClickManager>();
    PolygonObject* polygon = nullptr;
};

TEST_F(PolygonObjectTest, ASquareWithASquareHoleIsEightTrianglesAndTheHoleHasNoSurface) {
    Parcel();
    ASSERT_NE(polygon->meshHolder, nullptr);
    const engine::Mesh& mesh = *polygon->meshHolder->GetMesh();
    EXPECT_EQ(mesh.triangles().size(), 8u * 3u);
    EXPECT_EQ(mesh.vertexCount(), 8);
    EXPECT_EQ(polygon->GetPolygon().size(), 2u);
    EXPECT_EQ(Below(-7.5f, 0), polygon);
    EXPECT_EQ(Below(0, 8), polygon);
    EXPECT_EQ(Below(0, 0), nullptr) << "the hole";
    EXPECT_EQ(Below(12, 0), nullptr) << "outside";
}

TEST_F(PolygonObjectTest, OutlinesThatCannotBeDrawnLeaveNoSurface) {
    struct Case {
        const char* name;
        PolygonObject::Rings rings;
        bool drawn;
        const char* error;
    };
    const Case cases[] = {
        {"no ring", {}, false, nullptr},
        {"two points", {{{0, 0, 0}, {5, 0, 0}}}, false, "Main polygon has too few points."},
        {"a hole of two points is no hole", {Square(-10, -10, 20), {{0, 0, 0}, {1, 0, 1}}}, true, nullptr},
        {"a triangle", {{{0, 0, 0}, {5, 0, 0}, {0, 0, 5}}}, true, nullptr},
    };
    for (const Case& c : cases) {
        Parcel();
        LogCapture log;
        polygon->SetPolygon(c.rings);
        FrameLoopDriver::RunFrames(eng.loop(), clock, 1, 0.02);
        EXPECT_EQ(polygon->meshHolder != nullptr, c.drawn) << c.name;
        EXPECT_EQ(Holders(), c.drawn ? 1 : 0) << c.name << ": the previous drawing is gone";
        EXPECT_EQ(Below(-7.5f, -7.5f) == polygon, c.drawn && c.rings.front().size() == 4) << c.name;
        if (c.error) {
            EXPECT_TRUE(log.ContainsSubstring(LogLevel::Error, c.error)) << c.name;
        }
    }
}

TEST_F(PolygonObjectTest, TheColourIsKeptAndGivenToEveryDrawing) {
    const Color red(1, 0, 0, 0.5f), blue(0, 0, 1, 1);
    polygon->SetColor(red);
    EXPECT_EQ(polygon->GetColor(), red) << "kept without a drawing";
    Parcel();
    EXPECT_EQ(polygon->meshHolder->GetColor(), red);
    polygon->SetColor(blue);
    EXPECT_EQ(polygon->meshHolder->GetColor(), blue);
    Parcel();
    EXPECT_EQ(polygon->meshHolder->GetColor(), blue) << "a rebuilt drawing";
    EXPECT_NE(polygon->meshHolder->meshRenderer->sharedMaterial(), polygon->meshMaterial) << "an own copy";
}

TEST_F(PolygonObjectTest, ATapOnThePolygonReachesItsHandlerButNotThroughTheHoleOrAControl) {
    Parcel();
    const Vector2 onRing = ScreenOf({-7.5f, 0, 0});
    const Vector2 inHole = ScreenOf({0, 0, 0});
    EXPECT_EQ(GeometryClickManager::PickAt(eng, Vector3(onRing)), polygon);
    Tap(onRing);  // no handler: nothing happens

    RecordingHandler handler;
    polygon->SetClickHandler(&handler);
    Tap(inHole);
    EXPECT_TRUE(handler.clicked.empty());
    Tap(onRing);
    ASSERT_EQ(handler.clicked.size(), 1u);
    EXPECT_EQ(handler.clicked.front(), polygon);

    const Vector2 canvas = eng.controls().ScreenToCanvas(Vector3(onRing));
    auto& overlay = eng.controls().root().Add<engine::Panel>("Overlay");
    overlay.Add<engine::Button>("B").SetRect(engine::Rect(canvas.x - 20, canvas.y - 20, 40, 40));
    Tap(onRing);
    EXPECT_EQ(handler.clicked.size(), 1u) << "a button over the polygon takes the tap";
    overlay.Destroy();
    polygon->SetClickHandler(nullptr);
    Tap(onRing);
    EXPECT_EQ(handler.clicked.size(), 1u);
}

TEST_F(PolygonObjectTest, ADestroyedPolygonIsNoLongerHitAtOnce) {
    Parcel();
    ASSERT_EQ(Below(-7.5f, 0), polygon);
    polygon->Destroy();
    EXPECT_EQ(Below(-7.5f, 0), nullptr);
    FrameLoopDriver::RunFrames(eng.loop(), clock, 1, 0.02);
    EXPECT_EQ(parcels.childCount(), 0);
}

}  // namespace
}  // namespace tarvisk
