#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/controls/Button.h"
#include "engine/time/ManualClock.h"
#include "mapview/CameraFollow.h"
#include "mapview/MapNavigation.h"

namespace tarvisk {
namespace {

TEST(MapNavigationTest, ViewButtonsShowTheOtherViewAndCommandsReachTheCamera) {
    engine::ManualClock clock;
    engine::Engine engine{clock, 1};
    engine::Node& node = engine.scene().CreateNode("Map");
    CameraFollow& follow = node.AddComponent<CameraFollow>(nullptr);
    follow.perspective2D = true;
    engine::Button button2d("2D"), button3d("3D");
    button3d.SetVisible(true);
    button2d.SetVisible(false);

    MapNavigation& nav = node.AddComponent<MapNavigation>(follow, button2d, button3d);
    EXPECT_FALSE(follow.perspective2D);
    EXPECT_TRUE(button2d.IsVisible());
    EXPECT_FALSE(button3d.IsVisible());

    nav.View2D();
    EXPECT_TRUE(follow.perspective2D);
    EXPECT_FALSE(button2d.IsVisible());
    EXPECT_TRUE(button3d.IsVisible());
    nav.View3D();
    EXPECT_FALSE(follow.perspective2D);
    EXPECT_TRUE(button2d.IsVisible());
    EXPECT_FALSE(button3d.IsVisible());

    nav.ZoomOut();
    EXPECT_FLOAT_EQ(follow.zoomRate, 3.0f);
    nav.ZoomIn();
    nav.ZoomIn();
    EXPECT_FLOAT_EQ(follow.zoomRate, 1.0f);
    nav.CenterMap();
    EXPECT_TRUE(follow.chaseObject);
}

}  // namespace
}  // namespace tarvisk
