#include "coverage/PolygonObject.h"

#include <span>
#include <string>

#include "coverage/MeshHolder.h"
#include "coverage/PolygonTessellator.h"
#include "engine/log/Log.h"
#include "engine/scene/Material.h"
#include "engine/scene/Node.h"
#include "engine/scene/ObjectTemplates.h"
#include "engine/scene/Scene.h"
#include "mapview/IGeometryClickHandler.h"

namespace tarvisk {

using engine::Log;
using engine::Material;
using engine::Node;
using engine::Scene;

void PolygonObject::RegisterTemplate(engine::ObjectTemplates& templates) {
    if (!templates.Has(MeshHolder::templateName)) MeshHolder::RegisterTemplate(templates);
    auto material = std::make_shared<Material>(templateName, Color::white());
    templates.Register(templateName, [material](Scene& scene, Node& parent) -> Node& {
        Node& node = scene.CreateNode(templateName, &parent);
        node.AddComponent<PolygonObject>().meshMaterial = material;
        return node;
    });
}

PolygonObject* PolygonObject::Init(Node& parent) {
    Node* node = parent.scene().Instantiate(templateName, &parent);
    if (!node) {
        Log::Error(std::string("PolygonObject: no object template \"") + templateName + "\"");
        return nullptr;
    }
    auto* polygon = node->GetComponent<PolygonObject>();
    return polygon ? polygon : &node->AddComponent<PolygonObject>();
}

void PolygonObject::DropHolder() {
    if (meshHolder) meshHolder->Destroy();
    meshHolder = nullptr;
}

void PolygonObject::SetPolygon(Rings rings) {
    if (destroyed) return;
    polygonPoints = std::move(rings);
    // A second outline replaces the first drawing rather than lying over it.
    DropHolder();
    if (polygonPoints.empty()) return;
    std::vector<Vector3> vertices;
    std::vector<std::int32_t> indices;
    std::vector<engine::Vector2> uvs;
    const std::span<const std::vector<Vector3>> holes(polygonPoints.data() + 1, polygonPoints.size() - 1);
    if (!PolygonTessellator::TessellatePolygon(polygonPoints.front(), holes, vertices, indices, uvs, meshPointLimit))
        return;
    meshHolder = MeshHolder::Init(node());
    if (!meshHolder) return;
    if (meshMaterial) meshHolder->SetMaterial(meshMaterial);
    meshHolder->SetColor(meshColor);
    meshHolder->AddSurface(vertices, indices);
    meshHolder->MeshRebuild();
}

void PolygonObject::SetColor(Color color) {
    meshColor = color;
    if (meshHolder) meshHolder->SetColor(color);
}

void PolygonObject::Destroy() {
    if (destroyed) return;
    destroyed = true;
    DropHolder();
    node().Destroy();
}

void PolygonObject::OnGeometryObjectClick() {
    if (clickHandler) clickHandler->HandleGeometryObjectClick(*this);
}

}  // namespace tarvisk
