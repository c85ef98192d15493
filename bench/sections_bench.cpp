// One section evaluation round: 48 sections of 0.75 m on a 36 m implement cast their look-ahead lines
// (100 rays, up to 10 hits each, through the multi-hit batch) and then evaluate them, over a worked
// 100 ha field.
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "CoverageField.h"
#include "coverage/RaycastCommandMultihit.h"
#include "coverage/SectionObject.h"
#include "engine/Engine.h"
#include "engine/time/ManualClock.h"
#include "field/StandbyBoundary.h"

using namespace tarvisk;
using namespace tarvisk::bench;
using engine::Engine;
using engine::ManualClock;

namespace {

constexpr float kSectionWidth = kImplementWidth / kSections;

struct SectionRig {
    ManualClock clock;
    Engine engine;
    CoverageField field;
    Node& implement;
    std::vector<SectionObject*> sections;
    double now = 0.0;

    SectionRig(int workers, bool standby)
        : engine(clock, workers),
          field(engine.scene(), !standby),
          implement(engine.scene().CreateNode("implement")) {
        if (standby) {
            StandbyBoundary::Create(engine.scene());
            ++field.triangles;
            ++field.triangles;
        }
        for (int i = 0; i < kSections; ++i) {
            float x = -kImplementWidth / 2 + kSectionWidth * (i + 0.5f);
            SectionObject& s = SectionObject::Init(implement, x, kSectionWidth, 100, i + 1);
            s.SetMovementDirection(1.0f);
            s.SetAheadDistance(2.0f);
            sections.push_back(&s);
        }
        Frame(0.0);
        Frame(0.001);
    }

    void Frame(double t) {
        clock.Set(t);
        engine.RunFrame();
    }
    // The frame whose timers cast all 48 lines, then the frame whose updates evaluate them.
    void Round() {
        now += 0.1;
        Frame(now);
        Frame(now + 0.001);
    }
};

SectionRig& Rig(int workers, bool standby) {
    static std::map<std::pair<int, bool>, std::unique_ptr<SectionRig>> rigs;
    auto& r = rigs[{workers, standby}];
    if (!r) r = std::make_unique<SectionRig>(workers, standby);
    return *r;
}

const std::vector<Vector3>& Places() {
    static const auto p = CoverageField::Placements();
    return p;
}

double BaselineSecondsPerRayTriangle() {
    static const double s = [] {
        SectionRig& rig = Rig(1, false);
        return BruteForce(rig.field, Places()[0]).SecondsPerRayTriangle();
    }();
    return s;
}

void BM_SectionRound(benchmark::State& state) {
    const int workers = static_cast<int>(state.range(0));
    const bool standby = state.range(1) != 0;
    SectionRig& rig = Rig(workers, standby);
    const double perRayTriangleBrute = BaselineSecondsPerRayTriangle();
    std::size_t p = 0;
    double seconds = 0;
    double efficiency = 0;
    int on = 0;
    for (auto _ : state) {
        rig.implement.SetPosition(Places()[p++ % Places().size()]);
        auto t0 = std::chrono::steady_clock::now();
        rig.Round();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        for (const SectionObject* s : rig.sections) {
            efficiency += s->GetEfficiency();
            on += s->GetSectionState();
        }
    }
    const double rounds = static_cast<double>(state.iterations());
    int hits = 0;
    for (const SectionObject* s : rig.sections)
        for (const engine::RaycastHit& h : s->raycastHits) hits += h.collider != nullptr;
    state.counters["hits/ray"] = hits / double(kRays);
    state.counters["workers"] = rig.engine.physics().jobs().workerCount();
    state.counters["triangles"] = rig.field.triangles;
    state.counters["mean_efficiency"] = efficiency / (rounds * kSections);
    state.counters["sections_on"] = on / rounds;
    state.counters["rays/s"] = benchmark::Counter(rounds * kRays, benchmark::Counter::kIsRate);
    // Per ray and per triangle of the field, against the plain loop on this machine.
    state.counters["speedup_vs_brute"] = perRayTriangleBrute / (seconds / (rounds * kRays * rig.field.triangles));
}

// For comparison, the same rays with one multi-hit batch per section, one after another, as each
// section alone would cast them: the jobs are too small to be worth sharing with a worker.
void BM_OneBatchPerSection(benchmark::State& state) {
    SectionRig& rig = Rig(static_cast<int>(state.range(0)), false);
    std::vector<engine::RaycastCommand> commands(kRays);
    std::vector<engine::RaycastHit> hits(static_cast<std::size_t>(kRays) * SectionObject::HitsPerRay);
    std::size_t p = 0;
    for (auto _ : state) {
        Vector3 at = Places()[p++ % Places().size()] + Vector3(0, 0, 2.01f);
        for (int i = 0; i < kRays; ++i)
            commands[i] = {{at.x - kImplementWidth / 2 + kImplementWidth * (i + 0.5f) / kRays, SectionObject::RayHeight, at.z},
                           Vector3::down(), engine::Mathf::MaxValue, engine::PhysicsWorld::DefaultRaycastLayers, 1};
        for (int s = 0; s < kSections; ++s)
            RaycastCommandMultihit::ScheduleBatch(
                rig.engine.physics(), std::span(commands).subspan(s * kRaysPerSection, kRaysPerSection),
                std::span(hits).subspan(s * kRaysPerSection * SectionObject::HitsPerRay,
                                        kRaysPerSection * SectionObject::HitsPerRay),
                1, SectionObject::HitsPerRay, {}, SectionObject::MinStep);
    }
    state.counters["workers"] = rig.engine.physics().jobs().workerCount();
}

// The plain baseline: 480 rays against every one of 1 % of the triangles.
void BM_BruteForceOnePercent(benchmark::State& state) {
    static const BruteForce b(Rig(1, false).field, Places()[0]);
    for (auto _ : state) benchmark::DoNotOptimize(b.Run());
    state.counters["ray_triangles/s"] = benchmark::Counter(b.RayTriangles() * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["triangles"] = static_cast<double>(b.tris.size());
}

}  // namespace

// workers: 1 = one worker plus the waiting thread (two cores, the goal's set-up); 2 = two workers;
// 0 = everything on the waiting thread; −1 = hardware threads − 1. standby: the boundary is the
// ground-wide stand-by surface instead of the field's boundary mesh.
BENCHMARK(BM_SectionRound)
    ->ArgNames({"workers", "standby"})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({2, 0})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({-1, 0})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OneBatchPerSection)->ArgName("workers")->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BruteForceOnePercent)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
