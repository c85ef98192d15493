#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

namespace tarvisk::engine {
class Material;
class Mesh;
class MeshCollider;
class MeshFilter;
class MeshRenderer;
class Node;
class ObjectTemplates;
}  // namespace tarvisk::engine

namespace tarvisk {

// One triangle mesh that is drawn and ray-cast: the building block of line ribbons, polygons and
// coverage strips. Triangles are collected in the three lists and take effect on MeshRebuild.
// Vertices are in the holder's own frame, which sits at its owner's origin. Main thread only.
class MeshHolder : public engine::Component {
public:
    using Vector2 = engine::Vector2;
    using Vector3 = engine::Vector3;
    using Color = engine::Color;

    static constexpr const char* templateName = "MeshHolder";

    // Registers the default "MeshHolder" template: a node with this component and a white material.
    static void RegisterTemplate(engine::ObjectTemplates& templates);
    // Instantiates the template under parent at local position (0, 0, 0); null (and an error line)
    // when the template is not registered.
    static MeshHolder* Init(engine::Node& parent);

    engine::MeshFilter* meshfilter = nullptr;
    engine::MeshRenderer* meshRenderer = nullptr;
    engine::MeshCollider* meshCollider = nullptr;
    std::shared_ptr<engine::Mesh> mesh;
    // The material the holder was given; the renderer draws an own copy of it, so colour changes
    // stay with this holder.
    std::shared_ptr<engine::Material> material;
    std::vector<Vector3> verticesList;
    std::vector<std::int32_t> trianglesList;
    std::vector<Vector2> uvsList;

    // Takes the node's mesh filter, renderer and collider, adding those it lacks.
    void Awake() override;

    void SetMaterial(std::shared_ptr<engine::Material> newMaterial);
    void SetSortingOrder(int order);
    void SetColor(Color color);
    Color GetColor() const;

    // Empties the lists; the mesh keeps its content until the next rebuild.
    void ClearSurface();
    // Appends the vertices, three per triangle, with indices following the existing ones and
    // texture coordinates (x, z).
    void AddSurface(std::span<const Vector3> vertices);
    // Appends the vertices and the indices unchanged (so meant for an empty holder), uvs (x, z).
    void AddSurface(std::span<const Vector3> vertices, std::span<const std::int32_t> triangles);

    // Puts the lists into the mesh (made anew if it is gone), recomputes normals and bounds, shows it
    // and gives it to the collider, whose old shape is replaced at once. Indices that address no
    // vertex leave the mesh without triangles and log an error.
    void MeshRebuild();
    // AddSurface(vertices), with the mesh and the collider taking only the new triangles: the cost of
    // one strip does not grow with the holder (MeshRebuild's would). For holders that only grow.
    void AppendSurface(std::span<const Vector3> vertices);

    const std::shared_ptr<engine::Mesh>& GetMesh() const { return mesh; }
    engine::MeshCollider* GetCollider() const { return meshCollider; }
    int GetMeshVertexCount() const { return static_cast<int>(verticesList.size()); }
    // The node's tag, which is the collider's (coverage uses "Cultivation").
    void SetTag(std::string tag);

    // Takes the collision surface out of ray casts at once, drops the mesh and the material copy,
    // and destroys the node at the end of the frame.
    void Destroy();
};

}  // namespace tarvisk
