#pragma once

#include <vector>

#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

namespace tarvisk {

namespace engine {
class MeshRenderer;
class Node;
}  // namespace engine

// The displayed vehicle's wheels, turned by the distance the model travels. Sits on the root of a
// vehicle model; the model's template registers each wheel.
class VehicleModel : public engine::Component {
public:
    struct TyreData {
        engine::MeshRenderer* meshRenderer = nullptr;  // its bounding-box height is the wheel diameter
        engine::Node* mainTransform = nullptr;
        float angle = 0.0f;  // accumulated rotation, degrees
        engine::Vector3 originalPos;
    };

    // `wheel` must carry a MeshRenderer (on itself or a child); its current local position is kept as
    // the rest position. Returns false, registering nothing, when it has none.
    bool AddTyre(engine::Node& wheel);

    // Turns every wheel by the distance `dist`, in metres, about its centre and the model's lateral axis.
    void RotateTyres(float dist);

    std::vector<TyreData> tyresData;
};

}  // namespace tarvisk
