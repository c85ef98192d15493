#include <gtest/gtest.h>

#include <cmath>

#include "support/FrameLoopDriver.h"
#include "engine/Engine.h"
#include "engine/math/Mathf.h"
#include "engine/scene/Camera.h"
#include "engine/time/ManualClock.h"
#include "mapview/CameraFollow.h"

namespace tarvisk {
namespace {

using engine::Mathf;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;
using testing::FrameLoopDriver;

constexpr double kFrame = 0.02;

float Horizontal(Vector3 a, Vector3 b) { return Vector2::Distance(Vector2(a.x, a.z), Vector2(b.x, b.z)); }

class CameraFollowTest : public ::testing::Test {
protected:
    engine::ManualClock clock;
    engine::Engine engine{clock, 1};
    engine::Node& vehicle = engine.scene().CreateNode("Vehicle");
    engine::Node& cameraNode = engine.scene().CreateNode("Camera");
    engine::Camera& camera = cameraNode.AddComponent<engine::Camera>();
    CameraFollow& follow = engine.scene().CreateNode("CameraFollow").AddComponent<CameraFollow>(&vehicle);

    void Frames(int n) { FrameLoopDriver::RunFrames(engine.loop(), clock, n, kFrame); }
    void Settle() { FrameLoopDriver::RunFor(engine.loop(), clock, 30.0, kFrame); }
    Vector2 Screen(Vector3 world) { return Vector2(camera.WorldToScreenPoint(world)); }
    Vector3 Ground(Vector2 screen) { return follow.TouchToWorldPos(Vector3(screen)); }
};

struct ZoomCase {
    const char* name;
    float start;
    void (*op)(CameraFollow&);
    float expected;
};

TEST_F(CameraFollowTest, ZoomRateStaysWithinOneToTen) {
    const ZoomCase cases[] = {
        {"zoom-out button at 10", 10.0f, [](CameraFollow& f) { f.ZoomOut(); }, 10.0f},
        {"pinch out at 10", 10.0f, [](CameraFollow& f) { f.Zoom(-0.7f); }, 10.0f},
        {"zoom-in button at 1", 1.0f, [](CameraFollow& f) { f.ZoomIn(); }, 1.0f},
        {"pinch in at 1", 1.0f, [](CameraFollow& f) { f.Zoom(0.7f); }, 1.0f},
        {"zoom-in button at 1.5", 1.5f, [](CameraFollow& f) { f.ZoomIn(); }, 1.0f},
        {"zoom-out button at 9.5", 9.5f, [](CameraFollow& f) { f.ZoomOut(); }, 10.0f},
        {"zoom-in button at 5", 5.0f, [](CameraFollow& f) { f.ZoomIn(); }, 4.0f},
        {"pinch by 0.5 at 5", 5.0f, [](CameraFollow& f) { f.Zoom(0.5f); }, 4.5f},
    };
    for (const ZoomCase& c : cases) {
        follow.zoomRate = c.start;
        c.op(follow);
        EXPECT_FLOAT_EQ(follow.zoomRate, c.expected) << c.name;
    }
}

TEST_F(CameraFollowTest, WheelZoomsFourStepsPerNotchAndSetsTheFarClipPlane) {
    Frames(1);
    EXPECT_FLOAT_EQ(camera.farClipPlane, 2000.0f + 2000.0f / 9.0f);

    engine.input().Wheel(Vector2(0, -1));
    Frames(1);
    EXPECT_FLOAT_EQ(follow.zoomRate, 6.0f);
    engine.input().Wheel(Vector2(0, -2));
    Frames(1);
    EXPECT_FLOAT_EQ(follow.zoomRate, 10.0f);
    EXPECT_FLOAT_EQ(camera.farClipPlane, 4000.0f);
    engine.input().Wheel(Vector2(0, 5));
    Frames(1);
    EXPECT_FLOAT_EQ(follow.zoomRate, 1.0f);
    EXPECT_FLOAT_EQ(camera.farClipPlane, 2000.0f);
}

TEST_F(CameraFollowTest, ViewModesEaseToTheirHeightAndDistanceBehindTheVehicle) {
    struct Case {
        bool view2D;
        float height;
        float distance;
    };
    vehicle.SetPositionAndRotation(Vector3(100, 0, 50), Quaternion::Euler(0, 90, 0));
    for (const Case& c : {Case{true, 22.5f, 1.0f}, Case{false, 11.25f, 13.5f}}) {
        if (c.view2D) follow.Set2DView(); else follow.Set3DView();
        EXPECT_FLOAT_EQ(follow.GetHight(), c.height);
        EXPECT_FLOAT_EQ(follow.GetDistance(), c.distance);
        Settle();
        Vector3 p = cameraNode.position();
        EXPECT_NEAR(p.y, c.height, 1e-3f) << c.view2D;
        // Heading 90° looks along +X, so behind is towards −X.
        EXPECT_NEAR(p.x, 100.0f - c.distance, 1e-3f) << c.view2D;
        EXPECT_NEAR(p.z, 50.0f, 1e-3f) << c.view2D;
        EXPECT_NEAR(cameraNode.eulerAngles().y, 90.0f, 1e-2f);
        // Aimed at the vehicle, then tilted up.
        float aimed = std::atan2(c.height, c.distance) * Mathf::Rad2Deg;
        EXPECT_NEAR(cameraNode.eulerAngles().x, aimed - 12.0f, 1e-2f) << c.view2D;
    }
}

TEST_F(CameraFollowTest, MoveToPointJumpsHorizontallyWhileHeightAndDistanceEase) {
    Settle();
    follow.Set2DView();
    const Vector3 point(500, 0, -300);
    follow.MoveToPoint(point);
    Frames(1);
    EXPECT_FALSE(follow.followObject);
    EXPECT_GT(follow.currentDistance, 1.5f);
    EXPECT_LT(follow.currentDistance, 13.5f);
    EXPECT_NEAR(Horizontal(cameraNode.position(), point), follow.currentDistance, 1e-3f);
    EXPECT_GT(cameraNode.position().y, 11.25f);
    EXPECT_LT(cameraNode.position().y, 20.0f);

    Settle();
    EXPECT_NEAR(Horizontal(cameraNode.position(), point), 1.0f, 1e-3f);

    // The centre button glides back to the vehicle and following resumes there.
    follow.FollowObject();
    Frames(1);
    EXPECT_TRUE(follow.chaseObject);
    Settle();
    EXPECT_FALSE(follow.chaseObject);
    EXPECT_TRUE(follow.followObject);
    EXPECT_NEAR(Horizontal(follow.targetPoint, vehicle.position()), 0.0f, 1e-3f);
}

TEST_F(CameraFollowTest, RayAboveTheHorizonGivesTheZeroVector) {
    cameraNode.SetPositionAndRotation(Vector3(3, 10, 4), Quaternion::Euler(-30, 0, 0));
    Vector3 centre(camera.pixelWidth / 2.0f, camera.pixelHeight / 2.0f, 0);
    EXPECT_EQ(follow.TouchToWorldPos(centre).sqrMagnitude(), 0.0f);

    cameraNode.SetPositionAndRotation(Vector3(3, 10, 4), Quaternion::Euler(90, 0, 0));
    Vector3 hit = follow.TouchToWorldPos(centre);
    EXPECT_NEAR(hit.x, 3.0f, 1e-3f);
    EXPECT_NEAR(hit.y, 0.0f, 1e-4f);
    EXPECT_NEAR(hit.z, 4.0f, 1e-3f);
}

TEST_F(CameraFollowTest, OneFingerMovesUnderSwipeLimitAreATapAndBeyondItPan) {
    Settle();
    const Vector2 start = Screen(follow.targetPoint);

    engine.input().PointerDown(start);
    Frames(1);
    EXPECT_EQ(follow.CameraDrag(true), 0.0f);
    engine.input().PointerMove(start + Vector2(15, 15));  // 21 px
    Frames(3);
    EXPECT_TRUE(follow.followObject);
    EXPECT_FALSE(follow.dragging);
    engine.input().PointerUp(start + Vector2(15, 15));
    Frames(1);
    EXPECT_LT(follow.CameraDrag(false), 1.0f);

    engine.input().PointerDown(start);
    Frames(1);
    follow.CameraDrag(true);
    const Vector3 grabbed = follow.hitPosition;
    const Vector2 end = start + Vector2(0, 40);
    engine.input().PointerMove(end);
    Frames(1);
    EXPECT_TRUE(follow.dragging);
    EXPECT_FALSE(follow.followObject);
    // The ground point first touched stays under the finger.
    Vector3 under = Ground(end);
    EXPECT_NEAR(under.x, grabbed.x, 1e-2f);
    EXPECT_NEAR(under.z, grabbed.z, 1e-2f);
    engine.input().PointerUp(end);
    Frames(1);
    EXPECT_GT(follow.CameraDrag(false), 1.0f);
    EXPECT_FALSE(follow.dragging);
}

TEST_F(CameraFollowTest, TwistStopsFollowingOnlyBeyondFiftyDegrees) {
    Settle();
    const Vector3 centre = follow.targetPoint;
    const Vector3 arm(3, 0, 0);
    engine.input().TouchBegin(0, Screen(centre + arm));
    engine.input().TouchBegin(1, Screen(centre - arm));
    Frames(1);
    follow.CameraDrag(true);

    // Turns both fingers' ground points about their midpoint, as seen by the camera of the coming frame.
    auto twist = [&](float degrees) {
        Vector2 s0 = engine.input().GetTouch(0).position;
        Vector2 s1 = engine.input().GetTouch(1).position;
        Vector3 g0 = Ground(s0), g1 = Ground(s1);
        Vector3 mid = (g0 + g1) * 0.5f;
        Quaternion turn = Quaternion::Euler(0, degrees, 0);
        engine.input().TouchMove(0, Screen(mid + turn * (g0 - mid)));
        engine.input().TouchMove(1, Screen(mid + turn * (g1 - mid)));
        Frames(1);
    };

    const float yawBefore = cameraNode.eulerAngles().y;
    twist(30.0f);
    EXPECT_NEAR(follow.pinchRotation, 30.0f, 0.05f);
    EXPECT_TRUE(follow.followObject);
    EXPECT_GT(std::fabs(Mathf::DeltaAngle(yawBefore, cameraNode.eulerAngles().y)), 20.0f);

    twist(25.0f);
    EXPECT_NEAR(follow.pinchRotation, 55.0f, 0.1f);
    EXPECT_FALSE(follow.followObject);
}

TEST_F(CameraFollowTest, TwoFingersIgnoredWhileThePlaneIsNotTouched) {
    Settle();
    const Vector3 centre = follow.targetPoint;
    engine.input().TouchBegin(0, Screen(centre + Vector3(3, 0, 0)));
    engine.input().TouchBegin(1, Screen(centre - Vector3(3, 0, 0)));
    Frames(1);
    engine.input().TouchMove(0, Screen(centre + Vector3(0, 0, 10)));
    engine.input().TouchMove(1, Screen(centre - Vector3(0, 0, 10)));
    Frames(1);
    EXPECT_EQ(follow.pinchRotation, 0.0f);
    EXPECT_FLOAT_EQ(follow.zoomRate, 2.0f);
}

}  // namespace
}  // namespace tarvisk
