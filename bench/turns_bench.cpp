#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "turns/DubinsGeneratePaths.h"
#include "turns/TurnPlanner.h"

namespace {

using tarvisk::TurnPlanner;
using tarvisk::DubinsPaths::DubinsGeneratePaths;
using tarvisk::engine::Vector3;

// A straight parallel 3 m to the right of a tractor of 2.5 m wheel base, away from the origin: what the
// turn panel recomputes every frame while a target is chosen.
TurnPlanner::Request StraightRequest(bool forward) {
    TurnPlanner::Request request;
    const Vector3 start{512.3f, 0.0f, -1034.7f};
    request.targetLine = std::make_shared<const std::vector<Vector3>>(
        std::vector<Vector3>{{start.x + 3.0f, 0.0f, start.z - 10000.0f}, {start.x + 3.0f, 0.0f, start.z + 10000.0f}});
    request.start = start;
    request.turnForward = forward;
    request.turningRadius = TurnPlanner::TurningRadius(2.5f);
    return request;
}

// A recorded curved line of 20 000 points (0.5 m apart, a gentle wave) 6 m to the right: the nearest-point
// scans over the whole line dominate.
TurnPlanner::Request CurvedRequest(bool forward) {
    TurnPlanner::Request request = StraightRequest(forward);
    std::vector<Vector3> line;
    line.reserve(20000);
    for (int i = 0; i < 20000; ++i) {
        const float z = -5000.0f + 0.5f * static_cast<float>(i);
        line.push_back({request.start.x + 6.0f + 4.0f * std::sin(z / 80.0f), 0.0f, request.start.z + z});
    }
    request.targetLine = std::make_shared<const std::vector<Vector3>>(std::move(line));
    return request;
}

void Run(benchmark::State& state, const TurnPlanner::Request& request) {
    DubinsGeneratePaths generator;
    std::size_t points = 0;
    for (auto _ : state) {
        const auto path = TurnPlanner::ComputeTurnPath(request, generator);
        benchmark::DoNotOptimize(path.get());
        points = path ? path->size() : 0;
    }
    state.counters["points"] = static_cast<double>(points);
    state.counters["line_points"] = static_cast<double>(request.targetLine->size());
}

void BM_ComputeTurnPath_UTurnStraight(benchmark::State& state) { Run(state, StraightRequest(false)); }
void BM_ComputeTurnPath_LaneChangeStraight(benchmark::State& state) { Run(state, StraightRequest(true)); }
void BM_ComputeTurnPath_UTurnCurved(benchmark::State& state) { Run(state, CurvedRequest(false)); }
void BM_ComputeTurnPath_LaneChangeCurved(benchmark::State& state) { Run(state, CurvedRequest(true)); }

// Baseline: the Dubins paths alone for the straight U-turn's start and goal, without finding the goal on
// the line.
void BM_Baseline_DubinsOnlyUTurn(benchmark::State& state) {
    const TurnPlanner::Request request = StraightRequest(false);
    const Vector3 goal{request.start.x + 3.0f, 0.0f, request.start.z};
    DubinsGeneratePaths generator;
    std::size_t points = 0;
    for (auto _ : state) {
        const auto& paths = generator.GetAllDubinsPaths(request.start, 0.0f, goal, 3.14159265f, request.turningRadius);
        benchmark::DoNotOptimize(paths.data());
        points = paths.empty() ? 0 : paths.front().pathCoordinates.size();
    }
    state.counters["points"] = static_cast<double>(points);
}

BENCHMARK(BM_Baseline_DubinsOnlyUTurn)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComputeTurnPath_UTurnStraight)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComputeTurnPath_LaneChangeStraight)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComputeTurnPath_UTurnCurved)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComputeTurnPath_LaneChangeCurved)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
