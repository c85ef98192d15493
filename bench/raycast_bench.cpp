// Section ray casts against a worked 100 ha field: 100 coverage strips of 10 000 triangles each,
// overlapping so that a ray meets two or three of them, on a boundary surface of 10 000 triangles.
//
// BM_Sections* time the sections' own path: the 48 sections' look-ahead lines cast together through
// RaycastCommandMultihit::ScheduleBatches (single-hit passes, each ray restarted beyond its hit), with the
// commands, sizes and step a SectionObject uses. BM_EngineAllHits* time the physics world's own all-hits
// batch on the same rays, which the sections do not call; it is kept as the engine's figure beside them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <vector>

#include "CoverageField.h"
#include "coverage/RaycastCommandMultihit.h"
#include "coverage/SectionObject.h"

using namespace tarvisk::engine;
using tarvisk::bench::CoverageField;
using tarvisk::bench::kImplementWidth;
using tarvisk::bench::kRays;
using tarvisk::bench::kRaysPerSection;
using tarvisk::bench::kSections;
using tarvisk::RaycastCommandMultihit;
using tarvisk::SectionObject;

namespace {

constexpr int kHitsPerRay = SectionObject::HitsPerRay;

// The shared field in a physics world of its own with the given number of workers.
struct Field {
    std::unique_ptr<PhysicsWorld> world;
    std::unique_ptr<Scene> scene;
    std::unique_ptr<CoverageField> coverage;
    Node* vehicle = nullptr;
    int triangles = 0;

    explicit Field(int workers) : world(std::make_unique<PhysicsWorld>(workers)), scene(std::make_unique<Scene>()) {
        scene->SetPhysics(world.get());
        coverage = std::make_unique<CoverageField>(*scene);
        vehicle = coverage->vehicle;
        triangles = coverage->triangles;
    }
    ~Field() {
        scene.reset();
        world.reset();
    }

    // The 48 sections' rays across the 36 m implement at each of the field's 64 places.
    static std::vector<std::vector<RaycastCommand>> Placements() {
        std::vector<std::vector<RaycastCommand>> all;
        for (Vector3 at : CoverageField::Placements()) {
            std::vector<RaycastCommand> cmds;
            for (int i = 0; i < kRays; ++i) {
                float x = at.x - kImplementWidth / 2 + kImplementWidth * (i + 0.5f) / kRays;
                cmds.push_back({{x, SectionObject::RayHeight, at.z}, Vector3::down(), Mathf::MaxValue,
                                PhysicsWorld::DefaultRaycastLayers, kHitsPerRay});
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

// The plain way: every triangle of 1 % of the field tested for each tenth ray of the first place.
const tarvisk::bench::BruteForce& Baseline() {
    static const tarvisk::bench::BruteForce b(*GetField(1).coverage, CoverageField::Placements()[0]);
    return b;
}

// Seconds per ray·triangle of the plain loop, measured once.
double BaselineSecondsPerRayTriangle() {
    static const double s = Baseline().SecondsPerRayTriangle();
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

// The sections' own cast, as SectionRound::Cast makes it: one batch per section (100 commands of one hit
// each, 1000 hit slots), the 48 cast together by RaycastCommandMultihit with 10 hits per ray and the
// sections' minimum step; complete when the call returns. moveVehicle: a vehicle part moved since the
// last round, so the colliders' snapshot is taken again first (as every frame while driving).
void SectionsMultihit(benchmark::State& state, bool moveVehicle) {
    Field& f = GetField(static_cast<int>(state.range(0)));
    BaselineSecondsPerRayTriangle();
    std::vector<RaycastCommand> commands(kRays);
    std::vector<RaycastHit> results(kRays * kHitsPerRay);
    std::vector<RaycastCommandMultihit::Batch> batches;
    for (int s = 0; s < kSections; ++s)
        batches.push_back({std::span<const RaycastCommand>(commands).subspan(s * kRaysPerSection, kRaysPerSection),
                           std::span(results).subspan(s * kRaysPerSection * kHitsPerRay, kRaysPerSection * kHitsPerRay)});
    std::size_t p = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto& place = Placements()[p++ % Placements().size()];
        for (int i = 0; i < kRays; ++i) {
            commands[i] = place[i];
            commands[i].maxHits = 1;
        }
        auto t0 = std::chrono::steady_clock::now();
        if (moveVehicle) f.vehicle->SetPosition(place[kRays / 2].from - Vector3(0, SectionObject::RayHeight, 0));
        RaycastCommandMultihit::ScheduleBatches(*f.world, batches, 1, kHitsPerRay, {}, SectionObject::MinStep)
            .Complete();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    Report(state, f, seconds, CountHits(results));
}

void BM_SectionsMultihit(benchmark::State& state) { SectionsMultihit(state, false); }
void BM_SectionsMultihitAfterVehicleMove(benchmark::State& state) { SectionsMultihit(state, true); }

// The engine's all-hits batch (PhysicsWorld::ScheduleBatchMultiHit), which the sections do not use: all
// 4800 rays in one batch, up to 10 hits each, one per collider.
void BM_EngineAllHitsBatch(benchmark::State& state) {
    Field& f = GetField(static_cast<int>(state.range(0)));
    BaselineSecondsPerRayTriangle();
    std::vector<RaycastHit> results(kRays * kHitsPerRay);
    std::size_t p = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto& cmds = Placements()[p++ % Placements().size()];
        auto t0 = std::chrono::steady_clock::now();
        f.world->ScheduleBatchMultiHit(cmds, results, 1).Complete();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    Report(state, f, seconds, CountHits(results));
}

// The engine's all-hits batch again, 48 batches of 100 rays scheduled one after another, then all awaited.
void BM_EngineAllHitsBatches48(benchmark::State& state) {
    Field& f = GetField(static_cast<int>(state.range(0)));
    BaselineSecondsPerRayTriangle();
    std::vector<RaycastHit> results(kRays * kHitsPerRay);
    std::vector<JobHandle> handles(kSections);
    std::size_t p = 0;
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
    Report(state, f, seconds, CountHits(results));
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
    const auto& b = Baseline();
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
BENCHMARK(BM_SectionsMultihit)->Apply(Workers);
BENCHMARK(BM_SectionsMultihitAfterVehicleMove)->Apply(Workers);
BENCHMARK(BM_EngineAllHitsBatch)->Apply(Workers);
BENCHMARK(BM_EngineAllHitsBatches48)->Apply(Workers);
BENCHMARK(BM_SnapshotAfterVehicleMove)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BruteForceOnePercent)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
