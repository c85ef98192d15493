#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/Bounds.h"
#include "engine/math/Vector2.h"

namespace tarvisk::engine {

// Triangle mesh. Every change raises `version`, which renderers and colliders watch.
class Mesh {
public:
    const std::vector<Vector3>& vertices() const { return vertices_; }
    const std::vector<std::int32_t>& triangles() const { return triangles_; }
    const std::vector<Vector2>& uv() const { return uv_; }
    const std::vector<Vector3>& normals() const { return normals_; }
    const Bounds& bounds() const { return bounds_; }
    std::uint64_t version() const { return version_; }
    // Changes made to any mesh so far: a watcher of many meshes sees at a glance that none changed.
    static std::uint64_t EditCount();
    int vertexCount() const { return static_cast<int>(vertices_.size()); }

    void Clear();
    void SetVertices(std::vector<Vector3> v);
    // Indices must address existing vertices; throws std::out_of_range otherwise.
    void SetTriangles(std::vector<std::int32_t> t);
    void SetUVs(std::vector<Vector2> uv);
    void SetNormals(std::vector<Vector3> n);
    void RecalculateNormals();
    void RecalculateBounds();
    // Adds triangles at the end: `indices` address the new vertices (0 = the first of them). Normals
    // and bounds are brought up to date for the new vertices only, which is what a rebuild would give
    // when no old vertex is shared with a new triangle (a triangle list growing by strips).
    // Throws std::out_of_range, changing nothing, when an index is out of the new vertices' range.
    void Append(const std::vector<Vector3>& newVertices, const std::vector<std::int32_t>& indices,
                const std::vector<Vector2>& uvs);

private:
    std::vector<Vector3> vertices_;
    std::vector<std::int32_t> triangles_;
    std::vector<Vector2> uv_;
    std::vector<Vector3> normals_;
    Bounds bounds_;
    std::uint64_t version_ = 0;

    void Touch();
};

}  // namespace tarvisk::engine
