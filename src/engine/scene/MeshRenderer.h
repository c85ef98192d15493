#pragma once

#include <memory>

#include "engine/math/Bounds.h"
#include "engine/scene/Component.h"
#include "engine/scene/Material.h"

namespace tarvisk::engine {

class Mesh;

// Draws the node's mesh (from its MeshFilter) with a material. Flat ground layers are ordered by
// sortingOrder: a higher order is drawn later, on top.
class MeshRenderer : public Component {
public:
    MeshRenderer() = default;
    explicit MeshRenderer(std::shared_ptr<Material> m) : material_(std::move(m)) {}

    const std::shared_ptr<Material>& sharedMaterial() const { return material_; }
    void SetSharedMaterial(std::shared_ptr<Material> m) {
        material_ = std::move(m);
        ownsMaterial_ = false;
    }
    // The renderer's own material: copied from the shared one on first use, so changes stay local.
    Material& material();
    void SetMaterial(std::shared_ptr<Material> m) {
        material_ = std::move(m);
        ownsMaterial_ = true;
    }

    int sortingOrder = 0;
    bool castShadows = false;

    // The mesh of the node's MeshFilter, or null.
    const Mesh* mesh() const;
    // World-space box around the mesh (empty box at the node when there is no mesh).
    Bounds bounds() const;
    // The mesh's own box, in the node's local frame.
    Bounds localBounds() const;

private:
    std::shared_ptr<Material> material_;
    bool ownsMaterial_ = false;
};

}  // namespace tarvisk::engine
