#pragma once

namespace tarvisk {

namespace engine {
class Node;
class Scene;
}  // namespace engine

// The work screen's stand-in for a field boundary (`mainBoundary`): one flat square tagged
// "FieldBoundary" at the boundary height, wide enough for any field, so that sections work everywhere
// except over coverage and active exclusion areas until the driver picks a boundary. It is a collision
// surface only; nothing is drawn.
class StandbyBoundary {
public:
    static constexpr const char* nodeName = "mainBoundary";
    static constexpr float halfExtent = 50000.0f;
    static constexpr float height = -0.05f;

    // Makes the surface under parent (the scene root when null), shown. The scene's physics must be set.
    static engine::Node& Create(engine::Scene& scene, engine::Node* parent = nullptr);
    // Shown while no field boundary is chosen; a hidden surface is not hit.
    static void SetShown(engine::Node& mainBoundary, bool shown);
};

}  // namespace tarvisk
