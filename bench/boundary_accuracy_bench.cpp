// Field boundary accuracy: the whole work screen against the simulated backend on one test clock (the
// end-to-end tests' rig), with the simulator's sensor errors and lags on. The scripted driver goes round
// a rectangle at 10 km/h with the implement's left edge on the field's edge, which encloses about 10 ha;
// the app records the boundary along that edge. The truth is the path of the implement's left edge as the
// simulator's true pose puts it (pivot, heading, and the implement's offset and half width), sampled every
// tick from the start of the recording to its stop and closed; never what the app believes. One iteration
// is one drive; the figures are counters:
//
//   area_true_m2, area_app_m2            the enclosed area of the true edge path and of the stored boundary
//   area_error_pct                       |app − true| / true
//   perimeter_true_m, perimeter_app_m    their closed lengths
//   perimeter_error_pct                  |app − true| / true
//   track_points                         outline corners stored
//   goal_area_pct, goal_perimeter_pct    the goals (0.2 % and 0.5 %); goal_met 1 when both are met
//   sim_s                                simulated seconds of the recording
//
// The coverage case then chooses the recorded boundary, turns coverage recording on from the main bar
// and works eight east–west passes through the field and out beyond its side edges (the headland turns
// outside). Where each pass crosses an edge, the end of the recorded coverage is found along five lines
// across the implement (vertical rays against the "Cultivation" surfaces, every centimetre) and compared
// with the true edge path there:
//
//   coverage_edge_mean_m, coverage_edge_worst_m   mean and largest distance of the coverage's end from
//                                                 the true boundary line
//   coverage_edge_bias_m                          their signed mean (positive: coverage beyond the line)
//   coverage_entry_worst_m, coverage_exit_worst_m the largest where a pass enters and where it leaves
//   coverage_entry_bias_m, coverage_exit_bias_m   the signed means there
//   coverage_edge_samples                         the lines measured
//   goal_coverage_edge_m                          the goal (0.15 m, worst); goal_met 1 when it is met
//
// Every run has fixed seeds; the test clock only moves when the rig ticks.

#include <benchmark/benchmark.h>

#include "app/WorkScreen.h"
#include "coverage/Actuator.h"
#include "coverage/CultivationManager.h"
#include "engine/controls/Button.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "field/AreaOutline.h"
#include "hostsim/Scenario.h"
#include "hostsim/Simulator.h"
#include "support/e2e/WorkScreenHarness.h"
#include "vehicle/Vehicle.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace {

using tarvisk::AreaOutline;
using tarvisk::hostsim::Scenario;
using tarvisk::testing::WorkScreenHarness;

constexpr double pi = std::numbers::pi;
constexpr double goalAreaPct = 0.2;
constexpr double goalPerimeterPct = 0.5;
constexpr double goalCoverageEdge = 0.15;

struct Point {
    double x = 0.0, z = 0.0;
};

double Area(const std::vector<Point>& ring) {
    double twice = 0.0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const Point& a = ring[i];
        const Point& b = ring[(i + 1) % ring.size()];
        twice += a.x * b.z - b.x * a.z;
    }
    return std::fabs(twice) / 2.0;
}

double Perimeter(const std::vector<Point>& ring) {
    double length = 0.0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const Point& a = ring[i];
        const Point& b = ring[(i + 1) % ring.size()];
        length += std::hypot(b.x - a.x, b.z - a.z);
    }
    return length;
}

// Where the closed ring crosses the line z = `z`, the crossing nearest x = `nearX`; none if it does not.
std::optional<double> CrossingX(const std::vector<Point>& ring, double z, double nearX) {
    std::optional<double> best;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const Point& a = ring[i];
        const Point& b = ring[(i + 1) % ring.size()];
        if ((a.z - z) * (b.z - z) > 0.0 || a.z == b.z) continue;
        const double x = a.x + (b.x - a.x) * (z - a.z) / (b.z - a.z);
        if (!best || std::fabs(x - nearX) < std::fabs(*best - nearX)) best = x;
    }
    return best;
}

// One end of the coverage at a boundary crossing: signed distance beyond the true line.
struct EdgeSample {
    bool entry = false;
    double beyond = 0.0;
};

struct Figures {
    double trueArea = 0.0, appArea = 0.0, truePerimeter = 0.0, appPerimeter = 0.0, simSeconds = 0.0;
    std::size_t points = 0;
    std::vector<EdgeSample> edges;
};

// East–west passes after the lap, at these pivot northings; the first starts inside the field from the
// west side, the rest turn outside it.
constexpr double passNorthings[] = {60.0, 100.0, 140.0, 180.0, 220.0, 260.0, 300.0, 340.0};
constexpr double headland = 30.0;

