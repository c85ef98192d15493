#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "engine/controls/Button.h"
#include "engine/controls/Panel.h"
#include "engine/controls/Text.h"
#include "engine/physics/MeshCollider.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Primitives.h"
#include "engine/time/ManualClock.h"
#include "guidance/PathObject.h"
#include "mapview/GeometryClickManager.h"
#include "mapview/IGeometryClickHandler.h"
#include "support/FrameLoopDriver.h"

namespace tarvisk {
namespace {

using engine::Rect;
using engine::Vector2;
using engine::Vector3;
using testing::FrameLoopDriver;

class RecordingHandler : public IGeometryClickHandler {
public:
    void HandleGeometryObjectClick(IGeometryObject& obj) override { clicked.push_back(&obj); }
    std::vector<IGeometryObject*> clicked;
};

// A drawn line north through the origin under a camera looking down at it from the south.
class GeometryClickManagerTest : public ::testing::Test {
protected:
    GeometryClickManagerTest() {
        PathObject::RegisterTemplate(eng.templates());
        eng.controls().SetScreen(1280, 800, 1);
        cameraNode.SetTag("MainCamera");
        cameraNode.AddComponent<engine::Camera>();
        cameraNode.SetPosition({0, 10, -10});
        cameraNode.LookAt(Vector3::zero());
        auto points = std::make_shared<std::vector<Vector3>>(std::vector<Vector3>{{0, 0, -3}, {0, 0, 3}});
        path = PathObject::Init(lines);
        path->SetPoints(points);
    }

    Vector2 ScreenOf(Vector3 world) { return Vector2(camera().WorldToScreenPoint(world)); }
    engine::Camera& camera() { return *cameraNode.GetComponent<engine::Camera>(); }
    // Presses at the point, holds for `held` frames and lets go.
    void Tap(Vector2 at, int held = 1) {
        eng.input().PointerDown(at);
        FrameLoopDriver::RunFrames(eng.loop(), clock, held, 0.02);
        eng.input().PointerUp(at);
        FrameLoopDriver::RunFrames(eng.loop(), clock, 1, 0.02);
    }
    // A 40-unit square in canvas units around a screen point.
    Rect Over(Vector2 screen) {
        const Vector2 c = eng.controls().ScreenToCanvas(Vector3(screen));
        return Rect(c.x - 20, c.y - 20, 40, 40);
    }

    engine::ManualClock clock;
    engine::Engine eng{clock, 0};
    engine::Node& cameraNode = eng.scene().CreateNode("MapCamera");
    engine::Node& lines = eng.scene().CreateNode("lines");
    GeometryClickManager& manager = eng.scene().CreateNode("Picking").AddComponent<GeometryClickManager>();
    PathObject* path = nullptr;
};

TEST_F(GeometryClickManagerTest, ATapPicksTheLineUnlessAControlThatStopsTapsLiesOverIt) {
    RecordingHandler handler;
    path->SetClickHandler(&handler);
    const Vector2 onLine = ScreenOf({0, PathObject::lineHeight, 0});
    struct Case {
        const char* name;
        std::function<void(engine::Panel&)> place;
        bool picked;
    };
    const Case cases[] = {
        {"nothing over the line", [](engine::Panel&) {}, true},
        {"a button", [&](engine::Panel& p) { p.Add<engine::Button>("B").SetRect(Over(onLine)); }, false},
        {"a hidden button",
         [&](engine::Panel& p) {
             auto& b = p.Add<engine::Button>("B");
             b.SetRect(Over(onLine));
             b.SetVisible(false);
         },
         true},
        {"a button elsewhere", [&](engine::Panel& p) { p.Add<engine::Button>("B").SetRect(Over(onLine + Vector2(100, 0))); },
         true},
        {"a bare text", [&](engine::Panel& p) { p.Add<engine::Text>("T").SetRect(Over(onLine)); }, true},
    };
    for (const Case& c : cases) {
        auto& panel = eng.controls().root().Add<engine::Panel>("Overlay");
        c.place(panel);
        handler.clicked.clear();
        // Held for several frames, a press is still one tap.
        Tap(onLine, 3);
        EXPECT_EQ(handler.clicked.size(), c.picked ? 1u : 0u) << c.name;
        if (c.picked && !handler.clicked.empty()) {
            EXPECT_EQ(handler.clicked.front(), path) << c.name;
        }
        EXPECT_EQ(manager.IsPointerOverUI(), !c.picked) << c.name;
        panel.Destroy();
    }
}

TEST_F(GeometryClickManagerTest, TapsOnObjectsWithoutHandlerOrOnBareSurfacesDoNothing) {
    // A surface that is no drawn object, east of the line.
    engine::Node& ground = eng.scene().CreateNode("Ground");
    ground.AddComponent<engine::MeshCollider>(engine::Primitives::Quad(4.0f));
    ground.SetPosition({5, 0, 0});

    const Vector2 onLine = ScreenOf({0, PathObject::lineHeight, 0});
    const Vector2 onGround = ScreenOf({5, 0, 0});
    EXPECT_EQ(GeometryClickManager::PickAt(eng, Vector3(onLine)), path);
    EXPECT_EQ(GeometryClickManager::PickAt(eng, Vector3(onGround)), nullptr);
    Tap(onLine);
    Tap(onGround);

    RecordingHandler handler;
    path->SetClickHandler(&handler);
    Tap(onGround);
    EXPECT_TRUE(handler.clicked.empty());
    Tap(onLine);
    EXPECT_EQ(handler.clicked.size(), 1u);
}

}  // namespace
}  // namespace tarvisk
