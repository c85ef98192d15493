#pragma once

#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

namespace tarvisk {

namespace engine {
class Engine;
}  // namespace engine

class IGeometryObject;

// Picks drawn points, lines and polygons by tapping. In the frame the primary pointer goes down, unless
// a control lies under it, the main camera's ray through the pointer is cast against the colliders
// (layer 2, the ray-cast exclusion layer, left out, and no farther than the far clip plane: what is not
// drawn cannot be tapped); the IGeometryObject on the hit collider's node or one of its parents is told
// it was tapped. Drawn objects are found so because each implements IGeometryObject as a component of
// its top node (PathObject does; its ribbon's colliders are on child nodes). Main loop only.
class GeometryClickManager : public engine::Behaviour {
public:
    void Update() override;

    // A control that stops taps (a raycast target visible in the hierarchy) lies under the pointer.
    bool IsPointerOverUI() const;
    static bool IsPointerOverUI(engine::Engine& engine);
    // The drawn object under a screen point, null when the ray meets none.
    static IGeometryObject* PickAt(engine::Engine& engine, engine::Vector3 screenPoint);
};

}  // namespace tarvisk
