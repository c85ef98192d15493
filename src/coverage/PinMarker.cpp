#include "coverage/PinMarker.h"

#include "coverage/ImplementTemplates.h"
#include "engine/log/Log.h"
#include "engine/scene/Material.h"
#include "engine/scene/MeshRenderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace tarvisk {

using namespace engine;

PinMarker* PinMarker::Init(Node& parent, float xOffset) {
    Scene& scene = parent.scene();
    if (!scene.templates().Has(templateName)) ImplementTemplates::RegisterTemplates(scene.templates());
    Node* node = scene.Instantiate(templateName, &parent);
    if (!node) {
        Log::Error(std::string("PinMarker: no object template \"") + templateName + "\"");
        return nullptr;
    }
    node->SetLocalPositionAndRotation({xOffset, 0, 0}, Quaternion::identity());
    node->SetLocalScale(Vector3::one());
    auto* marker = node->GetComponent<PinMarker>();
    return marker ? marker : &node->AddComponent<PinMarker>();
}

void PinMarker::Awake() {
    meshRenderer = node().GetComponent<MeshRenderer>();
    if (!meshRenderer) {
        auto found = node().GetComponentsInChildren<MeshRenderer>(true);
        if (!found.empty()) meshRenderer = found.front();
    }
    if (!meshRenderer) return;
    material = meshRenderer->sharedMaterial() ? Material::Instantiate(*meshRenderer->sharedMaterial())
                                              : std::make_shared<Material>(templateName);
    meshRenderer->SetMaterial(material);
}

void PinMarker::SetColor(Color color) {
    if (material) material->SetColor(color);
}

Color PinMarker::GetColor() const { return material ? material->color() : Color::white(); }

void PinMarker::SetVisible(bool visible) { node().SetActive(visible); }

bool PinMarker::IsVisible() const { return node().activeSelf(); }

}  // namespace tarvisk
