#include "field/ExcludedArea.h"

#include "coverage/MeshHolder.h"
#include "coverage/PolygonTessellator.h"
#include "engine/log/Log.h"
#include "engine/scene/Material.h"
#include "engine/scene/Mesh.h"
#include "engine/scene/Node.h"
#include "engine/scene/ObjectTemplates.h"
#include "engine/scene/Scene.h"
#include "guidance/Utils.h"

#include <string>

namespace tarvisk {

using engine::Node;
using engine::Scene;

void ExcludedArea::RegisterTemplate(engine::ObjectTemplates& templates) {
    auto material = std::make_shared<engine::Material>(templateName, engine::Color(0.85f, 0.15f, 0.15f, 0.45f));
    templates.Register(templateName, [material](Scene& scene, Node& parent) -> Node& {
        Node& node = scene.CreateNode(templateName, &parent);
        node.SetTag(std::string(Utils::tagExcludedArea));
        auto& holder = node.AddComponent<MeshHolder>();
        holder.SetMaterial(material);
        holder.SetSortingOrder(1);
        node.AddComponent<ExcludedArea>();
        return node;
    });
}

ExcludedArea* ExcludedArea::Init(Node& parent) {
    Node* node = parent.scene().Instantiate(templateName, &parent);
    if (!node) {
        engine::Log::Error(std::string("ExcludedArea: no object template \"") + templateName + "\"");
        return nullptr;
    }
    node->SetPosition({0.0f, areaY, 0.0f});
    // The tag is what makes the ground unworkable; a front end's own template must not lose it.
    node->SetTag(std::string(Utils::tagExcludedArea));
    auto* area = node->GetComponent<ExcludedArea>();
    if (!area) area = &node->AddComponent<ExcludedArea>();
    area->holder = node->GetComponent<MeshHolder>();
    if (!area->holder) area->holder = &node->AddComponent<MeshHolder>();
    area->meshfilter = area->holder->meshfilter;
    area->meshCollider = area->holder->meshCollider;
    area->mesh = area->holder->mesh;
    return area;
}

void ExcludedArea::ExcludeArea(std::span<const Vector3> points, const std::vector<std::vector<Vector3>>* holes) {
    boundaryPoints.insert(boundaryPoints.end(), points.begin(), points.end());
    if (holes) holesPoints.insert(holesPoints.end(), holes->begin(), holes->end());
    BuildMesh();
}

bool ExcludedArea::BuildMesh() {
    if (!holder) return false;
    std::vector<Vector3> vertices;
    std::vector<std::int32_t> indices;
    std::vector<engine::Vector2> uvs;
    holder->ClearSurface();
    const bool made = PolygonTessellator::TessellatePolygon(boundaryPoints, holesPoints, vertices, indices, uvs,
                                                            meshPointLimit);
    if (made) holder->AddSurface(vertices, indices);
    holder->MeshRebuild();
    mesh = holder->mesh;
    return made && !indices.empty();
}

void ExcludedArea::Destroy() {
    if (holder) holder->Destroy();
    holder = nullptr;
    meshCollider = nullptr;
    meshfilter = nullptr;
    mesh.reset();
}

}  // namespace tarvisk
