#pragma once

namespace tarvisk {

namespace engine {
class ObjectTemplates;
}

// The default vehicle models, built from primitives: "TractorGfx" (pivot on the rear axle, big rear
// wheels) and "HarvesterGfx" (pivot on the front axle, big front wheels). Each root carries a
// VehicleModel with its four wheels "Wheel…", whose renderers' box height is the wheel diameter.
struct VehicleTemplates {
    static constexpr float tractorRearDiameter = 1.5f;
    static constexpr float tractorFrontDiameter = 0.9f;
    static constexpr float harvesterFrontDiameter = 1.6f;
    static constexpr float harvesterRearDiameter = 1.0f;

    static void RegisterTemplates(engine::ObjectTemplates& templates);
};

}  // namespace tarvisk
