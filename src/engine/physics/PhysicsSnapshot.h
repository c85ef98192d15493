#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/Bounds.h"
#include "engine/math/Matrix4x4.h"
#include "engine/physics/ColliderShape.h"
#include "engine/physics/RaycastHit.h"

namespace tarvisk::engine {

// The castable colliders as they were at one moment: shapes, world matrices, layers, and a 2D grid
// over their world XZ boxes that finds the candidates of a vertical ray in one look-up. Immutable, so
// the casts of a running batch share it while the main loop goes on changing the scene.
class PhysicsSnapshot {
public:
    struct Source {
        const MeshCollider* collider = nullptr;
        int colliderId = 0;
        int layer = 0;
        std::shared_ptr<const ColliderShape> shape;
        Matrix4x4 localToWorld;
    };

    explicit PhysicsSnapshot(std::vector<Source> sources);

    int colliderCount() const { return static_cast<int>(entries_.size()); }

    // Nearest hit within maxDistance; the direction must be of unit length and both vectors finite.
    bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask, RaycastHit& hit) const;
    // The nearest hit of each collider, sorted by distance (equal distances by collider id), at most
    // maxHits (≥ 1) of them written to hits; returns how many.
    int RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int layerMask, RaycastHit* hits,
                   int maxHits) const;

private:
    struct Entry {
        std::shared_ptr<const ColliderShape> shape;
        const MeshCollider* collider = nullptr;
        int id = 0;
        std::uint32_t layerBit = 0;
        Matrix4x4 localToWorld, worldToLocal;
        Vector3 min, max;  // world box, slightly padded
        // World vertical is local vertical (no tilt): vertical rays take the 2D path of the shape.
        bool upright = false;
        float localUpY = 0.0f;  // local y of the world up vector
    };
    struct NearestSink;
    struct AllSink;

    void BuildGrid();
    template <class Sink>
    void Cast(Vector3 origin, Vector3 direction, float maxDistance, std::uint32_t mask, Sink& sink) const;
    static void TestEntry(const Entry& e, Vector3 origin, Vector3 direction, bool vertical, float limit,
                          float& s, int& triangle, bool& hit);
    static RaycastHit MakeHit(const Entry& e, Vector3 origin, Vector3 direction, float s, int triangle);

    std::vector<Entry> entries_;
    float gridMinX_ = 0, gridMinZ_ = 0, gridMaxX_ = 0, gridMaxZ_ = 0, invCellX_ = 0, invCellZ_ = 0;
    int nx_ = 0, nz_ = 0;
    std::vector<std::uint32_t> cellStart_;
    std::vector<std::uint32_t> cellEntries_;
    std::vector<std::uint32_t> wide_;  // entries kept out of the grid, tested on every vertical ray
};

}  // namespace tarvisk::engine
