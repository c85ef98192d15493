// Rebuilding the surfaces of 10 000 triangles the app draws and ray-casts: coverage passes and field
// boundaries.
//
// BM_MeshHolderRebuild is the app's path: MeshHolder::MeshRebuild (the lists copied into the mesh,
// normals, bounds, the collision shape) on one holder after another of many, as a frame rebuilds its
// holders, so each starts with caches holding the others' data. BM_ColliderOnlyHot rebuilds the
// collision shape alone, of one mesh again and again (its data stays in cache). BM_VerticalRay is what a
// shape then costs a field test's ray; BM_BoundsPass is one plain pass over the triangles, the yardstick.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "coverage/MeshHolder.h"
#include "coverage/PolygonTessellator.h"
#include "engine/log/Log.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Mesh.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

using namespace tarvisk::engine;
using tarvisk::MeshHolder;

namespace {

constexpr int kTriangles = 10000;

enum Shape { kStraight, kDiagonal, kCurved, kFan, kBoundaryFan, kParcel };

// Coverage passes are triangle lists without shared vertices: a straight 6 m pass heading north, the
// same heading 30°, a pass curving through a half circle (triangles of every slant). The boundaries
// share their vertices, as the tessellator gives them: a field of 10 000 outline points on a circle
// fanned from one of them, and a 10 000-point parcel (a wavy headland along a straight road edge) as
// the tessellator cuts it. "fan" is the boundary fan as a triangle list.
struct Surface {
    std::vector<Vector3> vertices;
    std::vector<std::int32_t> indices;
};

Surface MakeSurface(Shape shape) {
    Surface s;
    auto soup = [&] {
        s.indices.resize(s.vertices.size());
        for (std::size_t i = 0; i < s.indices.size(); ++i) s.indices[i] = static_cast<std::int32_t>(i);
    };
    if (shape == kFan || shape == kBoundaryFan) {
        float r = 500;
        auto at = [&](int k) {
            float a = 2 * Mathf::PI * (k + 0.5f) / (kTriangles + 1);
            return Vector3(r * std::cos(a), -0.05f, r * std::sin(a));
        };
        Vector3 hub{r, -0.05f, 0};
        if (shape == kBoundaryFan) {
            s.vertices.push_back(hub);
            for (int k = 0; k <= kTriangles; ++k) s.vertices.push_back(at(k));
            for (int k = 0; k < kTriangles; ++k) s.indices.insert(s.indices.end(), {0, k + 1, k + 2});
            return s;
        }
        for (int k = 0; k < kTriangles; ++k) s.vertices.insert(s.vertices.end(), {hub, at(k), at(k + 1)});
        soup();
        return s;
    }
    if (shape == kParcel) {
        std::vector<Vector3> outline;
        const int wavy = kTriangles - 2;
        for (int i = 0; i < wavy; ++i) {
            float x = 1000.0f * i / (wavy - 1);
            outline.push_back({x, 0, 400 + 30 * std::sin(x / 37) + 15 * std::sin(x / 11)});
        }
        outline.push_back({1000, 0, 0});
        outline.push_back({0, 0, 0});
        std::vector<Vector2> uvs;
        if (!tarvisk::PolygonTessellator::TessellatePolygon(outline, {}, s.vertices, s.indices, uvs, 65000))
            s = {};
        return s;
    }
    for (int q = 0; q < kTriangles / 2; ++q) {
        Vector3 a, b, c, d;
        if (shape == kStraight || shape == kDiagonal) {
            float z0 = q * 0.2f, z1 = z0 + 0.2f;
            a = {0, 0.05f, z0}, b = {6, 0.05f, z0}, c = {0, 0.05f, z1}, d = {6, 0.05f, z1};
            if (shape == kDiagonal) {
                Quaternion turn = Quaternion::Euler(0, 30, 0);
                a = turn * a, b = turn * b, c = turn * c, d = turn * d;
            }
        } else {
            int quads = kTriangles / 2;
            float t0 = Mathf::PI * q / quads, t1 = Mathf::PI * (q + 1) / quads, ri = 300, ro = 306;
            a = {ri * std::cos(t0), 0.05f, ri * std::sin(t0)}, b = {ro * std::cos(t0), 0.05f, ro * std::sin(t0)};
            c = {ri * std::cos(t1), 0.05f, ri * std::sin(t1)}, d = {ro * std::cos(t1), 0.05f, ro * std::sin(t1)};
        }
        s.vertices.insert(s.vertices.end(), {a, c, b, b, c, d});
    }
    soup();
    return s;
}

std::shared_ptr<Mesh> MakeMesh(Shape shape) {
    Surface s = MakeSurface(shape);
    auto m = std::make_shared<Mesh>();
    m->SetVertices(std::move(s.vertices));
    m->SetTriangles(std::move(s.indices));
    return m;
}

const char* Name(Shape s) {
    const char* names[] = {"straight", "diagonal", "curved", "fan", "boundary_fan", "parcel"};
    return names[s];
}

// A point of every seventh triangle, 10 m above it. The tessellated parcel has a few slivers a few
// micrometres wide where its outline turns; no float test finds their centres, so they are passed over.
std::vector<Vector3> Probes(const Mesh& m) {
    std::vector<Vector3> probes;
    const auto& v = m.vertices();
    const auto& t = m.triangles();
    for (std::size_t i = 0; i + 2 < t.size(); i += 3 * 7) {
        Vector3 a = v[t[i]], b = v[t[i + 1]], c = v[t[i + 2]];
        double area2 = std::fabs((double(b.x) - a.x) * (double(c.z) - a.z) - (double(b.z) - a.z) * (double(c.x) - a.x));
        double longest = std::max({Vector3::Distance(a, b), Vector3::Distance(b, c), Vector3::Distance(a, c)});
        if (area2 < 1e-3 * longest) continue;
        probes.push_back((a + b + c) / 3 + Vector3(0, 10, 0));
    }
    return probes;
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

void ShapeCounters(benchmark::State& state, const MeshCollider& collider) {
    state.counters["triangles"] = collider.triangleCount();
    const auto& shape = collider.shape();
    state.counters["partitioned"] = shape && shape->partitioned() ? 1 : 0;
    state.counters["entries/triangle"] =
        shape && shape->triangleCount() > 0 ? double(shape->regionEntries()) / shape->triangleCount() : 0.0;
}

// The app's path, holders rebuilt in turn. 48 holders of 10 000 triangles hold 50 to 120 MB, more
// than the caches.
void BM_MeshHolderRebuild(benchmark::State& state) {
    Shape shape = static_cast<Shape>(state.range(0));
    state.SetLabel(Name(shape));
    Log::SetConsoleEnabled(false);
    constexpr int kHolders = 48;
    PhysicsWorld world(1);
    Scene scene;
    scene.SetPhysics(&world);
    MeshHolder::RegisterTemplate(scene.templates());
    Node& owner = scene.CreateNode("owner");
    const Surface surface = MakeSurface(shape);
    if (surface.indices.empty()) {
        state.SkipWithError("no surface");
        return;
    }
    std::vector<MeshHolder*> holders;
    for (int h = 0; h < kHolders; ++h) {
        MeshHolder* holder = MeshHolder::Init(owner);
        holder->SetTag("FieldBoundary");
        holder->AddSurface(surface.vertices, surface.indices);
        holder->MeshRebuild();
        holders.push_back(holder);
    }
    double baseline = BoundsPassSeconds(*holders[0]->GetMesh());
    std::size_t next = 0;
    double seconds = 0;
    for (auto _ : state) {
        MeshHolder* holder = holders[next];
        next = next + 1 == holders.size() ? 0 : next + 1;
        auto t0 = std::chrono::steady_clock::now();
        holder->MeshRebuild();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    // The last holder rebuilt is what the next cast meets.
    RaycastHit hit;
    std::vector<Vector3> probes = Probes(*holders[0]->GetMesh());
    if (!world.Raycast(Ray(probes[probes.size() / 2], Vector3::down()), hit)) state.SkipWithError("surface not hit");
    ShapeCounters(state, *holders[0]->GetCollider());
    state.counters["holders"] = kHolders;
    state.counters["x_bounds_pass"] = seconds / state.iterations() / baseline;
}

// The collision shape alone, one mesh rebuilt again and again.
void BM_ColliderOnlyHot(benchmark::State& state) {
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
    std::vector<Vector3> probes = Probes(*mesh);
    if (!world.Raycast(Ray(probes[probes.size() / 2], Vector3::down()), hit)) state.SkipWithError("shape not hit");
    ShapeCounters(state, collider);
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
    std::vector<Vector3> probes = Probes(*mesh);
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

BENCHMARK(BM_MeshHolderRebuild)->ArgName("shape")->DenseRange(kStraight, kParcel)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ColliderOnlyHot)->ArgName("shape")->DenseRange(kStraight, kParcel)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VerticalRay)->ArgName("shape")->DenseRange(kStraight, kParcel);
BENCHMARK(BM_BoundsPass)->ArgName("shape")->DenseRange(kStraight, kParcel)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
