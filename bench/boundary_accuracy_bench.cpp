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
// Every run has fixed seeds; the test clock only moves when the rig ticks.

#include <benchmark/benchmark.h>

#include "app/WorkScreen.h"
#include "coverage/Actuator.h"
#include "field/AreaOutline.h"
#include "hostsim/Scenario.h"
#include "hostsim/Simulator.h"
#include "support/e2e/WorkScreenHarness.h"
#include "vehicle/Vehicle.h"

#include <cmath>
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

struct Figures {
    double trueArea = 0.0, appArea = 0.0, truePerimeter = 0.0, appPerimeter = 0.0, simSeconds = 0.0;
    std::size_t points = 0;
};

// The pivot's rectangle, `west` … `east` by `south` … `north`, driven clockwise from the south-west
// corner; the left edge runs outside it.
std::optional<Figures> Drive(double speedKmh, bool noise, std::string& error) {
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
    f.trueArea = Area(truth);
    f.truePerimeter = Perimeter(truth);
    f.appArea = areas.GetComputedArea2DValue("field");
    f.appPerimeter = areas.GetComputedPerimeter("field");
    f.points = areas.GetAreaPoints("field")->size();
    return f;
}

void Run(benchmark::State& state, double speedKmh, bool noise, bool goals) {
    std::optional<Figures> f;
    std::string error;
    for (auto _ : state) {
        f = Drive(speedKmh, noise, error);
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

BENCHMARK_MAIN();
