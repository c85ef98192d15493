#include "field/SimplePoint.h"

#include "engine/log/Log.h"
#include "engine/math/Plane.h"
#include "engine/physics/MeshCollider.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Material.h"
#include "engine/scene/MeshFilter.h"
#include "engine/scene/MeshRenderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/ObjectTemplates.h"
#include "engine/scene/Primitives.h"
#include "engine/scene/Scene.h"
#include "mapview/IGeometryClickHandler.h"

#include <cmath>
#include <string>

namespace tarvisk {

using namespace engine;

void SimplePoint::RegisterTemplate(ObjectTemplates& templates) {
    auto mesh = Primitives::Cylinder(0.5f, 1.0f);
    auto defaultMaterial = std::make_shared<Material>(templateName, Color::white());
    templates.Register(templateName, [mesh, defaultMaterial](Scene& scene, Node& parent) -> Node& {
        Node& node = scene.CreateNode(templateName, &parent);
        node.AddComponent<MeshFilter>(mesh);
        node.AddComponent<MeshRenderer>().SetMaterial(defaultMaterial);
        node.AddComponent<MeshCollider>(mesh);
        node.AddComponent<SimplePoint>();
        return node;
    });
}

SimplePoint* SimplePoint::Init(Vector3 newPoint, Node& parent) {
    Scene& scene = parent.scene();
    if (!scene.templates().Has(templateName)) RegisterTemplate(scene.templates());
    Node* node = scene.Instantiate(templateName, &parent);
    if (!node) {
        Log::Error(std::string("SimplePoint: no object template \"") + templateName + "\"");
        return nullptr;
    }
    node->SetLocalPosition(newPoint);
    auto* point = node->GetComponent<SimplePoint>();
    if (!point) point = &node->AddComponent<SimplePoint>();
    point->SetSize(1.0f);
    return point;
}

void SimplePoint::Awake() {
    meshRenderer = node().GetComponent<MeshRenderer>();
    if (!meshRenderer) return;
    // An own copy, so that colouring one point leaves the others alone.
    material = meshRenderer->sharedMaterial() ? Material::Instantiate(*meshRenderer->sharedMaterial())
                                              : std::make_shared<Material>(templateName);
    meshRenderer->SetMaterial(material);
}

void SimplePoint::SetSize(float size) {
    initialScale = originalScale * size;
    node().SetLocalScale(initialScale);
}

void SimplePoint::SetPosition(Vector3 pos) { node().SetPosition(pos); }

SimplePoint::Vector3 SimplePoint::GetPosition() const { return node().position(); }

void SimplePoint::SetColor(Color color) {
    if (material) material->SetColor(color);
}

SimplePoint::Color SimplePoint::GetColor() const { return material ? material->color() : Color::white(); }

void SimplePoint::Destroy() {
    if (meshRenderer) meshRenderer->SetMaterial(nullptr);
    material.reset();
    if (auto* collider = node().GetComponent<MeshCollider>()) collider->SetEnabled(false);
    node().Destroy();
}

void SimplePoint::OnGeometryObjectClick() {
    if (clickHandler) clickHandler->HandleGeometryObjectClick(*this);
}

void SimplePoint::Update() {
    if (!scaleByCamera) return;
    const Camera* camera = node().scene().mainCamera();
    if (!camera) return;
    const Plane cameraPlane(camera->node().forward(), camera->node().position());
    const float distance = std::fabs(cameraPlane.GetDistanceToPoint(GetPosition()));
    node().SetLocalScale(initialScale * (distance * cameraScale));
}

}  // namespace tarvisk
