// Rebuilding the collision shape of one coverage mesh of 10 000 triangles, against one plain pass
// over the same triangles computing their bounds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Mesh.h"
#include "engine/scene/Scene.h"

using namespace tarvisk::engine;

namespace {

constexpr int kTriangles = 10000;

enum Shape { kStraight, kDiagonal, kCurved, kFan };

// Triangle lists without shared vertices, as coverage passes are stored: a straight 6 m pass heading
// north, the same heading 30°, a pass curving through a half circle (triangles of every slant), and a
// boundary-like fan of long thin triangles from one point of a circle.
std::shared_ptr<Mesh> MakeMesh(Shape shape) {
    std::vector<Vector3> v;
    int quads = kTriangles / 2;
    for (int q = 0; q < quads; ++q) {
        Vector3 a, b, c, d;
        if (shape == kFan) {
            float r = 500, t0 = 2 * Mathf::PI * (2 * q) / kTriangles, t1 = 2 * Mathf::PI * (2 * q + 1) / kTriangles,
                  t2 = 2 * Mathf::PI * (2 * q + 2) / kTriangles, th = -Mathf::PI / kTriangles;
            Vector3 hub{r * std::cos(th), 0, r * std::sin(th)};
            v.insert(v.end(), {hub, {r * std::cos(t0), 0, r * std::sin(t0)}, {r * std::cos(t1), 0, r * std::sin(t1)}});
            v.insert(v.end(), {hub, {r * std::cos(t1), 0, r * std::sin(t1)}, {r * std::cos(t2), 0, r * std::sin(t2)}});
            continue;
        }
        if (shape == kStraight || shape == kDiagonal) {
            float z0 = q * 0.2f, z1 = z0 + 0.2f;
            a = {0, 0.05f, z0}, b = {6, 0.05f, z0}, c = {0, 0.05f, z1}, d = {6, 0.05f, z1};
            if (shape == kDiagonal) {
                Quaternion turn = Quaternion::Euler(0, 30, 0);
                a = turn * a, b = turn * b, c = turn * c, d = turn * d;
            }
        } else {
            float t0 = Mathf::PI * q / quads, t1 = Mathf::PI * (q + 1) / quads, ri = 300, ro = 306;
            a = {ri * std::cos(t0), 0.05f, ri * std::sin(t0)}, b = {ro * std::cos(t0), 0.05f, ro * std::sin(t0)};
            c = {ri * std::cos(t1), 0.05f, ri * std::sin(t1)}, d = {ro * std::cos(t1), 0.05f, ro * std::sin(t1)};
        }
        v.insert(v.end(), {a, c, b, b, c, d});
    }
    std::vector<std::int32_t> t(v.size());
    for (std::size_t i = 0; i < t.size(); ++i) t[i] = static_cast<std::int32_t>(i);
    auto m = std::make_shared<Mesh>();
    m->SetVertices(std::move(v));
    m->SetTriangles(std::move(t));
    return m;
}

const char* Name(Shape s) {
    const char* names[] = {"straight", "diagonal", "curved", "fan"};
    return names[s];
}

Vector3 BoundsPass(const Mesh& m) {
    const auto& v = m.vertices();
    const auto& t = m.triangles();
    Vector3 mn = v[t[0]], mx = mn;
    for (std::int32_t i : t) {
        mn = Vector3::Min(mn, v[i]);
        mx = Vector3::Max(mx, v[i]);
    }
    return mx - mn;
}

double BoundsPassSeconds(const Mesh& m) {
    double best = 1e9;
    for (int r = 0; r < 200; ++r) {
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(BoundsPass(m));
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

void BM_RebuildCollider(benchmark::State& state) {
    Shape shape = static_cast<Shape>(state.range(0));
    state.SetLabel(Name(shape));
    std::shared_ptr<Mesh> mesh = MakeMesh(shape);
    PhysicsWorld world(1);
    Scene scene;
    scene.SetPhysics(&world);
    MeshCollider& collider = scene.CreateNode("coverage").AddComponent<MeshCollider>();
    double baseline = BoundsPassSeconds(*mesh);
    double seconds = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        collider.SetSharedMesh(mesh);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    // The next cast sees the new shape.
    RaycastHit hit;
    Vector3 probe = mesh->vertices()[1] * 0.5f + mesh->vertices()[2] * 0.5f;
    if (!world.Raycast(Ray(probe + Vector3(0, 10, 0), Vector3::down()), hit)) state.SkipWithError("shape not hit");
    state.counters["triangles"] = collider.triangleCount();
    state.counters["x_bounds_pass"] = seconds / state.iterations() / baseline;
}

// What the shape then costs a vertical ray, cast on the calling thread.
void BM_VerticalRay(benchmark::State& state) {
    Shape shape = static_cast<Shape>(state.range(0));
    state.SetLabel(Name(shape));
    std::shared_ptr<Mesh> mesh = MakeMesh(shape);
    PhysicsWorld world(1);
    Scene scene;
    scene.SetPhysics(&world);
    scene.CreateNode("coverage").AddComponent<MeshCollider>(mesh);
    std::vector<Vector3> probes;
    const auto& v = mesh->vertices();
    for (std::size_t i = 0; i + 2 < v.size(); i += 3 * 7) probes.push_back((v[i] + v[i + 1] + v[i + 2]) / 3 + Vector3(0, 10, 0));
    std::size_t k = 0;
    int hits = 0;
    for (auto _ : state) {
        RaycastHit hit;
        hits += world.Raycast(Ray(probes[k++ % probes.size()], Vector3::down()), hit);
    }
    if (hits != static_cast<int>(state.iterations())) state.SkipWithError("a probe missed");
}

void BM_BoundsPass(benchmark::State& state) {
    Shape shape = static_cast<Shape>(state.range(0));
    state.SetLabel(Name(shape));
    std::shared_ptr<Mesh> mesh = MakeMesh(shape);
    for (auto _ : state) benchmark::DoNotOptimize(BoundsPass(*mesh));
}

}  // namespace

BENCHMARK(BM_RebuildCollider)->ArgName("shape")->DenseRange(kStraight, kFan)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VerticalRay)->ArgName("shape")->DenseRange(kStraight, kFan);
BENCHMARK(BM_BoundsPass)->ArgName("shape")->DenseRange(kStraight, kFan)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
