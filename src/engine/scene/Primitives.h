#pragma once

#include <memory>

#include "engine/scene/Mesh.h"

namespace tarvisk::engine {

// Procedural meshes for the object templates (vehicle bodies, wheels, markers, blocks).
// All are centred on the origin.
struct Primitives {
    static std::shared_ptr<Mesh> Box(Vector3 size = Vector3::one());
    static std::shared_ptr<Mesh> Sphere(float radius = 0.5f, int segments = 16, int rings = 8);
    // Axis along local X (a wheel on an axle), radius and width in metres.
    static std::shared_ptr<Mesh> Cylinder(float radius = 0.5f, float width = 1.0f, int segments = 24);
    // A flat square on XZ facing up.
    static std::shared_ptr<Mesh> Quad(float size = 1.0f);
};

}  // namespace tarvisk::engine
