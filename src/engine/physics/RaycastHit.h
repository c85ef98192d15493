#pragma once

#include "engine/math/Vector3.h"

namespace tarvisk::engine {

class MeshCollider;

// One surface a ray met. An empty hit (no collider) stands for "nothing hit".
struct RaycastHit {
    // The collider hit, null for no hit. Hits of a batch are read after the batch completed; a collider
    // may have been destroyed since, so check PhysicsWorld::ColliderExists(colliderId) before using it
    // when colliders may have gone in between.
    const MeshCollider* collider = nullptr;
    int colliderId = 0;
    Vector3 point;
    // Unit surface normal in world space, turned to face the ray's origin.
    Vector3 normal;
    float distance = 0.0f;
    // Index of the triangle in the collider's mesh (indices 3·i … 3·i + 2), −1 for no hit.
    int triangleIndex = -1;
};

}  // namespace tarvisk::engine
