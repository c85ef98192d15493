#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "guidance/Utils.h"

// Counts heap allocations, so that the nearest-point scan can show it allocates nothing. (The
// replaced delete frees what the replaced new took from malloc; the compiler cannot see the pairing.)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
std::atomic<long long> allocations{0};
}

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using tarvisk::Utils;
using tarvisk::engine::Vector3;

// A line recorded by driving: 10 000 points half a metre apart (5 km), two gentle S-bends of 50 m
// to either side. The polygon library sweeps along grid y, so the same line costs very different
// times running east-west (across the sweep) and north-south; both are measured.
std::vector<Vector3> CurvedLine(int count, bool northSouth) {
    std::vector<Vector3> line;
    line.reserve(count);
    for (int i = 0; i < count; ++i) {
        const float along = 0.5f * static_cast<float>(i);
        const float across = 50.0f * std::sin(6.2831853f * 2.0f * along / 5000.0f);
        line.push_back(northSouth ? Vector3{across, 0.0f, along} : Vector3{along, 0.0f, across});
    }
    return line;
}

// As the guidance lines are: grown 10 km at both ends.
std::vector<Vector3> ExtendedCurve(bool northSouth) {
    return Utils::PathExtrapolation(CurvedLine(10000, northSouth), 10000.0f);
}

// Arguments: 1 for a line running north-south, 0 east-west; the offset in metres.
void BM_GetOffsetPolyline(benchmark::State& state) {
    const std::vector<Vector3> line = ExtendedCurve(state.range(0) != 0);
    const float offset = static_cast<float>(state.range(1));
    for (auto _ : state) {
        std::vector<std::vector<Vector3>> paths;
        Utils::GetOffsetPolyline(paths, line, offset);
        benchmark::DoNotOptimize(paths.data());
    }
}
BENCHMARK(BM_GetOffsetPolyline)
    ->Args({1, 3})
    ->Args({1, 30})
    ->Args({0, 3})
    ->Args({0, 30})
    ->ArgNames({"north_south", "offset_m"})
    ->Unit(benchmark::kMillisecond);

// Baseline: copying the same line twice into new lists, the least any offset must do.
void BM_OffsetBaselineCopy(benchmark::State& state) {
    const std::vector<Vector3> line = ExtendedCurve(true);
    for (auto _ : state) {
        std::vector<std::vector<Vector3>> paths;
        paths.emplace_back(line.begin(), line.end());
        paths.emplace_back(line.rbegin(), line.rend());
        benchmark::DoNotOptimize(paths.data());
    }
}
BENCHMARK(BM_OffsetBaselineCopy)->Unit(benchmark::kMillisecond);

// Query points beside the line (2.5 m away by default), spread over its length.
std::vector<Vector3> Queries(const std::vector<Vector3>& line, float away = 1.0f) {
    std::vector<Vector3> queries;
    for (int i = 0; i < 64; ++i) {
        const Vector3 p = line[(i * 157) % line.size()];
        queries.push_back({p.x + 1.5f * away, 0.0f, p.z - 2.0f * away});
    }
    return queries;
}

// Argument: how far the queries lie from the line, in multiples of 2.5 m. The scan skips the
// blocks of segments that are provably further than one already found, so far queries cost more.
void BM_ClosestPointInPath(benchmark::State& state) {
    const std::vector<Vector3> line = CurvedLine(10000, false);
    const std::vector<Vector3> queries = Queries(line, static_cast<float>(state.range(0)));
    std::size_t q = 0;
    const long long before = allocations.load();
    for (auto _ : state) {
        benchmark::DoNotOptimize(Utils::ClosestPointInPath(line, queries[q]));
        q = (q + 1) % queries.size();
    }
    state.counters["allocations"] =
        benchmark::Counter(static_cast<double>(allocations.load() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ClosestPointInPath)->Arg(1)->Arg(40)->ArgName("away_x2_5m")->Unit(benchmark::kMicrosecond);

// The worst case: the centre of a circle of 10 000 points, every segment equally far, no block
// skipped; as much as visiting every segment costs.
void BM_ClosestPointInPathCircleCentre(benchmark::State& state) {
    std::vector<Vector3> circle;
    for (int i = 0; i < 10000; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / 10000.0f;
        circle.push_back({300.0f * std::cos(a), 0.0f, 300.0f * std::sin(a)});
    }
    for (auto _ : state) benchmark::DoNotOptimize(Utils::ClosestPointInPath(circle, {0.0f, 0.0f, 0.0f}));
}
BENCHMARK(BM_ClosestPointInPathCircleCentre)->Unit(benchmark::kMicrosecond);

// Baseline: the nearest vertex by squared distance, the plainest scan over the same points.
void BM_NearestVertexBaseline(benchmark::State& state) {
    const std::vector<Vector3> line = CurvedLine(10000, false);
    const std::vector<Vector3> queries = Queries(line);
    std::size_t q = 0;
    for (auto _ : state) {
        const Vector3 p = queries[q];
        float best = INFINITY;
        std::size_t index = 0;
        for (std::size_t i = 0; i < line.size(); ++i) {
            const float d = (line[i] - p).sqrMagnitude();
            if (d < best) {
                best = d;
                index = i;
            }
        }
        benchmark::DoNotOptimize(index);
        q = (q + 1) % queries.size();
    }
}
BENCHMARK(BM_NearestVertexBaseline)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
