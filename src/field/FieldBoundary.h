#pragma once

#include <memory>
#include <vector>

#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

namespace tarvisk {

namespace engine {
class Mesh;
class MeshCollider;
class MeshFilter;
class Node;
class ObjectTemplates;
}  // namespace engine

class MeshHolder;

// The chosen field boundary: its outline tessellated into one flat surface tagged "FieldBoundary" at
// y = -0.05 m, over which the sections may work and coverage is laid. It keeps the very outline list it
// was made from, so the areas can tell which of them it is. Main loop.
class FieldBoundary : public engine::Component {
public:
    using Vector3 = engine::Vector3;
    using Points = std::shared_ptr<const std::vector<Vector3>>;

    static constexpr const char* templateName = "FieldBoundary";
    static constexpr float height = -0.05f;
    static constexpr int meshPointLimit = 65000;

    // A plain default look, registered when the front end brought none.
    static void RegisterTemplate(engine::ObjectTemplates& templates);
    // Instantiates "FieldBoundary" under parent at (0, -0.05, 0); null when it cannot be made.
    static FieldBoundary* Init(engine::Node& parent);

    // Stores the outline and builds the surface; false (no surface, an error line) when the outline
    // cannot be tessellated.
    bool CreateBorder(Points boundaryLine);
    bool BuildMesh();
    const Points& GetBorder() const { return boundaryPoints; }
    // The surface stops being hit at once; the object goes at the end of the frame.
    void Destroy();
    // Whether a surface was built.
    bool HasSurface() const;

    engine::MeshFilter* meshfilter = nullptr;
    engine::MeshCollider* meshCollider = nullptr;
    std::shared_ptr<engine::Mesh> mesh;
    Points boundaryPoints;

private:
    MeshHolder* holder = nullptr;
};

}  // namespace tarvisk