// The pivot's rectangle, `west` … `east` by `south` … `north`, driven clockwise from the south-west
// corner; the left edge runs outside it. With `passes`, the boundary is chosen after the lap and the
// passes above are worked with coverage recording on.
std::optional<Figures> Drive(double speedKmh, bool noise, bool passes, std::string& error) {
    WorkScreenHarness rig;
    Scenario scenario = Scenario::Default();
    scenario.speed = speedKmh / 3.6;
    scenario.gnss.sequence = {{"rtk-fixed", -1.0, "excellent"}};
    scenario.gnss.dropouts.clear();
    scenario.gnss.seed = 20270115;
    if (!noise) scenario = scenario.WithoutNoise();
    scenario.terrain = Scenario::Terrain{};
    const double west = 0.0, east = 244.0, south = 0.0, north = 394.0;
    scenario.route.waypoints = {{west, south}, {west, north}, {east, north}, {east, south}};
    scenario.route.loop = true;
    if (passes) {
        scenario.route.waypoints.push_back({west, south});
        bool eastward = true;
        for (const double z : passNorthings) {
            if (z == passNorthings[0]) scenario.route.waypoints.push_back({west, z});
            else scenario.route.waypoints.push_back({eastward ? west - headland : east + headland, z});
            scenario.route.waypoints.push_back({eastward ? east + headland : west - headland, z});
            eastward = !eastward;
        }
        scenario.route.loop = false;
    }
    rig.scenario = scenario;
    rig.settings.SetAntennaHeight(static_cast<float>(scenario.antenna.height));
    rig.settings.SetAntennaOffset(static_cast<float>(scenario.antenna.offset));
    rig.settings.SetImuRollOffset(static_cast<float>(scenario.imu.rollOffset));
    if (!rig.Launch()) {
        error = rig.Failure();
        return std::nullopt;
    }
    auto pivot = [&] { return rig.screen->GetVehicle()->GetRealPivotPointPosition(); };
    if (!rig.RunUntil([&] { return rig.screen->Status().Get().cultivationButtonState && pivot().z > 20.0f; }, 30.0)) {
        error = rig.Failed() ? rig.Failure() : "no position";
        return std::nullopt;
    }
    AreaOutline& areas = *rig.screen->GetAreaOutline();
    const tarvisk::Actuator& implement = *rig.screen->GetActuator();
    const double half = implement.workingWidth / 2.0;
    const double shift = implement.workingSideShift;
    const double back = implement.actuatorOffset;
    std::vector<Point> truth;
    auto sample = [&] {
        const auto p = rig.Sim().truePose;
        const double h = p.heading * pi / 180.0;
        const double fx = std::sin(h), fz = std::cos(h);  // forward
        const double rx = std::cos(h), rz = -std::sin(h);  // right
        const double side = shift - half;
        truth.push_back({p.x - fx * back + rx * side, p.z - fz * back + rz * side});
    };
    areas.SetComputationSide(AreaOutline::SideType::leftSide);
    areas.StartComputation();
    const double start = rig.clock.Now();
    sample();
    // Round once: past the far corner, then back on the first side where the recording began.
    bool far = false;
    while (!rig.Failed() && rig.clock.Now() - start < 900.0) {
        rig.Tick();
        areas.WaitForWorker();
        sample();
        const auto p = pivot();
        if (p.x > east - 20.0) far = true;
        if (far && p.x < west + 10.0 && p.z > 20.0) break;
    }
    if (rig.Failed() || !far) {
        error = rig.Failed() ? rig.Failure() : "the lap did not close";
        return std::nullopt;
    }
    areas.PauseComputation();
    if (!areas.StopComputation("field")) {
        error = "the boundary was not kept";
        return std::nullopt;
    }
    Figures f;
    f.simSeconds = rig.clock.Now() - start;
    if (passes) {
        if (!areas.SetAreaAsFieldBoundary("field")) {
            error = "the boundary gave no surface";
            return std::nullopt;
        }
        // Coverage on once the first pass heads east, clear of the west edge the lap drove along.
        if (!rig.RunUntil([&] { return pivot().x > west + 10.0f && pivot().z > passNorthings[0] - 5.0; }, 120.0)) {
            error = rig.Failed() ? rig.Failure() : "the first pass was not reached";
            return std::nullopt;
        }
        if (!rig.eng.controls().Get<tarvisk::engine::Button>("Canvas/MainBar/StartButton").Press()) {
            error = "coverage recording did not start";
            return std::nullopt;
        }
        const double lastZ = passNorthings[std::size(passNorthings) - 1];
        const bool lastEastward = std::size(passNorthings) % 2 == 1;
        if (!rig.RunUntil([&] { return pivot().z > lastZ - 5.0 && (lastEastward ? pivot().x > east + 20.0
                                                                                : pivot().x < west - 20.0); },
                          1800.0)) {
            error = rig.Failed() ? rig.Failure() : "the passes were not driven";
            return std::nullopt;
        }
        rig.RunFor(0.5);
        auto covered = [&](double x, double z) {
            const auto hits = rig.eng.physics().RaycastAll(
                tarvisk::engine::Ray({static_cast<float>(x), 10.0f, static_cast<float>(z)}, {0.0f, -1.0f, 0.0f}));
            return std::any_of(hits.begin(), hits.end(),
                               [](const auto& hit) { return hit.collider && hit.collider->tag() == "Cultivation"; });
        };
        // The true edge lines: the left edge ran 3 m (half the width, less the shift) outside the pivot.
        const double out = half - shift;
        bool eastward = true;
        for (const double z : passNorthings) {
            for (const bool eastEdge : {true, false}) {
                if (z == passNorthings[0] && !eastEdge) continue;  // the first pass starts inside
                const double nominal = eastEdge ? east + out : west - out;
                const double outward = eastEdge ? 1.0 : -1.0;
                for (const double across : {-2.0, -1.0, 0.0, 1.0, 2.0}) {
                    const double line = z + across;
                    const std::optional<double> edgeX = CrossingX(truth, line, nominal);
                    if (!edgeX) continue;
                    // The outermost covered centimetre within 3 m of the line.
                    std::optional<double> end;
                    for (int i = -300; i <= 300; ++i) {
                        const double x = *edgeX + outward * i * 0.01;
                        if (covered(x, line)) end = x;
                    }
                    if (!end) continue;
                    f.edges.push_back({eastEdge != eastward, (*end - *edgeX) * outward});
                }
            }
            eastward = !eastward;
        }
        if (f.edges.empty()) {
            error = "no coverage at the boundary";
            return std::nullopt;
        }
    }
    f.trueArea = Area(truth);
    f.truePerimeter = Perimeter(truth);
    f.appArea = areas.GetComputedArea2DValue("field");
    f.appPerimeter = areas.GetComputedPerimeter("field");
    f.points = areas.GetAreaPoints("field")->size();
    return f;
}

