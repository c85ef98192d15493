#pragma once

#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace tarvisk {

namespace engine {
class Mesh;
class MeshCollider;
class MeshFilter;
class Node;
class ObjectTemplates;
}  // namespace engine

class MeshHolder;

// The surface of an active exclusion area: the outer ring with its holes tessellated into one flat mesh
// tagged "ExcludedArea" at areaY, which the sections' rays and the coverage record treat as
// unworkable ground. Made from the object template "ExcludedArea". Main loop.
class ExcludedArea : public engine::Component {
public:
    using Vector3 = engine::Vector3;

    static constexpr const char* templateName = "ExcludedArea";
    static constexpr float areaY = 0.06f;
    static constexpr std::int32_t meshPointLimit = 65000;

    // Registers the default template: a node tagged "ExcludedArea" with a mesh holder in a translucent red.
    static void RegisterTemplate(engine::ObjectTemplates& templates);
    // Instantiates the template under parent at world (0, areaY, 0); null (and an error line) without it.
    static ExcludedArea* Init(engine::Node& parent);

    // Appends the ring (and holes) and builds the surface. A ring the tessellator refuses leaves the
    // surface empty, which the tessellator logs.
    void ExcludeArea(std::span<const Vector3> points, const std::vector<std::vector<Vector3>>* holes);
    // Whether the last build gave the surface triangles.
    bool BuildMesh();
    const std::vector<Vector3>& GetBoundary() const { return boundaryPoints; }
    // Takes the surface out of ray casts at once and destroys the node at the end of the frame.
    void Destroy();

    MeshHolder* holder = nullptr;
    engine::MeshFilter* meshfilter = nullptr;
    engine::MeshCollider* meshCollider = nullptr;
    std::shared_ptr<engine::Mesh> mesh;
    std::vector<Vector3> boundaryPoints;
    std::vector<std::vector<Vector3>> holesPoints;
};

}  // namespace tarvisk
