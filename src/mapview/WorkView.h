#pragma once

#include "engine/scene/Component.h"

namespace tarvisk {

namespace engine {
class Control;
class Node;
class Panel;
}  // namespace engine

class CameraFollow;
class GeometryClickManager;
class MapNavigation;
class PlaneManager;
class UIMarkerManager;

// The work view's camera and touch input put together: the main camera's CameraFollow, the map buttons
// (MapNavigation), the ground touch surface (PlaneManager, on the child node "Plane"), the screen labels
// (UIMarkerManager) and picking (GeometryClickManager), on one node "WorkView".
//
// It gives the ground surface its pointer events: a primary-button press that no control stops is a
// pointer down on the surface, and the release of that press, wherever it happens, its pointer up. The
// surface takes presses on drawn objects too, so a drag that starts on a line still pans.
//
// Controls, under the parent given (the canvas): the label area "UIMarkers" (see UIMarkerManager) first,
// and "MapNavigation" with the buttons "ZoomInButton", "ZoomOutButton", "Button2D", "Button3D" (one of
// the two shows at a time: the view it switches to) and "CenterButton", whose sprites "zoom_in",
// "zoom_out", "view_2d", "view_3d" and "center_map" name their pictures. The front end lays the buttons
// out and reports their rectangles back, so that a press on one does not also reach the ground.
class WorkView : public engine::Behaviour {
public:
    static constexpr const char* nodeName = "WorkView";
    static constexpr const char* planeName = "Plane";
    static constexpr const char* navigationName = "MapNavigation";

    // Make it after the screen's other objects, so that the camera is placed after their updates.
    // vehicle: the displayed vehicle's node, null when there is none; it and `canvas` must outlive the view.
    static WorkView& Create(engine::Node& parent, engine::Node* vehicle, engine::Control& canvas);

    // Sets the camera at its zoom height and distance at once, so that the view does not rise from the
    // ground when the screen opens.
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    CameraFollow* cameraFollow = nullptr;
    MapNavigation* mapNavigation = nullptr;
    PlaneManager* planeManager = nullptr;
    UIMarkerManager* markerManager = nullptr;
    GeometryClickManager* clickManager = nullptr;
    engine::Panel* navigationPanel = nullptr;
    // The surface has the current press.
    bool planePressed = false;
};

}  // namespace tarvisk
