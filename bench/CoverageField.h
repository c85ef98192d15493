#pragma once

// The worked 100 ha field of the section ray-cast benchmarks: 100 coverage strips of 10 000 triangles
// each, overlapping so that a ray meets two or three of them, on a boundary surface of 10 000 triangles,
// plus a vehicle part on the layer ray casts pass through. Also the plain brute-force baseline.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "engine/math/Vector3.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Mesh.h"
#include "engine/scene/Scene.h"

namespace tarvisk::bench {

using engine::Mesh;
using engine::Node;
using engine::Scene;
using engine::Vector3;

constexpr float kField = 1000.0f;
constexpr int kStrips = 100;
constexpr int kQuadsPerStrip = 5000;  // 10 000 triangles
constexpr float kStripWidth = 25.0f;
constexpr float kStripSpacing = 10.0f;
constexpr int kSections = 48;
constexpr int kRaysPerSection = 100;
constexpr int kRays = kSections * kRaysPerSection;
constexpr float kImplementWidth = 36.0f;

// A triangle list without shared vertices, as coverage passes are stored.
inline std::shared_ptr<Mesh> StripMesh(float x0, float x1, float y) {
    std::vector<Vector3> v;
    v.reserve(kQuadsPerStrip * 6);
    float step = kField / kQuadsPerStrip;
    for (int q = 0; q < kQuadsPerStrip; ++q) {
        float z0 = q * step, z1 = z0 + step;
        Vector3 a{x0, y, z0}, b{x1, y, z0}, c{x0, y, z1}, d{x1, y, z1};
        v.insert(v.end(), {a, c, b, b, c, d});
    }
    std::vector<std::int32_t> t(v.size());
    for (std::size_t i = 0; i < t.size(); ++i) t[i] = static_cast<std::int32_t>(i);
    auto m = std::make_shared<Mesh>();
    m->SetVertices(std::move(v));
    m->SetTriangles(std::move(t));
    return m;
}

inline std::shared_ptr<Mesh> GridMesh(int nx, int nz, float y) {
    std::vector<Vector3> v;
    std::vector<std::int32_t> t;
    for (int j = 0; j <= nz; ++j)
        for (int i = 0; i <= nx; ++i) v.push_back({kField * i / nx, y, kField * j / nz});
    for (int j = 0; j < nz; ++j)
        for (int i = 0; i < nx; ++i) {
            int a = j * (nx + 1) + i, b = a + 1, c = a + nx + 1, d = c + 1;
            t.insert(t.end(), {a, c, b, b, c, d});
        }
    auto m = std::make_shared<Mesh>();
    m->SetVertices(std::move(v));
    m->SetTriangles(std::move(t));
    return m;
}

// Builds the field in a scene whose physics world is set. withBoundary false leaves the boundary out
// (for a caller that puts its own surface underneath).
struct CoverageField {
    std::vector<std::shared_ptr<Mesh>> meshes;
    Node* vehicle = nullptr;
    int triangles = 0;

    explicit CoverageField(Scene& scene, bool withBoundary = true) {
        auto add = [&](const char* tag, std::shared_ptr<Mesh> mesh, int layer = 0) -> Node& {
            Node& n = scene.CreateNode(tag);
            n.SetTag(tag);
            n.SetLayer(layer);
            n.AddComponent<engine::MeshCollider>(mesh);
            triangles += static_cast<int>(mesh->triangles().size() / 3);
            meshes.push_back(std::move(mesh));
            return n;
        };
        if (withBoundary) add("FieldBoundary", GridMesh(100, 50, -0.05f));
        for (int s = 0; s < kStrips; ++s) {
            float centre = kStripSpacing * (s + 0.5f);
            add("Cultivation", StripMesh(centre - kStripWidth / 2, centre + kStripWidth / 2, 0.05f));
        }
        vehicle = &scene.CreateNode("vehicle");
        Node& body = add("Vehicle", GridMesh(4, 4, 1.5f), engine::PhysicsWorld::IgnoreRaycastLayer);
        body.SetParent(vehicle);
        body.SetLocalScale({0.004f, 1, 0.006f});
    }

    // 64 implement places in the field (the centre of the 36 m implement line, on the ground).
    static std::vector<Vector3> Placements() {
        std::vector<Vector3> all;
        std::mt19937 rng(1);
        std::uniform_real_distribution<float> u(50, kField - 50);
        for (int p = 0; p < 64; ++p) {
            float cx = u(rng), cz = u(rng);
            all.push_back({cx, 0, cz});
        }
        return all;
    }
};

// The plain way: every triangle of 1 % of the field tested for each of 480 vertical rays.
struct BruteForce {
    struct Tri {
        Vector3 a, b, c;
    };
    std::vector<Tri> tris;
    std::vector<Vector3> origins;

    BruteForce(const CoverageField& field, Vector3 at) {
        std::vector<Tri> all;
        for (const auto& m : field.meshes) {
            const auto& v = m->vertices();
            const auto& t = m->triangles();
            for (std::size_t i = 0; i + 2 < t.size(); i += 3) all.push_back({v[t[i]], v[t[i + 1]], v[t[i + 2]]});
        }
        for (std::size_t i = 0; i < all.size(); i += 100) tris.push_back(all[i]);
        for (int i = 0; i < kRays; i += 10)
            origins.push_back({at.x - kImplementWidth / 2 + kImplementWidth * (i + 0.5f) / kRays, 10, at.z});
    }
    // Hits over all rays; a vertical ray meets a triangle when its XZ point lies inside.
    int Run() const {
        int hits = 0;
        for (const Vector3& o : origins)
            for (const Tri& t : tris) {
                float w0 = (t.c.x - t.b.x) * (o.z - t.b.z) - (t.c.z - t.b.z) * (o.x - t.b.x);
                float w1 = (t.a.x - t.c.x) * (o.z - t.c.z) - (t.a.z - t.c.z) * (o.x - t.c.x);
                float w2 = (t.b.x - t.a.x) * (o.z - t.a.z) - (t.b.z - t.a.z) * (o.x - t.a.x);
                hits += (w0 >= 0 && w1 >= 0 && w2 >= 0) || (w0 <= 0 && w1 <= 0 && w2 <= 0);
            }
        return hits;
    }
    double RayTriangles() const { return double(origins.size()) * double(tris.size()); }

    // Seconds per ray·triangle, best of a few runs.
    double SecondsPerRayTriangle(int runs = 5) const {
        double best = 1e9;
        for (int r = 0; r < runs; ++r) {
            auto t0 = std::chrono::steady_clock::now();
            volatile int sink = Run();
            (void)sink;
            best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        }
        return best / RayTriangles();
    }
};

}  // namespace tarvisk::bench
