#pragma once

#include "engine/scene/Component.h"

namespace tarvisk {

namespace engine {
class Button;
}  // namespace engine

class CameraFollow;

// The map buttons: zoom in and out, the 2D/3D switch (only the button for the other view shows) and
// centre on the vehicle. Starts in 3D.
class MapNavigation : public engine::Component {
public:
    // All three must outlive this component.
    MapNavigation(CameraFollow& follower, engine::Button& button2d, engine::Button& button3d);

    void Awake() override { View3D(); }

    void ZoomIn();
    void ZoomOut();
    void View2D();
    void View3D();
    void CenterMap();

    CameraFollow& follower;
    engine::Button& button2d;
    engine::Button& button3d;
};

}  // namespace tarvisk
