#pragma once

#include <memory>

#include "engine/scene/Component.h"
#include "engine/scene/Mesh.h"

namespace tarvisk::engine {

// Holds the mesh a node shows. Several filters may share one mesh.
class MeshFilter : public Component {
public:
    MeshFilter() = default;
    explicit MeshFilter(std::shared_ptr<Mesh> m) : mesh(std::move(m)) {}
    std::shared_ptr<Mesh> mesh;
};

}  // namespace tarvisk::engine
