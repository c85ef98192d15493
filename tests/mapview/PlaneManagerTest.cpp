#include <gtest/gtest.h>

#include "support/FrameLoopDriver.h"
#include "engine/Engine.h"
#include "engine/scene/Camera.h"
#include "engine/time/ManualClock.h"
#include "mapview/CameraFollow.h"
#include "mapview/PlaneManager.h"

namespace tarvisk {
namespace {

using engine::Vector2;
using engine::Vector3;
using testing::FrameLoopDriver;

class PlaneManagerTest : public ::testing::Test {
protected:
    engine::ManualClock clock;
    engine::Engine engine{clock, 1};
    engine::Node& cameraNode = engine.scene().CreateNode("Camera");
    engine::Camera& camera = cameraNode.AddComponent<engine::Camera>();

    void Frames(int n) { FrameLoopDriver::RunFrames(engine.loop(), clock, n, 0.02); }
};

TEST_F(PlaneManagerTest, FollowsTheCameraToTheNearestFiftyMetresHalvesToEven) {
    PlaneManager& plane = engine.scene().CreateNode("Plane").AddComponent<PlaneManager>(nullptr);
    struct Case {
        float in;
        float out;
    };
    const Case cases[] = {{0, 0},     {24.9f, 0},    {25, 0},   {26, 50},     {75, 100},
                          {125, 100}, {175, 200},    {-25, 0},  {-75, -100},  {-125, -100}};
    for (const Case& c : cases) {
        cameraNode.SetPosition(Vector3(c.in, 40, -c.in));
        Frames(1);
        Vector3 p = plane.node().position();
        EXPECT_EQ(p.x, c.out) << c.in;
        EXPECT_EQ(p.y, 0.0f) << c.in;
        EXPECT_EQ(p.z, -c.out + 0.0f) << c.in;
    }
}

TEST_F(PlaneManagerTest, TapReachesTheBoundaryPanelAndPanDoesNot) {
    engine::Node& vehicle = engine.scene().CreateNode("Vehicle");
    CameraFollow& follow = engine.scene().CreateNode("CameraFollow").AddComponent<CameraFollow>(&vehicle);
    PlaneManager& plane = engine.scene().CreateNode("Plane").AddComponent<PlaneManager>(&follow);
    FrameLoopDriver::RunFor(engine.loop(), clock, 30.0, 0.02);

    // Without tools set the events only drive the camera.
    plane.OnPointerDown();
    EXPECT_TRUE(follow.planeTouched);
    plane.OnPointerUp();
    EXPECT_FALSE(follow.planeTouched);

    int pointHits = 0, boundaryHits = 0;
    plane.pointsManagerPlaneHit = [&] { ++pointHits; };
    plane.areaOutlinePanelPlaneHit = [&] { ++boundaryHits; };
    const Vector2 start(Vector2(camera.WorldToScreenPoint(follow.targetPoint)));

    engine.input().PointerDown(start);
    Frames(1);
    plane.OnPointerDown();
    EXPECT_EQ(pointHits, 1);
    engine.input().PointerMove(start + Vector2(10, 0));
    Frames(2);
    engine.input().PointerUp(start + Vector2(10, 0));
    Frames(1);
    plane.OnPointerUp();
    EXPECT_EQ(boundaryHits, 1);

    engine.input().PointerDown(start);
    Frames(1);
    plane.OnPointerDown();
    EXPECT_EQ(pointHits, 2);
    engine.input().PointerMove(start + Vector2(0, 100));
    Frames(2);
    engine.input().PointerUp(start + Vector2(0, 100));
    Frames(1);
    plane.OnPointerUp();
    EXPECT_EQ(boundaryHits, 1);
}

}  // namespace
}  // namespace tarvisk
