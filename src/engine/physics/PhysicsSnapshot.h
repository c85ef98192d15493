#pragma once

#include <cstdint>
#include <cstring>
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

    // With `previous`, the entries of colliders unchanged since it (same shape, layer and world matrix)
    // are shared with it rather than made again, and so is its grid while the same colliders are there
    // and the changed ones keep to their cells; a changed one that left them is tested on every
    // vertical ray until the grid is next built. So a snapshot after one collider changed costs about
    // the same however many colliders there are.
    explicit PhysicsSnapshot(std::vector<Source> sources, const PhysicsSnapshot* previous = nullptr);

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
    // The 2D grid over the entries' world XZ boxes; entries by index. Immutable, shared by snapshots
    // whose entries have the same indices.
    struct Grid {
        float minX = 0, minZ = 0, maxX = 0, maxZ = 0, invCellX = 0, invCellZ = 0;
        int nx = 0, nz = 0;
        std::vector<std::uint32_t> cellStart;
        std::vector<std::uint32_t> cellEntries;
        std::vector<std::uint32_t> wide;  // entries kept out of the cells, tested on every vertical ray
    };
    struct NearestSink;
    struct AllSink;

    static std::shared_ptr<const Entry> MakeEntry(Source& src);
    static bool SameSource(const Entry& e, const Source& src);
    void BuildGrid();
    // The grid of `previous` for these entries, if the changed ones (by index) still lie in its cells.
    bool ReuseGrid(const PhysicsSnapshot& previous, const std::vector<std::uint32_t>& changed);
    void CellRange(const Entry& e, int& x0, int& x1, int& z0, int& z1) const;
    template <class Sink>
    void Cast(Vector3 origin, Vector3 direction, float maxDistance, std::uint32_t mask, Sink& sink) const;
    static void TestEntry(const Entry& e, Vector3 origin, Vector3 direction, bool vertical, float limit,
                          float& s, int& triangle, bool& hit);
    static RaycastHit MakeHit(const Entry& e, Vector3 origin, Vector3 direction, float s, int triangle);

    // Changed entries that left their cells before the grid is built again.
    static constexpr std::size_t kMaxStray = 8;

    // An entry's world box and layer, for the vertical rays' first test.
    struct Box {
        float minX, maxX, minZ, maxZ, minY, maxY;
        std::uint32_t layerBit;
    };

    std::vector<std::shared_ptr<const Entry>> entries_;
    std::vector<Box> boxes_;  // entry by entry
    std::shared_ptr<const Grid> grid_;
    // Entries listed in the grid's cells at a place they have left: skipped there, tested on every
    // vertical ray instead (stray_ by index, strayMark_ per entry; both empty when there are none).
    std::vector<std::uint32_t> stray_;
    std::vector<std::uint8_t> strayMark_;
};

}  // namespace tarvisk::engine
