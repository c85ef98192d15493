// A large farm's season on one work: 520 ha of coverage laid by a 36 m implement with 48 sections, 64
// passes of 2.26 km side by side, each recorded segment by segment as the coverage record lays them.
// Goals: adding one strip segment (the record's whole update: 100 workable tests and the strip) at
// most 0.3 ms and independent of the worked area; a section round (48 × 100 rays, up to 10 hits each)
// at most 1 ms on 2 cores (one worker beside the main thread); the coverage's memory at most 300 MB;
// save and load of the work at most 2 s each. A segment extends its mesh and its collider and builds
// only the collider's last block: `rebuilt_triangles` is how many triangles one segment's collider
// update built, against `pass_triangles` of the pass it went into.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include <malloc.h>

#include "coverage/CultivationManager.h"
#include "coverage/CultivationObject.h"
#include "coverage/MeshHolder.h"
#include "coverage/SectionObject.h"
#include "engine/Engine.h"
#include "engine/io/DataDirectory.h"
#include "engine/io/TempDirectory.h"
#include "engine/log/Log.h"
#include "engine/physics/MeshCollider.h"
#include "engine/scene/Node.h"
#include "engine/time/ManualClock.h"
#include "field/StandbyBoundary.h"
#include "storage/WorkData.h"
#include "storage/WorkStorage.h"

using namespace tarvisk;
using engine::Vector3;

namespace {

constexpr float kWidth = 36.0f;
constexpr int kSections = 48;
constexpr float kPassLength = 2257.0f;  // 64 passes of 36 m: 520 ha
constexpr float kStep = CultivationManager::distLimit;
constexpr double kSeasonHa = 520.0;

double HeapMB() { return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0); }
double Since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

struct SeasonRig {
    engine::ManualClock clock;
    engine::Engine engine{clock, 1};
    CultivationManager* manager = nullptr;
    engine::Node* implement = nullptr;
    std::vector<SectionObject*> sections;
    int passes = 0;
    double heapBefore = 0;
    double now = 0;

