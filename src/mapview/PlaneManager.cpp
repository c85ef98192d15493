#include "mapview/PlaneManager.h"

#include <cmath>

#include "engine/scene/Camera.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "mapview/CameraFollow.h"

namespace tarvisk {

namespace {
constexpr float kTapDistance = 1.0f;  // metres: a pan shorter than this is a tap

// Nearest multiple of the step; std::nearbyint in the default rounding mode sends halves to even.
float Snap(float v, float step) { return std::nearbyint(v / step) * step; }
}  // namespace

PlaneManager::PlaneManager(CameraFollow* cameraFollow) : cameraFollow(cameraFollow) {}

void PlaneManager::Update() {
    engine::Camera* camera = node().scene().mainCamera();
    if (!camera) return;
    engine::Vector3 c = camera->node().position();
    node().SetPosition(engine::Vector3(Snap(c.x, gridStep), 0.0f, Snap(c.z, gridStep)));
}

void PlaneManager::OnPointerDown() {
    if (cameraFollow) cameraFollow->CameraDrag(true);
    if (pointsManagerPlaneHit) pointsManagerPlaneHit();
}

void PlaneManager::OnPointerUp() {
    float distance = cameraFollow ? cameraFollow->CameraDrag(false) : 0.0f;
    if (distance < kTapDistance && areaOutlinePanelPlaneHit) areaOutlinePanelPlaneHit();
}

}  // namespace tarvisk
