#include "coverage/MeshHolder.h"

#include <stdexcept>
#include <string>

#include "engine/log/Log.h"
#include "engine/physics/MeshCollider.h"
#include "engine/scene/Material.h"
#include "engine/scene/Mesh.h"
#include "engine/scene/MeshFilter.h"
#include "engine/scene/MeshRenderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/ObjectTemplates.h"
#include "engine/scene/Scene.h"

namespace tarvisk {

using engine::Log;
using engine::Material;
using engine::Mesh;
using engine::MeshCollider;
using engine::MeshFilter;
using engine::MeshRenderer;
using engine::Node;
using engine::Scene;

void MeshHolder::RegisterTemplate(engine::ObjectTemplates& templates) {
    auto defaultMaterial = std::make_shared<Material>(templateName, Color::white());
    templates.Register(templateName, [defaultMaterial](Scene& scene, Node& parent) -> Node& {
        Node& node = scene.CreateNode(templateName, &parent);
        node.AddComponent<MeshHolder>().SetMaterial(defaultMaterial);
        return node;
    });
}

MeshHolder* MeshHolder::Init(Node& parent) {
    Node* node = parent.scene().Instantiate(templateName, &parent);
    if (!node) {
        Log::Error(std::string("MeshHolder: no object template \"") + templateName + "\"");
        return nullptr;
    }
    node->SetLocalPosition(Vector3::zero());
    auto* holder = node->GetComponent<MeshHolder>();
    return holder ? holder : &node->AddComponent<MeshHolder>();
}

void MeshHolder::Awake() {
    Node& n = node();
    meshfilter = n.GetComponent<MeshFilter>();
    if (!meshfilter) meshfilter = &n.AddComponent<MeshFilter>();
    meshRenderer = n.GetComponent<MeshRenderer>();
    if (!meshRenderer) meshRenderer = &n.AddComponent<MeshRenderer>();
    meshCollider = n.GetComponent<MeshCollider>();
    if (!meshCollider) meshCollider = &n.AddComponent<MeshCollider>();
    mesh = std::make_shared<Mesh>();
    meshfilter->mesh = mesh;
}

void MeshHolder::SetMaterial(std::shared_ptr<Material> newMaterial) {
    material = std::move(newMaterial);
    // An own copy: colouring one holder must not recolour the template's material.
    meshRenderer->SetMaterial(material ? Material::Instantiate(*material) : nullptr);
}

void MeshHolder::SetSortingOrder(int order) { meshRenderer->sortingOrder = order; }

void MeshHolder::SetColor(Color color) { meshRenderer->material().SetColor(Material::kColor, color); }

MeshHolder::Color MeshHolder::GetColor() const {
    const auto& m = meshRenderer->sharedMaterial();
    return m ? m->GetColor(Material::kColor) : Color::white();
}

void MeshHolder::ClearSurface() {
    verticesList.clear();
    trianglesList.clear();
    uvsList.clear();
}

void MeshHolder::AddSurface(std::span<const Vector3> vertices) {
    const auto base = static_cast<std::int32_t>(trianglesList.size());
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        verticesList.push_back(vertices[i]);
        trianglesList.push_back(base + static_cast<std::int32_t>(i));
        uvsList.emplace_back(vertices[i].x, vertices[i].z);
    }
}

void MeshHolder::AddSurface(std::span<const Vector3> vertices, std::span<const std::int32_t> triangles) {
    for (const Vector3& v : vertices) {
        verticesList.push_back(v);
        uvsList.emplace_back(v.x, v.z);
    }
    trianglesList.insert(trianglesList.end(), triangles.begin(), triangles.end());
}

void MeshHolder::MeshRebuild() {
    if (!mesh) mesh = std::make_shared<Mesh>();
    mesh->Clear();
    mesh->SetVertices(verticesList);
    try {
        // Recalculates the bounds too.
        mesh->SetTriangles(trianglesList);
    } catch (const std::out_of_range& e) {
        Log::Error(std::string("MeshHolder: ") + e.what());
        mesh->RecalculateBounds();
    }
    mesh->SetUVs(uvsList);
    mesh->RecalculateNormals();
    meshfilter->mesh = mesh;
    meshCollider->SetSharedMesh(std::shared_ptr<const Mesh>(mesh));
}

void MeshHolder::AppendSurface(std::span<const Vector3> vertices) {
    const std::size_t before = verticesList.size();
    AddSurface(vertices);
    // The mesh must hold exactly what the lists held before, or it is built whole.
    if (!mesh || mesh->vertexCount() != static_cast<int>(before) || mesh->triangles().size() != before) {
        MeshRebuild();
        return;
    }
    std::vector<Vector3> added(vertices.begin(), vertices.end());
    std::vector<std::int32_t> indices(added.size());
    std::vector<Vector2> uvs;
    uvs.reserve(added.size());
    for (std::size_t i = 0; i < added.size(); ++i) {
        indices[i] = static_cast<std::int32_t>(i);
        uvs.emplace_back(added[i].x, added[i].z);
    }
    mesh->Append(added, indices, uvs);
    meshfilter->mesh = mesh;
    meshCollider->ExtendSharedMesh(std::shared_ptr<const engine::Mesh>(mesh));
}

void MeshHolder::SetTag(std::string tag) { node().SetTag(std::move(tag)); }

void MeshHolder::Destroy() {
    // The node goes at the end of the frame; its surface must stop being hit now.
    meshCollider->SetEnabled(false);
    meshCollider->SetSharedMesh(std::shared_ptr<const Mesh>());
    meshfilter->mesh.reset();
    mesh.reset();
    meshRenderer->SetMaterial(nullptr);
    material.reset();
    node().Destroy();
}

}  // namespace tarvisk
