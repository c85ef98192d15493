#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/Vector3.h"

namespace tarvisk::engine {

// Collision geometry of one mesh collider, in the collider's own frame: a copy of the mesh's triangles
// and a 2D index over local XZ. Meshes of small triangles (coverage strips, ribbons) get a grid listing
// the triangles that overlap each cell; meshes of long thin triangles across the whole mesh (boundary
// fans, tessellated parcels), which would fill thousands of cells each, get a binary partition of the
// plane by lines along their own edges instead. Either way each region lists every triangle that may
// reach into it, so hits are exact. Immutable once built, so casts on worker threads share it freely;
// a rebuilt collider gets a new shape.
class ColliderShape {
public:
    struct Triangle {
        Vector3 a, b, c;
    };

    // Triangles with an index out of range or a coordinate that is not finite are kept (so triangle
    // indices match the mesh) but never hit.
    static std::shared_ptr<const ColliderShape> Build(const std::vector<Vector3>& vertices,
                                                      const std::vector<std::int32_t>& indices);
    // The shape of a mesh that has only grown at its end since `base` was built from it: base's blocks
    // are kept, except a last one of fewer than blockTriangles, which is built again with the new
    // triangles; the rest go into new blocks of blockTriangles. So adding a strip costs the same
    // however large the mesh. A null base, or a mesh with fewer triangles than base, builds all.
    static constexpr int blockTriangles = 1024;
    static std::shared_ptr<const ColliderShape> Extend(const std::shared_ptr<const ColliderShape>& base,
                                                       const std::vector<Vector3>& vertices,
                                                       const std::vector<std::int32_t>& indices);

    bool empty() const { return blocks_.empty() ? nx_ == 0 : !anyBlock_; }
    int triangleCount() const { return blocks_.empty() ? static_cast<int>(triangles_.size()) : blockEnd_; }
    // Blocks of a shape made by Extend (1 for any other).
    int blockCount() const { return blocks_.empty() ? 1 : static_cast<int>(blocks_.size()); }
    // Block i of a shape made by Extend (this shape itself for any other): what an extension kept.
    const ColliderShape* block(int i) const { return blocks_.empty() ? this : blocks_[static_cast<std::size_t>(i)].shape.get(); }
    // Box around the triangles that can be hit, in the collider's frame (zero when empty).
    Vector3 boundsMin() const { return localMin_; }
    Vector3 boundsMax() const { return localMax_; }
    // A face normal, not normalised, of either direction.
    Vector3 TriangleNormal(int i) const;

    // Nearest triangle crossed by origin + s·direction with 0 ≤ s ≤ maxS, from either face. The
    // direction need not be of unit length: s is in the caller's units. Ties go to the lower index.
    bool Raycast(Vector3 origin, Vector3 direction, float maxS, float& s, int& triangle) const;
    // The same for a direction along local Y only, (0, directionY, 0): one region (two or a few right
    // beside a split line), 2D tests.
    bool RaycastVertical(Vector3 origin, float directionY, float maxS, float& s, int& triangle) const;

    // Which index the shape uses, and how many triangle entries its regions hold (for benchmarks).
    bool partitioned() const;
    std::size_t regionEntries() const;

private:
    struct GridStats {
        std::size_t count = 0;
        double extentX = 0, extentZ = 0, area = 0;  // sums over the triangles' XZ boxes and areas
    };

    ColliderShape() = default;
    // The triangles [first, first + count) of the mesh as one block of its own.
    static std::shared_ptr<const ColliderShape> BuildRange(const std::vector<Vector3>& vertices,
                                                           const std::vector<std::int32_t>& indices,
                                                           std::size_t first, std::size_t count, bool block);
    struct Block {
        std::shared_ptr<const ColliderShape> shape;
        int first;  // index of its first triangle in the whole shape
        // Its box in the collider's frame, widened by its margin, kept here for the vertical rays.
        float minX = 0, maxX = 0, minZ = 0, maxZ = 0;
    };
    // A split of the partition: the line nx·x + nz·z = d of the grid's frame (unit normal); child[1]
    // is the side where the line's function is positive. A child ≥ 0 is a node, ~child a region.
    struct Node {
        float nx, nz, d;
        std::int32_t child[2];
    };
    struct PartitionBuild;

    // The index over the triangles as turned into the grid's frame (`grid`, index for index).
    void BuildGrid(const GridStats& stats, const std::vector<std::uint8_t>& valid, const std::vector<Triangle>& grid,
                   bool block);
    void BuildPartition(const std::vector<std::uint8_t>& valid, const std::vector<Triangle>& grid);
    // The ray in the grid's frame for the walk, and in the collider's for the tests.
    bool RaycastPartition(Vector3 origin, Vector3 direction, Vector3 local, Vector3 localDirection, float s0,
                          float s1, float maxS, float& s, int& triangle) const;
    template <class Visit>
    void ForEachCell(const Triangle& t, Visit&& visit) const;
    bool TestCell(int cell, Vector3 origin, Vector3 direction, float& best, int& triangle) const;
    void TestCellVertical(int cell, Vector3 origin, float invDy, float& best, int& triangle) const;

    // The grid's frame: the collider's frame turned about Y by the angle of (cos_, sin_).
    Vector3 ToGrid(Vector3 p) const { return {cos_ * p.x + sin_ * p.z, p.y, cos_ * p.z - sin_ * p.x}; }

    // Triangles in the collider's frame, corners sorted by (x, z) there.
    std::vector<Triangle> triangles_;
    Vector3 localMin_, localMax_;
    Vector3 min_, max_;  // in the grid's frame
    bool rotated_ = false;
    float cos_ = 1.0f, sin_ = 0.0f;
    float cellX_ = 1.0f, cellZ_ = 1.0f, invCellX_ = 0.0f, invCellZ_ = 0.0f;
    int nx_ = 0, nz_ = 0;
    // Regions: the grid's cells (row by row), or the partition's leaves; region r lists
    // cellTriangles_[cellStart_[r] … cellStart_[r + 1]).
    std::vector<std::uint32_t> cellStart_;
    std::vector<std::int32_t> cellTriangles_;
    // A shape made by Extend is only its blocks, in triangle order (none for any other).
    std::vector<Block> blocks_;
    int blockEnd_ = 0;
    bool anyBlock_ = false;
    // The partition (empty for a grid): its root is nodes_[0], or the only region when it has none.
    std::vector<Node> nodes_;
    bool partition_ = false;
    // A triangle's corner within this distance of a split line counts as on it; a point within twice
    // this distance is looked up on both sides. Grid cells and the box reach this far beyond the
    // triangles too.
    float margin_ = 0.0f;
};

}  // namespace tarvisk::engine