void Run(benchmark::State& state, double speedKmh, bool noise, bool goals, bool passes = false) {
    std::optional<Figures> f;
    std::string error;
    for (auto _ : state) {
        f = Drive(speedKmh, noise, passes, error);
        if (!f) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    const double areaPct = std::fabs(f->appArea - f->trueArea) / f->trueArea * 100.0;
    const double perimeterPct = std::fabs(f->appPerimeter - f->truePerimeter) / f->truePerimeter * 100.0;
    state.counters["area_true_m2"] = f->trueArea;
    state.counters["area_app_m2"] = f->appArea;
    state.counters["area_error_pct"] = areaPct;
    state.counters["perimeter_true_m"] = f->truePerimeter;
    state.counters["perimeter_app_m"] = f->appPerimeter;
    state.counters["perimeter_error_pct"] = perimeterPct;
    state.counters["track_points"] = static_cast<double>(f->points);
    state.counters["sim_s"] = f->simSeconds;
    if (passes) {
        double sum = 0.0, signedSum = 0.0, worst = 0.0, entryWorst = 0.0, exitWorst = 0.0;
        double entrySum = 0.0, exitSum = 0.0;
        int entries = 0;
        for (const EdgeSample& e : f->edges) {
            sum += std::fabs(e.beyond);
            signedSum += e.beyond;
            worst = std::max(worst, std::fabs(e.beyond));
            double& side = e.entry ? entryWorst : exitWorst;
            side = std::max(side, std::fabs(e.beyond));
            (e.entry ? entrySum : exitSum) += e.beyond;
            entries += e.entry ? 1 : 0;
        }
        const double n = static_cast<double>(f->edges.size());
        if (entries > 0) state.counters["coverage_entry_bias_m"] = entrySum / entries;
        if (entries < static_cast<int>(f->edges.size()))
            state.counters["coverage_exit_bias_m"] = exitSum / (n - entries);
        state.counters["coverage_edge_mean_m"] = sum / n;
        state.counters["coverage_edge_worst_m"] = worst;
        state.counters["coverage_edge_bias_m"] = signedSum / n;
        state.counters["coverage_entry_worst_m"] = entryWorst;
        state.counters["coverage_exit_worst_m"] = exitWorst;
        state.counters["coverage_edge_samples"] = n;
        if (goals) {
            state.counters["goal_coverage_edge_m"] = goalCoverageEdge;
            state.counters["goal_met"] = worst <= goalCoverageEdge ? 1.0 : 0.0;
        }
        return;
    }
    if (goals) {
        state.counters["goal_area_pct"] = goalAreaPct;
        state.counters["goal_perimeter_pct"] = goalPerimeterPct;
        state.counters["goal_met"] = areaPct <= goalAreaPct && perimeterPct <= goalPerimeterPct ? 1.0 : 0.0;
    }
}

}  // namespace

// The goal case: sensor errors and lags on. Without noise: what the lags and the outline alone give.
BENCHMARK_CAPTURE(Run, BoundaryAccuracy/Rectangle10ha/10kmh, 10.0, true, true)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Run, BoundaryAccuracyLimits/Rectangle10ha/10kmh/NoNoise, 10.0, false, false)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
// The worked area against the chosen boundary; without noise: what the record's steps and the lags give.
BENCHMARK_CAPTURE(Run, CoverageAtBoundary/Rectangle10ha/10kmh, 10.0, true, true, true)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Run, CoverageAtBoundaryLimits/Rectangle10ha/10kmh/NoNoise, 10.0, false, false, true)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
