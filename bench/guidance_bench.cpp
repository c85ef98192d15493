#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "coverage/Actuator.h"
#include "engine/Engine.h"
#include "engine/io/DataDirectory.h"
#include "engine/io/TempDirectory.h"
#include "engine/log/Log.h"
#include "engine/scene/Node.h"
#include "engine/time/ManualClock.h"
#include "guidance/PathManager.h"
#include "guidance/PathObject.h"
#include "guidance/Utils.h"
#include "settings/Settings.h"
#include "vehicle/Vehicle.h"

namespace {

using namespace tarvisk;
using engine::Vector3;

// A line recorded by driving: count points half a metre apart along z, with gentle S-bends of 50 m
// to either side every 2.5 km.
std::vector<Vector3> CurvedLine(int count) {
    std::vector<Vector3> line;
    line.reserve(count);
    for (int i = 0; i < count; ++i) {
        const double along = 0.5 * i;
        const double across = 50.0 * std::sin(2.0 * 3.141592653589793 * along / 2500.0);
        line.push_back({static_cast<float>(across), 0.0f, static_cast<float>(along)});
    }
    return line;
}

// A work screen's guidance lines with a tractor on a curved line of 10 000 points, 3 m spacing.
struct Rig {
    static constexpr int linePoints = 10000;

    Rig() {
        engine::Log::SetConsoleEnabled(false);
        PathObject::RegisterTemplate(eng.templates());
        engine::Node& root = eng.scene().CreateNode("WorkScreen");
        vehicle = Vehicle::Create(root, settings);
        actuator = Actuator::Create(root, *vehicle, settings, [](const std::vector<std::int32_t>&) {});
        settings.SetOverlayWidth(0.0f);
        actuator->workingWidth = 3.0f;
        actuator->workingSideShift = 0.0f;
        manager = &eng.scene().CreateNode("PathManager", &root).AddComponent<PathManager>();
        manager->vehicle = vehicle;
        manager->actuator = actuator;
        manager->CreateReferenceLine(CurvedLine(linePoints), "curve");
        manager->SelectReferenceLine("curve");
        // Line 10, near the middle of the line.
        vehicle->SetRealPositionAndHeading({30.0f, 2500.0f, 0.0f}, 0.0f, 0.0f);
        Frame();
        // The frame's step has started a worker already; the measurements start without one.
        manager->WaitForWorker();
    }
    void Frame() {
        clock.Advance(0.02);
        eng.RunFrame();
    }

    engine::ManualClock clock;
    engine::Engine eng{clock, 1};
    engine::TempDirectory folder{"tarvisk-guidance-bench-"};
    engine::DataDirectory data{folder.Path()};
    Settings settings{data};
    Vehicle* vehicle = nullptr;
    Actuator* actuator = nullptr;
    PathManager* manager = nullptr;
};

// The worker building the five lines around the vehicle's number from nothing, as after a selection.
void BM_WorkerFiveParallels(benchmark::State& state) {
    Rig rig;
    double seconds = 0.0;
    std::size_t points = 0;
    for (auto _ : state) {
        rig.manager->CleanClosestPathInfo();
        const auto start = std::chrono::steady_clock::now();
        rig.manager->Update();  // starts the worker
        rig.manager->WaitForWorker();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        rig.manager->Update();  // sorts the merged lines
        points = rig.manager->GetClosestPath() ? rig.manager->GetClosestPath()->size() : 0;
        state.ResumeTiming();
    }
    state.counters["ms_per_build"] = benchmark::Counter(seconds * 1e3 / static_cast<double>(state.iterations()));
    state.counters["goal_ms"] = 100;
    state.counters["followed_points"] = static_cast<double>(points);
}
BENCHMARK(BM_WorkerFiveParallels)->Unit(benchmark::kMillisecond)->UseRealTime();

// The per-frame sort of five cached lines of 10 000 points by their nearest point to the front axle,
// and the number label's nearest-point scan on the first.
void BM_FrameSortFiveLines(benchmark::State& state) {
    Rig rig;
    std::vector<ParallelPath> lines;
    for (std::int32_t order = 8; order <= 12; ++order)
        rig.manager->GenerateParallel(lines, order, PathManager::DirectionType::same);
    std::size_t total = 0;
    for (const ParallelPath& line : lines) total += line.points->size();
    const Vector3 front = Utils::projectToXZ(rig.vehicle->GetFrontAxlePosition());
    for (auto _ : state) {
        PathManager::SortByDistance(lines, front);
        benchmark::DoNotOptimize(Utils::ClosestPointInPath(*lines.front().points, front + Vector3(0, 0, 20)));
        // Back to the cache's unsorted order, so that every pass sorts for real.
        std::swap(lines.front(), lines.back());
    }
    state.counters["lines"] = static_cast<double>(lines.size());
    state.counters["points_per_line"] = static_cast<double>(total) / static_cast<double>(lines.size());
    state.counters["goal_ms"] = 0.2;
}
BENCHMARK(BM_FrameSortFiveLines)->Unit(benchmark::kMicrosecond);

// The whole per-frame step with the cache settled around the vehicle (no worker to start).
void BM_FrameStepSettled(benchmark::State& state) {
    Rig rig;
    for (int i = 0; i < 4; ++i) {
        rig.manager->Update();
        rig.manager->WaitForWorker();
    }
    rig.manager->Update();
    for (auto _ : state) rig.manager->Update();
    state.counters["worker_running"] = rig.manager->IsWorkerRunning() ? 1 : 0;
    state.counters["goal_ms"] = 0.2;
}
BENCHMARK(BM_FrameStepSettled)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
