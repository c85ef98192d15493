#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/math/Mathf.h"
#include "turns/DubinsGeneratePaths.h"
#include "turns/DubinsMath.h"

namespace {

using tarvisk::DubinsPaths::DubinsGeneratePaths;
using tarvisk::DubinsPaths::DubinsMath;
using tarvisk::engine::Mathf;
using tarvisk::engine::Vector3;

// A U-turn onto a line 28 m to the right, away from the origin and off the axes as in a real field:
// the shortest path is 2 × 17.28 + 6 = 40.6 m with r = 11 m.
struct TurnSetup {
    float radius = 11.0f;
    float startHeading = 0.35f;
    Vector3 start{512.3f, 0.0f, -1034.7f};
    float goalHeading = 0.35f + Mathf::PI;
    Vector3 goal = start + 28.0f * Vector3(std::cos(0.35f), 0.0f, -std::sin(0.35f));
};

void BM_GetAllDubinsPaths(benchmark::State& state) {
    const TurnSetup s;
    DubinsGeneratePaths generator;
    std::size_t points = 0;
    float shortest = 0.0f;
    for (auto _ : state) {
        const auto& paths = generator.GetAllDubinsPaths(s.start, s.startHeading, s.goal, s.goalHeading, s.radius);
        benchmark::DoNotOptimize(paths.data());
        points = 0;
        for (const auto& path : paths) points += path.pathCoordinates.size();
        shortest = paths.front().totalLength;
    }
    state.counters["points"] = static_cast<double>(points);
    state.counters["shortest_m"] = shortest;
}
BENCHMARK(BM_GetAllDubinsPaths)->Unit(benchmark::kMicrosecond);

// Baseline 1: only the closed-form geometry of the six candidates, no sampling.
void BM_SixLengthsOnly(benchmark::State& state) {
    const TurnSetup s;
    DubinsMath math;
    math.turningRadius = s.radius;
    for (auto _ : state) {
        const Vector3 sr = math.GetRightCircleCenterPos(s.start, s.startHeading);
        const Vector3 sl = math.GetLeftCircleCenterPos(s.start, s.startHeading);
        const Vector3 gr = math.GetRightCircleCenterPos(s.goal, s.goalHeading);
        const Vector3 gl = math.GetLeftCircleCenterPos(s.goal, s.goalHeading);
        const float twoR2 = 4.0f * s.radius * s.radius;
        const float fourR2 = 16.0f * s.radius * s.radius;
        Vector3 t1, t2, m;
        float total = 0.0f;
        math.LSLorRSR(sr, gr, false, t1, t2);
        total += math.GetArcLength(sr, s.start, t1, false) + (t1 - t2).magnitude() +
                 math.GetArcLength(gr, t2, s.goal, false);
        math.LSLorRSR(sl, gl, true, t1, t2);
        total += math.GetArcLength(sl, s.start, t1, true) + (t1 - t2).magnitude() +
                 math.GetArcLength(gl, t2, s.goal, true);
        if ((sr - gl).sqrMagnitude() > twoR2) {
            math.RSLorLSR(sr, gl, false, t1, t2);
            total += math.GetArcLength(sr, s.start, t1, false) + (t1 - t2).magnitude() +
                     math.GetArcLength(gl, t2, s.goal, true);
        }
        if ((sl - gr).sqrMagnitude() > twoR2) {
            math.RSLorLSR(sl, gr, true, t1, t2);
            total += math.GetArcLength(sl, s.start, t1, true) + (t1 - t2).magnitude() +
                     math.GetArcLength(gr, t2, s.goal, false);
        }
        if ((sr - gr).sqrMagnitude() < fourR2) {
            math.GetRLRorLRLTangents(sr, gr, false, t1, t2, m);
            total += math.GetArcLength(sr, s.start, t1, false) + math.GetArcLength(m, t1, t2, true) +
                     math.GetArcLength(gr, t2, s.goal, false);
        }
        if ((sl - gl).sqrMagnitude() < fourR2) {
            math.GetRLRorLRLTangents(sl, gl, true, t1, t2, m);
            total += math.GetArcLength(sl, s.start, t1, true) + math.GetArcLength(m, t1, t2, false) +
                     math.GetArcLength(gl, t2, s.goal, true);
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_SixLengthsOnly)->Unit(benchmark::kMicrosecond);

// Baseline 2: sampling a straight line every 0.1 m into fresh lists, as many points as the
// generator produces over all its candidates. The ratio to BM_GetAllDubinsPaths is what to compare
// across machines.
void BM_StraightLineSampling(benchmark::State& state) {
    const TurnSetup s;
    DubinsGeneratePaths generator;
    std::size_t total = 0;
    std::size_t lists = 0;
    for (const auto& path : generator.GetAllDubinsPaths(s.start, s.startHeading, s.goal, s.goalHeading, s.radius)) {
        total += path.pathCoordinates.size();
        ++lists;
    }
    const Vector3 step(0.1f * std::sin(s.startHeading), 0.0f, 0.1f * std::cos(s.startHeading));
    for (auto _ : state) {
        for (std::size_t l = 0; l < lists; ++l) {
            std::vector<Vector3> points;
            points.reserve(total / lists);
            Vector3 p = s.start;
            for (std::size_t i = 0; i < total / lists; ++i) {
                points.push_back(p);
                p += step;
            }
            benchmark::DoNotOptimize(points.data());
        }
    }
    state.counters["points"] = static_cast<double>(total);
}
BENCHMARK(BM_StraightLineSampling)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
