#include "vehicle/VehicleModel.h"

#include "engine/math/Mathf.h"
#include "engine/scene/MeshRenderer.h"
#include "engine/scene/Node.h"

namespace tarvisk {

using engine::Mathf;

bool VehicleModel::AddTyre(engine::Node& wheel) {
    auto* renderer = wheel.GetComponent<engine::MeshRenderer>();
    if (!renderer) {
        auto found = wheel.GetComponentsInChildren<engine::MeshRenderer>(true);
        if (found.empty()) return false;
        renderer = found.front();
    }
    tyresData.push_back({renderer, &wheel, 0.0f, wheel.localPosition()});
    return true;
}

void VehicleModel::RotateTyres(float dist) {
    for (TyreData& tyre : tyresData) {
        engine::Node& wheel = *tyre.mainTransform;
        // Measured at rest, where the box height is the diameter whatever the mesh's segment count.
        wheel.SetLocalPositionAndRotation(tyre.originalPos, engine::Quaternion::identity());
        const engine::Bounds box = tyre.meshRenderer->bounds();
        const float diameter = box.size().y;
        if (diameter > 0.0f) tyre.angle = Mathf::Repeat(tyre.angle + dist * 360.0f / (Mathf::PI * diameter), 360.0f);
        const engine::Vector3 axis = wheel.parent() ? wheel.parent()->right() : engine::Vector3::right();
        wheel.RotateAround(box.center, axis, tyre.angle);
    }
}

}  // namespace tarvisk
