#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <unordered_map>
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

// A line recorded by driving: count points half a metre apart, two gentle S-bends of 50 m to either
// side per 5 km, running from the origin towards heading degrees (clockwise from north).
std::vector<Vector3> CurvedLine(int count, double heading = 90.0) {
    const double h = heading * Utils::DegToRad;
    const double ax = std::sin(h), az = std::cos(h);  // along the line
    const double nx = -az, nz = ax;                    // to its left
    std::vector<Vector3> line;
    line.reserve(count);
    for (int i = 0; i < count; ++i) {
        const double along = 0.5 * i;
        const double across = 50.0 * std::sin(2.0 * 3.141592653589793 * 2.0 * along / 5000.0);
        line.push_back({static_cast<float>(along * ax + across * nx), 0.0f,
                        static_cast<float>(along * az + across * nz)});
    }
    return line;
}

// As the guidance lines are: grown 10 km at both ends.
std::vector<Vector3> Extended(const std::vector<Vector3>& line) { return Utils::PathExtrapolation(line, 10000.0f); }

// Distances in double from points to a polyline, through a grid of buckets holding the segments
// that pass near each cell, so that checking every produced point stays affordable.
class PolylineDistance {
public:
    PolylineDistance(const std::vector<Vector3>& line, double cell) : cell_(cell) {
        for (const Vector3& p : line) points_.push_back({p.x, p.z});
        for (std::size_t i = 0; i + 1 < points_.size(); ++i) {
            const P a = points_[i], b = points_[i + 1];
            const double length = std::hypot(b.x - a.x, b.z - a.z);
            const int steps = static_cast<int>(length / (0.5 * cell_)) + 1;
            for (int k = 0; k <= steps; ++k) {
                const double t = static_cast<double>(k) / steps;
                const long long cx = Cell(a.x + t * (b.x - a.x)), cz = Cell(a.z + t * (b.z - a.z));
                for (long long dx = -1; dx <= 1; ++dx)
                    for (long long dz = -1; dz <= 1; ++dz) {
                        std::vector<std::size_t>& bucket = buckets_[Key(cx + dx, cz + dz)];
                        if (bucket.empty() || bucket.back() != i) bucket.push_back(i);
                    }
            }
        }
    }

    // Every segment within half a cell of the point is in its bucket; beyond that all are tried.
    double operator()(Vector3 q) const {
        const P p{q.x, q.z};
        double best = INFINITY;
        const auto it = buckets_.find(Key(Cell(p.x), Cell(p.z)));
        if (it != buckets_.end())
            for (std::size_t i : it->second) best = std::min(best, ToSegment(p, i));
        if (best > 0.5 * cell_) {
            for (std::size_t i = 0; i + 1 < points_.size(); ++i) best = std::min(best, ToSegment(p, i));
        }
        return best;
    }

private:
    struct P {
        double x, z;
    };
    long long Cell(double v) const { return static_cast<long long>(std::floor(v / cell_)); }
    static long long Key(long long cx, long long cz) { return cx * 4000003LL + cz; }
    double ToSegment(P p, std::size_t i) const {
        const P a = points_[i], b = points_[i + 1];
        const double dx = b.x - a.x, dz = b.z - a.z;
        const double len2 = dx * dx + dz * dz;
        double t = len2 > 0.0 ? ((p.x - a.x) * dx + (p.z - a.z) * dz) / len2 : 0.0;
        t = std::clamp(t, 0.0, 1.0);
        return std::hypot(p.x - a.x - t * dx, p.z - a.z - t * dz);
    }

    double cell_;
    std::vector<P> points_;
    std::unordered_map<long long, std::vector<std::size_t>> buckets_;
};

