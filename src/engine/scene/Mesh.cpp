#include "engine/scene/Mesh.h"

#include <atomic>
#include <stdexcept>

namespace tarvisk::engine {

namespace {
std::atomic<std::uint64_t> meshEdits{0};
}

std::uint64_t Mesh::EditCount() { return meshEdits.load(std::memory_order_relaxed); }

void Mesh::Touch() {
    ++version_;
    meshEdits.fetch_add(1, std::memory_order_relaxed);
}

void Mesh::Clear() {
    vertices_.clear();
    triangles_.clear();
    uv_.clear();
    normals_.clear();
    bounds_ = Bounds();
    Touch();
}

void Mesh::SetVertices(std::vector<Vector3> v) {
    vertices_ = std::move(v);
    Touch();
}

void Mesh::SetTriangles(std::vector<std::int32_t> t) {
    if (t.size() % 3 != 0) throw std::out_of_range("Mesh: index count is not a multiple of 3");
    for (std::int32_t i : t)
        if (i < 0 || static_cast<std::size_t>(i) >= vertices_.size())
            throw std::out_of_range("Mesh: triangle index out of range");
    triangles_ = std::move(t);
    RecalculateBounds();
}

void Mesh::SetUVs(std::vector<Vector2> uv) {
    uv_ = std::move(uv);
    Touch();
}

void Mesh::SetNormals(std::vector<Vector3> n) {
    normals_ = std::move(n);
    Touch();
}

void Mesh::RecalculateNormals() {
    normals_.assign(vertices_.size(), Vector3::zero());
    for (std::size_t i = 0; i + 2 < triangles_.size(); i += 3) {
        Vector3 a = vertices_[triangles_[i]], b = vertices_[triangles_[i + 1]], c = vertices_[triangles_[i + 2]];
        // Left-handed: clockwise corners seen from the front face the viewer.
        Vector3 n = Vector3::Cross(b - a, c - a);
        normals_[triangles_[i]] += n;
        normals_[triangles_[i + 1]] += n;
        normals_[triangles_[i + 2]] += n;
    }
    // As Vector3::normalized, with one division per vertex instead of three.
    for (Vector3& n : normals_) {
        float m = n.magnitude();
        n = m > 1e-5f ? n * (1.0f / m) : Vector3::zero();
    }
    Touch();
}

void Mesh::RecalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = Bounds();
    } else {
        Vector3 mn = vertices_[0], mx = vertices_[0];
        for (const Vector3& v : vertices_) {
            mn = Vector3::Min(mn, v);
            mx = Vector3::Max(mx, v);
        }
        bounds_ = Bounds::FromMinMax(mn, mx);
    }
    Touch();
}

void Mesh::Append(const std::vector<Vector3>& newVertices, const std::vector<std::int32_t>& indices,
                  const std::vector<Vector2>& uvs) {
    if (indices.size() % 3 != 0) throw std::out_of_range("Mesh: index count is not a multiple of 3");
    for (std::int32_t i : indices)
        if (i < 0 || static_cast<std::size_t>(i) >= newVertices.size())
            throw std::out_of_range("Mesh: triangle index out of range");
    const auto base = static_cast<std::int32_t>(vertices_.size());
    const bool hadVertices = !vertices_.empty();
    vertices_.insert(vertices_.end(), newVertices.begin(), newVertices.end());
    for (std::int32_t i : indices) triangles_.push_back(base + i);
    if (uv_.size() == static_cast<std::size_t>(base) && uvs.size() == newVertices.size())
        uv_.insert(uv_.end(), uvs.begin(), uvs.end());
    normals_.resize(vertices_.size(), Vector3::zero());
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const std::size_t a = base + indices[i], b = base + indices[i + 1], c = base + indices[i + 2];
        const Vector3 n = Vector3::Cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
        normals_[a] += n;
        normals_[b] += n;
        normals_[c] += n;
    }
    for (std::size_t i = static_cast<std::size_t>(base); i < normals_.size(); ++i) {
        float m = normals_[i].magnitude();
        normals_[i] = m > 1e-5f ? normals_[i] * (1.0f / m) : Vector3::zero();
    }
    if (!newVertices.empty()) {
        Vector3 mn = hadVertices ? bounds_.min() : newVertices[0], mx = hadVertices ? bounds_.max() : newVertices[0];
        for (const Vector3& v : newVertices) {
            mn = Vector3::Min(mn, v);
            mx = Vector3::Max(mx, v);
        }
        bounds_ = Bounds::FromMinMax(mn, mx);
    }
    Touch();
}

}  // namespace tarvisk::engine