    SeasonRig() {
        engine::Log::SetConsoleEnabled(false);
        MeshHolder::RegisterTemplate(engine.templates());
        CultivationObject::RegisterTemplate(engine.templates());
        StandbyBoundary::Create(engine.scene());
        heapBefore = HeapMB();
        manager = &engine.scene().CreateNode("CultivationManager").AddComponent<CultivationManager>();
        implement = &engine.scene().CreateNode("implement");
        const float w = kWidth / kSections;
        for (int i = 0; i < kSections; ++i) {
            SectionObject& s = SectionObject::Init(*implement, -kWidth / 2 + w * (i + 0.5f), w, 100, i + 1);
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
    double Hectares() const { return manager->GetCultivatedArea() / 10000.0; }

    // One pass north or south at x = p · 36 m, laid segment by segment as the record lays it.
    void LayPass() {
        CultivationObject* pass = CultivationObject::Init(manager->node());
        manager->cultivationList.push_back(pass);
        const float x = static_cast<float>(passes) * kWidth;
        const bool north = passes % 2 == 0;
        auto edges = [&](float z) -> std::array<Vector3, 2> {
            const float right = north ? kWidth / 2 : -kWidth / 2;
            return {Vector3(x + right, CultivationManager::areaPointY, z), Vector3(x - right, CultivationManager::areaPointY, z)};
        };
        const std::array<float, 2> whole{0.0f, 1.0f};
        const int segments = static_cast<int>(kPassLength / kStep);
        std::array<Vector3, 2> prev = edges(north ? 0.0f : kPassLength);
        for (int k = 1; k <= segments; ++k) {
            const float z = north ? k * kStep : kPassLength - k * kStep;
            const std::array<Vector3, 2> next = edges(z);
            pass->UpdateArea(prev, next, 1.0f, whole);
            prev = next;
        }
        pass->FinalizePath();
        ++passes;
    }
    void GrowTo(double hectares) {
        while (Hectares() + 1e-6 < hectares && passes < 64) LayPass();
    }
};

SeasonRig& Rig() {
    static SeasonRig rig;
    return rig;
}

// One segment of the record's own update on new ground beside the worked area, after `ha` are worked.
void BM_AddSegment(benchmark::State& state) {
    SeasonRig& rig = Rig();
    rig.GrowTo(static_cast<double>(state.range(0)));
    CultivationManager& m = *rig.manager;
    const float x = -500.0f - 100.0f * static_cast<float>(state.range(0) / 130);
    float z = 0.0f;
    m.StartCultivation();
    m.prevEdges = {Vector3(x + kWidth / 2, CultivationManager::areaPointY, z),
                   Vector3(x - kWidth / 2, CultivationManager::areaPointY, z)};
    m.prevRealPos = {x, z, 0};
    double total = 0, worst = 0, rebuilt = 0, passTriangles = 0;
    for (auto _ : state) {
        z += kStep;
        const auto t0 = std::chrono::steady_clock::now();
        m.RecordStep({x + kWidth / 2, 0, z}, {x - kWidth / 2, 0, z}, {x, z, 0}, 0);
        const double s = Since(t0);
        total += s;
        worst = std::max(worst, s);
        const MeshHolder* holder = m.cultivationList.back()->meshHolderList.back();
        const auto& shape = holder->GetCollider()->shape();
        rebuilt += shape->block(shape->blockCount() - 1)->triangleCount();
        passTriangles += static_cast<double>(m.cultivationList.back()->GetVertexCount() / 3);
    }
    const float efficacy = m.GetWorkEfficiency();
    m.StopCultivation();
    const double n = static_cast<double>(state.iterations());
    state.counters["worked_ha"] = rig.Hectares();
    state.counters["ms_per_segment"] = total / n * 1e3;
    state.counters["worst_ms"] = worst * 1e3;
    state.counters["rebuilt_triangles"] = rebuilt / n;
    state.counters["pass_triangles"] = passTriangles / n;
    state.counters["efficacy"] = efficacy;
    state.counters["goal_ms"] = 0.3;
    state.counters["goal_met"] = total / n * 1e3 <= 0.3;
}

// The 48 sections cast and evaluate their lines over the worked season, at random places in it.
void BM_SectionRound(benchmark::State& state) {
    SeasonRig& rig = Rig();
    rig.GrowTo(kSeasonHa);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> ux(50, 64 * kWidth - 50), uz(50, kPassLength - 50);
    double seconds = 0, on = 0;
    for (auto _ : state) {
        rig.implement->SetPosition({ux(rng), 0, uz(rng)});
        const auto t0 = std::chrono::steady_clock::now();
        rig.now += 0.1;
        rig.Frame(rig.now);
        rig.Frame(rig.now + 0.001);
        seconds += Since(t0);
        for (const SectionObject* s : rig.sections) on += s->GetSectionState();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["worked_ha"] = rig.Hectares();
    state.counters["ms_per_round"] = seconds / n * 1e3;
    state.counters["sections_on"] = on / n;
    state.counters["workers"] = rig.engine.physics().jobs().workerCount();
    state.counters["goal_met"] = seconds / n * 1e3 <= 1.0;
}

// The heap the season's coverage holds: meshes, lists, colliders and the pass lines.
void BM_CoverageMemory(benchmark::State& state) {
    SeasonRig& rig = Rig();
    rig.GrowTo(kSeasonHa);
    for (auto _ : state) benchmark::DoNotOptimize(rig.manager->GetCultivatedArea());
    std::size_t vertices = 0;
    for (const CultivationObject* pass : rig.manager->cultivationList) vertices += pass->GetVertexCount();
    const double mb = HeapMB() - rig.heapBefore;
    state.counters["worked_ha"] = rig.Hectares();
    state.counters["vertices"] = static_cast<double>(vertices);
    state.counters["coverage_MB"] = mb;
    state.counters["bytes_per_vertex"] = mb * 1024 * 1024 / static_cast<double>(vertices);
    state.counters["goal_met"] = mb <= 300.0;
}

// The season saved as the work screen saves (flush on the main loop, records, the store's safe write)
// and opened again (the store's read, then the coverage restored with its meshes and colliders).
void BM_SaveAndLoad(benchmark::State& state) {
    SeasonRig& rig = Rig();
    rig.GrowTo(kSeasonHa);
    engine::TempDirectory folder{"tarvisk-season-"};
    engine::DataDirectory data{folder.Path()};
    WorkStorage store(data);
    double save = 0, load = 0, fileMB = 0;
    bool same = true;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        rig.manager->FlushData();
        WorkData work;
        work.frameVersion = 1;
        work.cultivationList = rig.manager->SerializeCultivationObjects();
        const bool saved = store.Save("season", work);
        save += Since(t0);
        if (!saved) state.SkipWithError("not saved");
        fileMB = 0;
        for (const auto& r : *work.cultivationList) if (r.meshData) fileMB += static_cast<double>(r.meshData->size()) / (1024.0 * 1024.0);

        t0 = std::chrono::steady_clock::now();
        std::optional<WorkData> read = store.Load("season");
        auto& restored = rig.engine.scene().CreateNode("Restored").AddComponent<CultivationManager>();
        if (read && read->cultivationList) restored.DeserializeCultivationObjects(*read->cultivationList);
        load += Since(t0);
        same = same && restored.GetCultivatedArea() == rig.manager->GetCultivatedArea() &&
               restored.cultivationList.size() == rig.manager->cultivationList.size();
        restored.RemoveTotalCultivation();
        restored.node().Destroy();
        rig.Frame(rig.now += 0.1);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["worked_ha"] = rig.Hectares();
    state.counters["save_s"] = save / n;
    state.counters["load_s"] = load / n;
    state.counters["mesh_data_MB"] = fileMB;
    state.counters["same_area_after_load"] = same;
    state.counters["goal_met"] = save / n <= 2.0 && load / n <= 2.0;
}

}  // namespace

BENCHMARK(BM_AddSegment)->ArgName("ha")->Arg(0)->Arg(130)->Arg(520)->Iterations(3000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SectionRound)->Iterations(500)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CoverageMemory)->Iterations(1);
BENCHMARK(BM_SaveAndLoad)->Iterations(2)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
