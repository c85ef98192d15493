// Section ray casts against a worked 100 ha field: 100 coverage strips of 10 000 triangles each,
// overlapping so that a ray meets two or three of them, on a boundary surface of 10 000 triangles.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Mesh.h"
#include "engine/scene/Scene.h"

using namespace tarvisk::engine;

namespace {

constexpr float kField = 1000.0f;
constexpr int kStrips = 100;
constexpr int kQuadsPerStrip = 5000;  // 10 000 triangles
constexpr float kStripWidth = 25.0f;
constexpr float kStripSpacing = 10.0f;
constexpr int kSections = 48;
constexpr int kRaysPerSection = 100;
constexpr int kRays = kSections * kRaysPerSection;
constexpr int kHitsPerRay = 10;
constexpr float kImplementWidth = 36.0f;

// A triangle list without shared vertices, as coverage passes are stored.
std::shared_ptr<Mesh> StripMesh(float x0, float x1, float y) {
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

std::shared_ptr<Mesh> GridMesh(int nx, int nz, float y) {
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

struct Field {
    std::unique_ptr<PhysicsWorld> world;
    std::unique_ptr<Scene> scene;
    std::vector<std::shared_ptr<Mesh>> meshes;
    Node* vehicle = nullptr;
    int triangles = 0;

    explicit Field(int workers) : world(std::make_unique<PhysicsWorld>(workers)), scene(std::make_unique<Scene>()) {
        scene->SetPhysics(world.get());
        auto add = [&](const char* tag, std::shared_ptr<Mesh> mesh, int layer = 0) -> Node& {
            Node& n = scene->CreateNode(tag);
            n.SetTag(tag);
            n.SetLayer(layer);
            n.AddComponent<MeshCollider>(mesh);
            triangles += static_cast<int>(mesh->triangles().size() / 3);
            meshes.push_back(std::move(mesh));
            return n;
        };
        add("FieldBoundary", GridMesh(100, 50, -0.05f));
        for (int s = 0; s < kStrips; ++s) {
            float centre = kStripSpacing * (s + 0.5f);
            add("Cultivation", StripMesh(centre - kStripWidth / 2, centre + kStripWidth / 2, 0.05f));
        }
        // The implement's own parts: one on the excluded layer, both moving with the vehicle.
        vehicle = &scene->CreateNode("vehicle");
        Node& body = add("Vehicle", GridMesh(4, 4, 1.5f), PhysicsWorld::IgnoreRaycastLayer);
        body.SetParent(vehicle);
        body.SetLocalScale({0.004f, 1, 0.006f});
    }
    ~Field() {
        scene.reset();
        world.reset();
    }

    // The 48 sections' rays across a 36 m implement at one of 64 places in the field.
    static std::vector<std::vector<RaycastCommand>> Placements() {
        std::vector<std::vector<RaycastCommand>> all;
        std::mt19937 rng(1);
        std::uniform_real_distribution<float> u(50, kField - 50);
        for (int p = 0; p < 64; ++p) {
            float cx = u(rng), cz = u(rng);
            std::vector<RaycastCommand> cmds;
            for (int i = 0; i < kRays; ++i) {
                float x = cx - kImplementWidth / 2 + kImplementWidth * (i + 0.5f) / kRays;
                cmds.push_back({{x, 10, cz}, Vector3::down(), Mathf::MaxValue, PhysicsWorld::DefaultRaycastLayers,
                                kHitsPerRay});
            }
            all.push_back(std::move(cmds));
        }
        return all;
    }
};

Field& GetField(int workers) {
    static std::map<int, std::unique_ptr<Field>> fields;
    auto& f = fields[workers];
    if (!f) f = std::make_unique<Field>(workers);
    return *f;
}

const std::vector<std::vector<RaycastCommand>>& Placements() {
    static const auto p = Field::Placements();
    return p;
}

// The plain way: every triangle of 1 % of the field tested for each ray, in world space.
struct BruteForce {
    struct Tri {
        Vector3 a, b, c;
    };
    std::vector<Tri> tris;
    std::vector<Vector3> origins;

    BruteForce() {
        Field& f = GetField(1);
        std::vector<Tri> all;
        for (const auto& m : f.meshes) {
            const auto& v = m->vertices();
            const auto& t = m->triangles();
            for (std::size_t i = 0; i + 2 < t.size(); i += 3) all.push_back({v[t[i]], v[t[i + 1]], v[t[i + 2]]});
        }
        for (std::size_t i = 0; i < all.size(); i += 100) tris.push_back(all[i]);
        const auto& cmds = Placements()[0];
        for (std::size_t i = 0; i < cmds.size(); i += 10) origins.push_back(cmds[i].from);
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
};

const BruteForce& Baseline() {
    static const BruteForce b;
    return b;
}

// Seconds per ray·triangle of the plain loop, best of a few runs.
double BaselineSecondsPerRayTriangle() {
    static const double s = [] {
        const BruteForce& b = Baseline();
        double best = 1e9;
        for (int r = 0; r < 5; ++r) {
            auto t0 = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(b.Run());
            best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        }
        return best / b.RayTriangles();
    }();
    return s;
}

void Report(benchmark::State& state, const Field& f, double seconds, int hits) {
    double rays = double(state.iterations()) * kRays;
    state.counters["rays/s"] = benchmark::Counter(rays, benchmark::Counter::kIsRate);
    state.counters["hits/ray"] = hits / double(kRays);
    state.counters["triangles"] = f.triangles;
    state.counters["workers"] = f.world->jobs().workerCount();
    // Per ray and per triangle of the field, against the plain loop on this machine.
    double perRayTriangle = seconds / (rays * f.triangles);
    state.counters["speedup_vs_brute"] = BaselineSecondsPerRayTriangle() / perRayTriangle;
}

int CountHits(const std::vector<RaycastHit>& results) {
    return static_cast<int>(std::count_if(results.begin(), results.end(), [](const RaycastHit& h) { return h.collider; }));
}

// One multi-hit batch of all 4800 rays (48 sections × 100), up to 10 hits each.
void BM_SectionBatch(benchmark::State& state) {
    Field& f = GetField(static_cast<int>(state.range(0)));
    BaselineSecondsPerRayTriangle();
    std::vector<RaycastHit> results(kRays * kHitsPerRay);
    std::size_t p = 0;
    int hits = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto& cmds = Placements()[p++ % Placements().size()];
        auto t0 = std::chrono::steady_clock::now();
        f.world->ScheduleBatchMultiHit(cmds, results, 1).Complete();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    hits = CountHits(results);
    Report(state, f, seconds, hits);
}

// As the sections do it: 48 batches of 100 rays scheduled one after another, then all awaited.
void BM_SectionBatches48(benchmark::State& state) {
    Field& f = GetField(static_cast<int>(state.range(0)));
    BaselineSecondsPerRayTriangle();
    std::vector<RaycastHit> results(kRays * kHitsPerRay);
    std::vector<JobHandle> handles(kSections);
    std::size_t p = 0;
    int hits = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto& cmds = Placements()[p++ % Placements().size()];
        auto t0 = std::chrono::steady_clock::now();
        for (int s = 0; s < kSections; ++s)
            handles[s] = f.world->ScheduleBatchMultiHit(
                std::span(cmds).subspan(s * kRaysPerSection, kRaysPerSection),
                std::span(results).subspan(s * kRaysPerSection * kHitsPerRay, kRaysPerSection * kHitsPerRay), 1);
        for (JobHandle& h : handles) h.Complete();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    hits = CountHits(results);
    Report(state, f, seconds, hits);
}

// The vehicle moved since the last batch: the collider snapshot is rebuilt first (no shape is).
void BM_SectionBatchAfterVehicleMove(benchmark::State& state) {
    Field& f = GetField(static_cast<int>(state.range(0)));
    BaselineSecondsPerRayTriangle();
    std::vector<RaycastHit> results(kRays * kHitsPerRay);
    std::size_t p = 0;
    int hits = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto& cmds = Placements()[p++ % Placements().size()];
        auto t0 = std::chrono::steady_clock::now();
        f.vehicle->SetPosition(cmds[kRays / 2].from - Vector3(0, 10, 0));
        f.world->ScheduleBatchMultiHit(cmds, results, 1).Complete();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    hits = CountHits(results);
    Report(state, f, seconds, hits);
}

// What a moved vehicle part costs the next cast: the colliders' snapshot is taken again.
void BM_SnapshotAfterVehicleMove(benchmark::State& state) {
    Field& f = GetField(1);
    Vector3 at = Placements()[0][kRays / 2].from;
    float x = 0;
    for (auto _ : state) {
        f.vehicle->SetPosition(at + Vector3(x += 0.01f, -10, 0));
        RaycastHit hit;
        benchmark::DoNotOptimize(f.world->Raycast(Ray(at, Vector3::down()), hit));
    }
}

// The plain baseline: 480 rays against every one of 1 % of the triangles.
void BM_BruteForceOnePercent(benchmark::State& state) {
    const BruteForce& b = Baseline();
    for (auto _ : state) benchmark::DoNotOptimize(b.Run());
    state.counters["ray_triangles/s"] = benchmark::Counter(b.RayTriangles() * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["triangles"] = static_cast<double>(b.tris.size());
}

void Workers(benchmark::internal::Benchmark* b) {
    b->ArgName("workers")->Arg(-1)->Arg(1)->Arg(2)->Arg(0)->UseRealTime()->Unit(benchmark::kMicrosecond);
}

}  // namespace

// workers: −1 = hardware threads − 1; 1 = one worker plus the waiting thread (two cores busy);
// 2 = two workers plus the waiting thread; 0 = everything on the waiting thread.
BENCHMARK(BM_SectionBatch)->Apply(Workers);
BENCHMARK(BM_SectionBatches48)->Apply(Workers);
BENCHMARK(BM_SectionBatchAfterVehicleMove)->Apply(Workers);
BENCHMARK(BM_SnapshotAfterVehicleMove)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BruteForceOnePercent)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
