#include "coverage/PolygonObject.h"

#include "coverage/MeshHolder.h"
#include "coverage/PolygonTessellator.h"
#include "engine/log/Log.h"
#include "engine/scene/Material.h"
#include "engine/scene/Node.h"
#include "engine/scene/ObjectTemplates.h"
#include "engine/scene/Scene.h"
#include "mapview/IGeometryClickHandler.h"

#include <span>
#include <string>

namespace tarvisk {

using engine::Node;
using engine::Scene;

void PolygonObject::RegisterTemplate(engine::ObjectTemplates& templates) {
    auto material = std::make_shared<engine::Material>(templateName, Color::white());
    if (!templates.Has(MeshHolder::templateName)) MeshHolder::RegisterTemplate(templates);
    templates.Register(templateName, [material](Scene& scene, Node& parent) -> Node& {
        Node& node = scene.CreateNode(templateName, &parent);
        node.AddComponent<PolygonObject>().meshMaterial = material;
        return node;
    });
}

PolygonObject* PolygonObject::Init(Node& parent) {
    Scene& scene = parent.scene();
    if (!scene.templates().Has(templateName)) RegisterTemplate(scene.templates());
    Node* node = scene.Instantiate(templateName, &parent);
    if (!node) {
        engine::Log::Error(std::string("PolygonObject: no object template \"") + templateName + "\"");
        return nullptr;
    }
    node->SetLocalPosition({0.0f, polygonY, 0.0f});
    auto* polygon = node->GetComponent<PolygonObject>();
    return polygon ? polygon : &node->AddComponent<PolygonObject>();
}

bool PolygonObject::SetPolygon(std::vector<std::vector<Vector3>> rings) {
    polygonPoints = std::move(rings);
    if (destroyed || polygonPoints.empty()) return false;
    if (!meshHolder) {
        if (!node().scene().templates().Has(MeshHolder::templateName))
            MeshHolder::RegisterTemplate(node().scene().templates());
        meshHolder = MeshHolder::Init(node());
        if (!meshHolder) return false;
        if (meshMaterial) meshHolder->SetMaterial(meshMaterial);
        meshHolder->SetSortingOrder(1);
        meshHolder->SetColor(meshColor);
    }
    std::vector<Vector3> vertices;
    std::vector<std::int32_t> indices;
    std::vector<engine::Vector2> uvs;
    const std::span<const std::vector<Vector3>> holes(polygonPoints.data() + 1, polygonPoints.size() - 1);
    meshHolder->ClearSurface();
    const bool made =
        PolygonTessellator::TessellatePolygon(polygonPoints.front(), holes, vertices, indices, uvs, meshPointLimit);
    if (made) meshHolder->AddSurface(vertices, indices);
    meshHolder->MeshRebuild();
    return made && !indices.empty();
}

void PolygonObject::SetColor(Color color) {
    meshColor = color;
    if (meshHolder) meshHolder->SetColor(color);
}

void PolygonObject::Destroy() {
    if (destroyed) return;
    destroyed = true;
    if (meshHolder) meshHolder->Destroy();
    meshHolder = nullptr;
    node().Destroy();
}

void PolygonObject::OnGeometryObjectClick() {
    if (clickHandler) clickHandler->HandleGeometryObjectClick(*this);
}

}  // namespace tarvisk
