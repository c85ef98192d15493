#include "field/FieldBoundary.h"

#include <string>

#include "coverage/MeshHolder.h"
#include "coverage/PolygonTessellator.h"
#include "engine/log/Log.h"
#include "engine/scene/Material.h"
#include "engine/scene/Mesh.h"
#include "engine/scene/Node.h"
#include "engine/scene/ObjectTemplates.h"
#include "engine/scene/Scene.h"
#include "guidance/Utils.h"

namespace tarvisk {

using engine::Node;
using engine::Scene;

void FieldBoundary::RegisterTemplate(engine::ObjectTemplates& templates) {
    if (!templates.Has(MeshHolder::templateName)) MeshHolder::RegisterTemplate(templates);
    templates.Register(templateName, [](Scene& scene, Node& parent) -> Node& {
        Node& node = scene.CreateNode(templateName, &parent);
        node.SetTag(std::string(Utils::tagFieldBoundary));
        node.AddComponent<FieldBoundary>();
        return node;
    });
}

FieldBoundary* FieldBoundary::Init(Node& parent) {
    Scene& scene = parent.scene();
    if (!scene.templates().Has(templateName)) RegisterTemplate(scene.templates());
    Node* node = scene.Instantiate(templateName, &parent);
    if (!node) {
        engine::Log::Error(std::string("FieldBoundary: no object template \"") + templateName + "\"");
        return nullptr;
    }
    node->SetTag(std::string(Utils::tagFieldBoundary));
    node->SetPosition({0.0f, height, 0.0f});
    auto* boundary = node->GetComponent<FieldBoundary>();
    if (!boundary) boundary = &node->AddComponent<FieldBoundary>();
    boundary->holder = MeshHolder::Init(*node);
    if (!boundary->holder) return boundary;
    boundary->holder->SetTag(std::string(Utils::tagFieldBoundary));
    boundary->holder->SetColor({0.2f, 0.75f, 0.3f, 0.25f});
    boundary->meshfilter = boundary->holder->meshfilter;
    boundary->meshCollider = boundary->holder->meshCollider;
    boundary->mesh = boundary->holder->mesh;
    return boundary;
}

bool FieldBoundary::CreateBorder(Points boundaryLine) {
    boundaryPoints = boundaryLine ? std::move(boundaryLine) : std::make_shared<const std::vector<Vector3>>();
    return BuildMesh();
}

bool FieldBoundary::BuildMesh() {
    if (!holder) return false;
    std::vector<Vector3> vertices;
    std::vector<std::int32_t> indices;
    std::vector<engine::Vector2> uvs;
    holder->ClearSurface();
    const bool made = boundaryPoints &&
                      PolygonTessellator::TessellatePolygon(*boundaryPoints, {}, vertices, indices, uvs, meshPointLimit);
    if (made) holder->AddSurface(vertices, indices);
    holder->MeshRebuild();
    mesh = holder->mesh;
    if (!made) engine::Log::Error("FieldBoundary: the outline gives no surface");
    return made;
}

bool FieldBoundary::HasSurface() const { return holder && holder->mesh && !holder->trianglesList.empty(); }

void FieldBoundary::Destroy() {
    if (holder) holder->Destroy();
    holder = nullptr;
    meshfilter = nullptr;
    meshCollider = nullptr;
    mesh.reset();
    node().Destroy();
}

}  // namespace tarvisk
