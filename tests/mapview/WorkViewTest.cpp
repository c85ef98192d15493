#include <gtest/gtest.h>

#include <string>

#include "engine/Engine.h"
#include "engine/controls/Button.h"
#include "engine/scene/Camera.h"
#include "engine/time/ManualClock.h"
#include "mapview/CameraFollow.h"
#include "mapview/PlaneManager.h"
#include "mapview/UIMarkerManager.h"
#include "mapview/WorkView.h"
#include "support/FrameLoopDriver.h"

namespace tarvisk {
namespace {

using engine::Vector2;
using testing::FrameLoopDriver;

class WorkViewTest : public ::testing::Test {
protected:
    WorkViewTest() {
        eng.controls().SetScreen(1280, 800, 1);
        cameraNode.SetTag("MainCamera");
        cameraNode.AddComponent<engine::Camera>();
    }

    void Frames(int n) { FrameLoopDriver::RunFrames(eng.loop(), clock, n, 0.02); }
    engine::Button& MapButton(const std::string& name) {
        return eng.controls().Get<engine::Button>("Canvas/MapNavigation/" + name);
    }

    engine::ManualClock clock;
    engine::Engine eng{clock, 1};
    engine::Node& cameraNode = eng.scene().CreateNode("Camera");
    engine::Node& vehicle = eng.scene().CreateNode("Vehicle");
    WorkView& view = WorkView::Create(eng.scene().root(), &vehicle, eng.controls().root());
};

TEST_F(WorkViewTest, PressesThatNoControlStopsReachTheGroundSurface) {
    Frames(1);
    int taps = 0;
    view.planeManager->areaOutlinePanelPlaneHit = [&] { ++taps; };
    MapButton("ZoomInButton").SetRect({600, 360, 80, 80});
    struct Case {
        const char* name;
        Vector2 down;
        Vector2 up;
        bool onGround;
    };
    const Case cases[] = {
        {"tap on the ground", {690, 400}, {690, 400}, true},
        // The press began on the ground, so it ends there (less than a swipe away: a tap).
        {"released over a control", {690, 400}, {675, 400}, true},
        {"pressed on a control", {640, 400}, {640, 400}, false},
    };
    for (const Case& c : cases) {
        const int tapsBefore = taps;
        eng.input().PointerDown(c.down);
        Frames(1);
        EXPECT_EQ(view.cameraFollow->planeTouched, c.onGround) << c.name;
        eng.input().PointerMove(c.up);
        Frames(1);
        eng.input().PointerUp(c.up);
        Frames(1);
        EXPECT_FALSE(view.cameraFollow->planeTouched) << c.name;
        EXPECT_EQ(taps - tapsBefore, c.onGround ? 1 : 0) << c.name;
    }
}

TEST_F(WorkViewTest, MapButtonsDriveTheCameraAndGoWithTheView) {
    Frames(1);
    EXPECT_TRUE(MapButton("Button2D").IsVisible());
    EXPECT_FALSE(MapButton("Button3D").Press()) << "3D is shown, so its button is not";
    CameraFollow& follow = *view.cameraFollow;
    EXPECT_TRUE(MapButton("ZoomInButton").Press());
    EXPECT_FLOAT_EQ(follow.zoomRate, 1.0f);
    EXPECT_TRUE(MapButton("ZoomOutButton").Press());
    EXPECT_FLOAT_EQ(follow.zoomRate, 2.0f);
    EXPECT_TRUE(MapButton("Button2D").Press());
    EXPECT_TRUE(follow.perspective2D);
    EXPECT_TRUE(MapButton("Button3D").Press());
    EXPECT_FALSE(follow.perspective2D);
    EXPECT_TRUE(MapButton("CenterButton").Press());
    EXPECT_TRUE(follow.chaseObject);

    EXPECT_EQ(UIMarkerManager::self, view.markerManager);
    view.node().DestroyImmediate();
    EXPECT_EQ(eng.controls().Find("Canvas/MapNavigation"), nullptr);
    EXPECT_EQ(eng.controls().Find("Canvas/UIMarkers"), nullptr);
    EXPECT_EQ(UIMarkerManager::self, nullptr);
}

}  // namespace
}  // namespace tarvisk
