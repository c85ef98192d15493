#include "mapview/WorkView.h"

#include "engine/Engine.h"
#include "engine/controls/Button.h"
#include "engine/controls/Panel.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "mapview/CameraFollow.h"
#include "mapview/GeometryClickManager.h"
#include "mapview/MapNavigation.h"
#include "mapview/PlaneManager.h"
#include "mapview/UIMarkerManager.h"

namespace tarvisk {

WorkView& WorkView::Create(engine::Node& parent, engine::Node* vehicle, engine::Control& canvas) {
    engine::Node& node = parent.scene().CreateNode(nodeName, &parent);
    // Behaviours run in the order they were added: the pointer goes to the surface and to picking in
    // Update; the camera is placed in LateUpdate before the labels follow it.
    WorkView& view = node.AddComponent<WorkView>();
    view.clickManager = &node.AddComponent<GeometryClickManager>();
    view.cameraFollow = &node.AddComponent<CameraFollow>(vehicle);
    view.markerManager = &node.AddComponent<UIMarkerManager>(canvas);

    view.navigationPanel = &canvas.Add<engine::Panel>(navigationName);
    auto button = [&view](const char* name, const char* sprite) -> engine::Button& {
        auto& b = view.navigationPanel->Add<engine::Button>(name);
        b.SetSprite(sprite);
        return b;
    };
    auto& zoomIn = button("ZoomInButton", "zoom_in");
    auto& zoomOut = button("ZoomOutButton", "zoom_out");
    auto& button2d = button("Button2D", "view_2d");
    auto& button3d = button("Button3D", "view_3d");
    auto& center = button("CenterButton", "center_map");
    MapNavigation& navigation = node.AddComponent<MapNavigation>(*view.cameraFollow, button2d, button3d);
    view.mapNavigation = &navigation;
    // The buttons go with the view's node (OnDestroy), and their listeners with them.
    zoomIn.onClick.AddListener([&navigation] { navigation.ZoomIn(); });
    zoomOut.onClick.AddListener([&navigation] { navigation.ZoomOut(); });
    button2d.onClick.AddListener([&navigation] { navigation.View2D(); });
    button3d.onClick.AddListener([&navigation] { navigation.View3D(); });
    center.onClick.AddListener([&navigation] { navigation.CenterMap(); });

    engine::Node& plane = parent.scene().CreateNode(planeName, &node);
    view.planeManager = &plane.AddComponent<PlaneManager>(view.cameraFollow);
    return view;
}

void WorkView::Start() {
    engine::Camera* camera = node().scene().mainCamera();
    if (!camera) return;
    cameraFollow->currentDistance = cameraFollow->GetDistance();
    engine::Vector3 at = camera->node().position();
    at.y = cameraFollow->GetHight();
    camera->node().SetPosition(at);
}

void WorkView::Update() {
    engine::Engine* e = node().scene().engine();
    if (!e) return;
    const engine::Input& input = e->input();
    if (planePressed && input.GetMouseButtonUp(0)) {
        planePressed = false;
        planeManager->OnPointerUp();
    }
    if (input.GetMouseButtonDown(0) && !GeometryClickManager::IsPointerOverUI(*e)) {
        planePressed = true;
        planeManager->OnPointerDown();
    }
}

void WorkView::OnDestroy() {
    if (navigationPanel) navigationPanel->Destroy();
    navigationPanel = nullptr;
}

}  // namespace tarvisk