// The largest gap, in centimetres, between offset and the distance from a point of a produced line
// (vertices and the segments between them) to the line. The ends are measured against the line grown by offset, as far as the lines reach.
double MaxOffsetErrorCm(const std::vector<Vector3>& line, const std::vector<std::vector<Vector3>>& paths,
                        float offset) {
    const PolylineDistance distance(Utils::PathExtrapolation(line, offset), 2.0 * (offset + 1.0));
    double worst = 0.0;
    auto check = [&](Vector3 p) { worst = std::max(worst, std::fabs(distance(p) - offset)); };
    for (const auto& path : paths) {
        if (path.empty()) continue;
        check(path.front());
        // Along every segment too, half a metre apart: a chord may leave the parallel between its ends.
        for (std::size_t i = 0; i + 1 < path.size(); ++i) {
            const Vector3 a = path[i], b = path[i + 1];
            const int steps = static_cast<int>(Vector3::Distance(a, b) / 0.5f) + 1;
            for (int k = 1; k <= steps; ++k) check(Vector3::LerpUnclamped(a, b, static_cast<float>(k) / steps));
        }
    }
    return 100.0 * worst;
}

void OffsetCounters(benchmark::State& state, const std::vector<Vector3>& line, float offset) {
    std::vector<std::vector<Vector3>> paths;
    Utils::GetOffsetPolyline(paths, line, offset);
    std::size_t points = 0;
    for (const auto& path : paths) points += path.size();
    state.counters["max_error_cm"] = MaxOffsetErrorCm(line, paths, offset);
    state.counters["lines"] = static_cast<double>(paths.size());
    state.counters["points"] = static_cast<double>(points);
}

// Arguments: the heading in degrees, the offset in metres, the number of recorded points. The
// polygon library sweeps along grid y, so the cost may depend on the heading; every 15 degrees
// and 2 degrees are measured.
void BM_GetOffsetPolyline(benchmark::State& state) {
    const std::vector<Vector3> line =
        Extended(CurvedLine(static_cast<int>(state.range(2)), static_cast<double>(state.range(0))));
    const float offset = static_cast<float>(state.range(1));
    for (auto _ : state) {
        std::vector<std::vector<Vector3>> paths;
        Utils::GetOffsetPolyline(paths, line, offset);
        benchmark::DoNotOptimize(paths.data());
    }
    OffsetCounters(state, line, offset);
}
void OffsetArguments(benchmark::internal::Benchmark* b) {
    b->ArgNames({"heading_deg", "offset_m", "points"});
    for (int points : {10000, 40000})
        for (int offset : {3, 30}) {
            b->Args({2, offset, points});
            for (int heading = 0; heading < 360; heading += 15) b->Args({heading, offset, points});
        }
}
BENCHMARK(BM_GetOffsetPolyline)->Apply(OffsetArguments)->Unit(benchmark::kMillisecond);

// A line that keeps turning: a spiral of 10 000 points half a metre apart whose turns lie 12 m
// apart, so that a 30 m band folds over itself many times over.
std::vector<Vector3> Spiral(int count) {
    std::vector<Vector3> line;
    double angle = 0.0;
    for (int i = 0; i < count; ++i) {
        const double radius = 20.0 + 12.0 * angle / (2.0 * 3.141592653589793);
        line.push_back({static_cast<float>(radius * std::cos(angle)), 0.0f,
                        static_cast<float>(radius * std::sin(angle))});
        angle += 0.5 / radius;
    }
    return line;
}

void BM_GetOffsetPolylineSpiral(benchmark::State& state) {
    const std::vector<Vector3> line = Extended(Spiral(10000));
    const float offset = static_cast<float>(state.range(0));
    for (auto _ : state) {
        std::vector<std::vector<Vector3>> paths;
        Utils::GetOffsetPolyline(paths, line, offset);
        benchmark::DoNotOptimize(paths.data());
    }
    OffsetCounters(state, line, offset);
}
BENCHMARK(BM_GetOffsetPolylineSpiral)->Arg(3)->Arg(30)->ArgName("offset_m")->Unit(benchmark::kMillisecond);

// Baseline: copying the same line twice into new lists, the least any offset must do.
void BM_OffsetBaselineCopy(benchmark::State& state) {
    const std::vector<Vector3> line = Extended(CurvedLine(10000, 0.0));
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
    const std::vector<Vector3> line = CurvedLine(10000);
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
    const std::vector<Vector3> line = CurvedLine(10000);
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
