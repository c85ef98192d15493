#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/math/Bounds.h"
#include "engine/physics/ColliderShape.h"
#include "engine/scene/Component.h"

namespace tarvisk::engine {

class Mesh;
class PhysicsWorld;

// A ray-castable surface made from a triangle mesh. Its tag and layer are its node's; only an enabled
// collider on a node active in the hierarchy is hit. The shape stays in the collider's own frame, so
// moving the node never rebuilds it. Registers with the scene's physics world when attached (the world
// must be set on the scene before), and leaves it when destroyed.
class MeshCollider : public Component {
public:
    MeshCollider();
    explicit MeshCollider(std::shared_ptr<const Mesh> mesh);
    ~MeshCollider() override;

    void Awake() override;
    void OnDestroy() override;
    void OnTransformChanged() override;
    void OnActiveChanged() override;
    void OnLayerChanged() override;

    // Builds the shape from the mesh at once and replaces the previous one: no cast scheduled after
    // this call meets the old geometry (batches scheduled before keep theirs). A null mesh leaves the
    // collider without a shape. The collider keeps the mesh and rebuilds when its version changes.
    void SetSharedMesh(std::shared_ptr<const Mesh> mesh);
    // Builds from a copy of the mesh's triangles and keeps no reference to it.
    void SetSharedMesh(const Mesh& mesh);
    // For a mesh that has only grown at its end since this collider last took it (coverage strips):
    // keeps the shape's finished blocks and builds only the rest (ColliderShape::Extend), at once.
    void ExtendSharedMesh(std::shared_ptr<const Mesh> mesh);
    const std::shared_ptr<const Mesh>& sharedMesh() const { return mesh_; }

    // Its node's tag and layer.
    const std::string& tag() const;
    int layer() const;
    bool CompareTag(std::string_view t) const { return tag() == t; }

    // Unique in the process, never reused; hits carry it so a caller can tell a collider still exists.
    int id() const { return id_; }
    int triangleCount() const { return shape_ ? shape_->triangleCount() : 0; }
    const std::shared_ptr<const ColliderShape>& shape() const { return shape_; }
    // Raised whenever the shape is replaced.
    std::uint64_t shapeVersion() const { return shapeVersion_; }
    // The shape's box in the node's frame, and around it in the world.
    Bounds localBounds() const;
    Bounds bounds() const;
    PhysicsWorld* world() const { return world_; }

protected:
    void OnEnabledChanged() override;

private:
    friend class PhysicsWorld;
    void Rebuild(const Mesh& mesh);
    // Rebuilds when the kept mesh changed since the last build; true if it did.
    bool RefreshFromMesh();

    int id_;
    PhysicsWorld* world_ = nullptr;
    std::shared_ptr<const Mesh> mesh_;
    std::uint64_t meshVersion_ = 0;
    std::shared_ptr<const ColliderShape> shape_;
    std::uint64_t shapeVersion_ = 0;
};

}  // namespace tarvisk::engine
