#include "mapview/MapNavigation.h"

#include "engine/controls/Button.h"
#include "mapview/CameraFollow.h"

namespace tarvisk {

MapNavigation::MapNavigation(CameraFollow& follower, engine::Button& button2d, engine::Button& button3d)
    : follower(follower), button2d(button2d), button3d(button3d) {}

void MapNavigation::ZoomIn() { follower.ZoomIn(); }

void MapNavigation::ZoomOut() { follower.ZoomOut(); }

void MapNavigation::View2D() {
    button3d.SetVisible(true);
    button2d.SetVisible(false);
    follower.Set2DView();
}

void MapNavigation::View3D() {
    button2d.SetVisible(true);
    button3d.SetVisible(false);
    follower.Set3DView();
}

void MapNavigation::CenterMap() { follower.FollowObject(); }

}  // namespace tarvisk
