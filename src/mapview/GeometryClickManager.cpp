#include "mapview/GeometryClickManager.h"

#include "engine/Engine.h"
#include "engine/physics/MeshCollider.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Node.h"
#include "mapview/IGeometryObject.h"

namespace tarvisk {

void GeometryClickManager::Update() {
    engine::Engine* e = node().scene().engine();
    if (!e || !e->input().GetMouseButtonDown(0)) return;
    if (IsPointerOverUI(*e)) return;
    if (IGeometryObject* picked = PickAt(*e, e->input().mousePosition())) picked->OnGeometryObjectClick();
}

bool GeometryClickManager::IsPointerOverUI() const {
    engine::Engine* e = node().scene().engine();
    return e && IsPointerOverUI(*e);
}

bool GeometryClickManager::IsPointerOverUI(engine::Engine& engine) {
    const engine::ControlTree& controls = engine.controls();
    return controls.IsPointerOverUI(controls.ScreenToCanvas(engine.input().mousePosition()));
}

IGeometryObject* GeometryClickManager::PickAt(engine::Engine& engine, engine::Vector3 screenPoint) {
    const engine::Camera* camera = engine.scene().mainCamera();
    if (!camera) return nullptr;
    engine::RaycastHit hit;
    if (!engine.physics().Raycast(camera->ScreenPointToRay(screenPoint), hit, camera->farClipPlane,
                             engine::PhysicsWorld::DefaultRaycastLayers))
        return nullptr;
    return hit.collider->node().GetComponentInParent<IGeometryObject>();
}

}  // namespace tarvisk
