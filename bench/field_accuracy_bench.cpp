// Field accuracy of the auto-steer: the whole work screen against the simulated backend on one test
// clock (the end-to-end tests' rig), engaged on a given line, with the simulator's sensor errors and
// lags switched on: the receiver's wandering error and jitter for its fix state, the positions'
// latency, the heading's lag, the IMU's noise and mounting error, the antenna's lever arm over the
// ground's slope, and the wheels' lag and dead band. The error is the distance of the simulator's true
// pivot (rear axle) from the line, never what the app believes. One iteration is one drive; the
// figures are counters:
//
//   settle_m     distance driven from engaging until the error stays within 5 cm for good
//   rms_cm       cross-track RMS after that point (not settled by half the drive: over its second half)
//   bias_cm      mean signed error there (positive: left of the line)
//   max_cm       largest error there
//   settled      1 when the error came within 5 cm for good within the first half of the drive
//   steady_*     RMS and mean over the second half of the drive, without the approach's tail
//   goal_*       the figure's goal where it has one; goal_met 1 when every goal of the case is met
//   calibration_removes_cm  with the IMU uncalibrated: its steady bias less that of the same drive
//                           with the IMU calibrated
//
// The label names the simulator models the case ran on. Every run has fixed seeds and takes no wall
// time beyond the machine's speed: the test clock only moves when the rig ticks.

#include <benchmark/benchmark.h>

#include "engine/math/Vector3.h"
#include "hostsim/Scenario.h"
#include "hostsim/Simulator.h"
#include "steering/Steering.h"
#include "steering/SteeringState.h"
#include "support/e2e/WorkScreenHarness.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using tarvisk::Steering;
using tarvisk::SteeringState;
using tarvisk::engine::Vector3;
using tarvisk::hostsim::Scenario;
using tarvisk::testing::WorkScreenHarness;

constexpr double pi = std::numbers::pi;
constexpr double settleBand = 0.05;

struct Case {
    double speedKmh = 10.0;
    double steerLag = 0.2;  // s, the wheels' first-order lag behind the demanded angle
    std::string fix = "rtk-fixed";
    bool noise = true;         // the receiver's and the IMU's random errors
    double latency = -1.0;     // s, of the positions; negative: the scenario's own
    double headingLag = -1.0;  // s, of the reported heading; negative: the scenario's own
    double deadBand = -1.0;    // degrees at the wheels; negative: the scenario's own
    double slip = 0.0;         // sideways drift downhill on a slope (the vehicle model's slip factor)
    double curveRadius = 0.0;  // m, turning left; 0: a straight line
    double aside = 1.0;        // m, the line this far to the vehicle's right when engaging
    double sideSlope = 0.0;    // rise over run across the line (falling to its right), 0.10 for 10 %
    bool imuCalibrated = true; // the app knows the IMU's mounting error
    double drive = 150.0;      // m driven after engaging
    std::optional<std::int32_t> aheadFactor;  // none: the default configuration's
    std::optional<double> goalSettle;         // m
    std::optional<double> goalRms;            // m
};

std::string Fixed(double value, int decimals) {
    std::ostringstream text;
    text.setf(std::ios::fixed);
    text.precision(decimals);
    text << value;
    return text.str();
}

// The simulator's scenario for a case: its default sensors, vehicle and lags, with what the case
// changes. Returns what the label says about the models the case runs on.
std::string Apply(const Case& c, Scenario& scenario) {
    scenario = Scenario::Default();
    scenario.speed = c.speedKmh / 3.6;
    scenario.vehicle.steerTimeConstant = c.steerLag;
    if (c.deadBand >= 0.0) scenario.vehicle.deadBand = c.deadBand;
    scenario.vehicle.slopeSlip = c.slip;
    if (c.latency >= 0.0) scenario.latency = c.latency;
    if (c.headingLag >= 0.0) scenario.gnss.headingLag = c.headingLag;
    scenario.gnss.sequence = {{c.fix, -1.0, "excellent"}};
    scenario.gnss.dropouts.clear();
    scenario.gnss.seed = 20270101;
    if (!c.noise) scenario = scenario.WithoutNoise();
    // Level ground, or one slope across the line: the vehicle heads north, the ground falls to the east.
    scenario.terrain = Scenario::Terrain{};
    scenario.terrain.slope = std::atan(c.sideSlope) * 180.0 / pi;
    scenario.terrain.downhill = 90.0;
    // The scripted driver holds the vehicle on a line north until the app steers.
    scenario.route.waypoints = {{0.0, 0.0}, {0.0, 10000.0}};
    scenario.route.loop = false;

    const Scenario::GnssError& e = c.fix == "rtk-float" ? scenario.gnss.errors.rtkFloat
                                   : c.fix == "fix"     ? scenario.gnss.errors.fix
                                                        : scenario.gnss.errors.rtkFixed;
    return c.fix + " " + Fixed(e.horizontal * 100.0, 1) + " cm/" + Fixed(e.correlationTime, 0) + " s + " +
           Fixed(e.jitter * 1000.0, 0) + " mm, latency " + Fixed(scenario.latency, 2) + " s, heading lag " +
           Fixed(scenario.gnss.headingLag, 2) + " s, wheel lag " + Fixed(scenario.vehicle.steerTimeConstant, 2) +
           " s, dead band " + Fixed(scenario.vehicle.deadBand, 2) + " deg, slope " +
           Fixed(scenario.terrain.slope, 2) + " deg, IMU " + (c.imuCalibrated ? "calibrated" : "uncalibrated") +
           " (" + Fixed(scenario.imu.rollOffset, 2) + " deg)";
}

// Truth in the app's work frame, as the simulator gives it.
struct TruePose {
    double x = 0.0;        // east
    double z = 0.0;        // north
    double heading = 0.0;  // radians clockwise from north
};

TruePose Truth(const tarvisk::hostsim::Simulator::Snapshot& s) {
    return {s.truePose.x, s.truePose.z, s.truePose.heading * pi / 180.0};
}

// The line to follow and the signed distance from it (positive to its left), exactly, in doubles.
struct Line {
    bool circle = false;
    double ax = 0.0, az = 0.0;  // straight: a point on it; circle: the centre
    double dx = 0.0, dz = 0.0;  // straight: unit direction
    double radius = 0.0;
    Steering::Path path;

    double Error(double x, double z) const {
        if (circle) return radius - std::hypot(x - ax, z - az);  // counter-clockwise: the centre is left
        return dx * (z - az) - dz * (x - ax);
    }
};

Line MakeLine(const Case& c, const TruePose& p) {
    const double fx = std::sin(p.heading), fz = std::cos(p.heading);  // forward
    const double rx = fz, rz = -fx;                                    // right
    Line line;
    std::vector<Vector3> points;
    if (c.curveRadius <= 0.0) {
        line.ax = p.x + rx * c.aside;
        line.az = p.z + rz * c.aside;
        line.dx = fx;
        line.dz = fz;
        for (const double s : {-50.0, c.drive + 500.0})
            points.push_back({static_cast<float>(line.ax + fx * s), 0.0f, static_cast<float>(line.az + fz * s)});
    } else {
        // Tangent to the heading, the vehicle `aside` outside it, turning left.
        line.circle = true;
        line.radius = c.curveRadius;
        line.ax = p.x - rx * (c.curveRadius + c.aside);
        line.az = p.z - rz * (c.curveRadius + c.aside);
        const double start = std::atan2(p.x - line.ax, p.z - line.az);  // clockwise from north
        const double laps = (c.drive + 50.0) / (2.0 * pi * c.curveRadius);
        const double step = 0.25 / c.curveRadius;  // 25 cm chords: 0.3 mm sagitta at 30 m
        for (double a = 0.1; a >= -2.0 * pi * laps; a -= step)
            points.push_back({static_cast<float>(line.ax + c.curveRadius * std::sin(start + a)), 0.0f,
                              static_cast<float>(line.az + c.curveRadius * std::cos(start + a))});
    }
    line.path = std::make_shared<const std::vector<Vector3>>(std::move(points));
    return line;
}

struct Figures {
    double settle = 0.0;
    double rms = 0.0;
    double bias = 0.0;
    double max = 0.0;
    bool settled = false;
    double steadyRms = 0.0;
    double steadyBias = 0.0;
    double simSeconds = 0.0;
    std::string models;
};

struct Moments {
    double rms = 0.0;
    double mean = 0.0;
    double max = 0.0;
};

Moments Over(const std::vector<double>& error, std::size_t from) {
    Moments m;
    double sum = 0.0, squares = 0.0;
    for (std::size_t i = from; i < error.size(); ++i) {
        sum += error[i];
        squares += error[i] * error[i];
        m.max = std::max(m.max, std::fabs(error[i]));
    }
    const double n = static_cast<double>(error.size() - from);
    if (n > 0.0) {
        m.mean = sum / n;
        m.rms = std::sqrt(squares / n);
    }
    return m;
}

// One drive: launch, wait for the fix and the motor, engage on the line, drive on, measure.
std::optional<Figures> Drive(const Case& c, std::string& error) {
    WorkScreenHarness rig;
    Figures f;
    f.models = Apply(c, rig.scenario);
    if (c.aheadFactor) rig.settings.SetSteerAheadFactor(*c.aheadFactor);
    // The app's vehicle is the simulator's: the default configuration's dimensions are the scenario's
    // antenna, and the calibration has found the IMU's mounting error, or has not been run.
    rig.settings.SetAntennaHeight(static_cast<float>(rig.scenario.antenna.height));
    rig.settings.SetAntennaOffset(static_cast<float>(rig.scenario.antenna.offset));
    rig.settings.SetImuRollOffset(c.imuCalibrated ? static_cast<float>(rig.scenario.imu.rollOffset) : 0.0f);
    if (!rig.Launch()) {
        error = rig.Failure();
        return std::nullopt;
    }
    Steering& steering = *rig.screen->GetSteering();
    const bool ready = rig.RunUntil(
        [&] {
            return rig.screen->Status().Get().cultivationButtonState &&
                   rig.Sim().gnss == tarvisk::hostsim::SimDevice::Link::Connected &&
                   steering.GetSteeringState() != SteeringState::disconnected;
        },
        10.0);
    rig.RunFor(2.0);  // the fix and the driver's line steady
    if (!ready || rig.Failed()) {
        error = rig.Failed() ? rig.Failure() : "no fix or no motor";
        return std::nullopt;
    }

    TruePose p = Truth(rig.Sim());
    const Line line = MakeLine(c, p);
    if (steering.SteeringStart(line.path) != SteeringState::active) {
        error = "not engaged";
        return std::nullopt;
    }

    // Error and distance driven at every tick from engaging on.
    std::vector<double> offsets, along;
    double driven = 0.0;
    const double start = rig.clock.Now();
    while (driven < c.drive && !rig.Failed()) {
        rig.Tick();
        const TruePose q = Truth(rig.Sim());
        driven += std::hypot(q.x - p.x, q.z - p.z);
        p = q;
        offsets.push_back(line.Error(q.x, q.z));
        along.push_back(driven);
    }
    if (rig.Failed()) {
        error = rig.Failure();
        return std::nullopt;
    }

    f.simSeconds = rig.clock.Now() - start;
    std::size_t from = 0;
    for (std::size_t i = 0; i < offsets.size(); ++i)
        if (std::fabs(offsets[i]) > settleBand) from = i + 1;
    const auto secondHalf =
        static_cast<std::size_t>(std::lower_bound(along.begin(), along.end(), 0.5 * c.drive) - along.begin());
    // Settled with at least half the drive left to measure; otherwise the figures are those of the
    // second half.
    f.settled = from < offsets.size() && along[from] <= 0.5 * c.drive;
    f.settle = from < offsets.size() ? (from == 0 ? 0.0 : along[from - 1]) : driven;
    const Moments after = Over(offsets, f.settled ? from : secondHalf);
    f.rms = after.rms;
    f.bias = after.mean;
    f.max = after.max;
    // The second half alone: without the tail of the approach.
    const Moments steady = Over(offsets, secondHalf);
    f.steadyRms = steady.rms;
    f.steadyBias = steady.mean;
    return f;
}

void Run(benchmark::State& state, const Case& c) {
    std::optional<Figures> f;
    std::string error;
    for (auto _ : state) {
        f = Drive(c, error);
        if (!f) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    state.SetLabel(f->models);
    if (!c.imuCalibrated) {
        // The same drive, seeds and all, with the IMU calibrated: the difference of the steady biases is
        // what the calibration takes away.
        Case calibrated = c;
        calibrated.imuCalibrated = true;
        const std::optional<Figures> reference = Drive(calibrated, error);
        if (!reference) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.counters["calibration_removes_cm"] = (f->steadyBias - reference->steadyBias) * 100.0;
    }
    state.counters["settle_m"] = f->settle;
    state.counters["rms_cm"] = f->rms * 100.0;
    state.counters["bias_cm"] = f->bias * 100.0;
    state.counters["max_cm"] = f->max * 100.0;
    state.counters["settled"] = f->settled ? 1.0 : 0.0;
    state.counters["steady_rms_cm"] = f->steadyRms * 100.0;
    state.counters["steady_bias_cm"] = f->steadyBias * 100.0;
    state.counters["sim_s"] = f->simSeconds;
    bool met = true;
    if (c.goalSettle) {
        state.counters["goal_settle_m"] = *c.goalSettle;
        met = met && f->settled && f->settle <= *c.goalSettle;
    }
    if (c.goalRms) {
        state.counters["goal_rms_cm"] = *c.goalRms * 100.0;
        met = met && f->rms <= *c.goalRms;
    }
    if (c.goalSettle || c.goalRms) state.counters["goal_met"] = met ? 1.0 : 0.0;
}

Case Straight() {
    Case c;
    c.goalSettle = 20.0;
    c.goalRms = 0.02;
    return c;
}

Case Slope(bool imuCalibrated) {
    Case c;
    c.sideSlope = 0.10;
    c.imuCalibrated = imuCalibrated;
    if (imuCalibrated) c.goalRms = 0.03;
    return c;
}

Case Curve() {
    Case c;
    c.speedKmh = 8.0;
    c.curveRadius = 30.0;
    c.drive = 180.0;
    c.goalRms = 0.05;
    return c;
}

Case Float() {
    Case c;
    c.fix = "rtk-float";
    return c;
}

void Register(const std::string& name, const Case& c) {
    benchmark::RegisterBenchmark(name.c_str(), [c](benchmark::State& state) { Run(state, c); })
        ->Iterations(1)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
}

// The cases with goals; then what tells their limits apart: the noise and each lag taken away in
// turn, and other look-ahead distances.
const bool registered = [] {
    Register("FieldAccuracy/Straight10kmhRtkFixed", Straight());
    Register("FieldAccuracy/SideSlope10pcImuCalibrated", Slope(true));
    Register("FieldAccuracy/SideSlope10pcImuUncalibrated", Slope(false));
    Register("FieldAccuracy/Curve30m8kmhRtkFixed", Curve());
    Register("FieldAccuracy/Straight10kmhRtkFloat", Float());

    for (const auto& [name, base] : {std::pair{"Straight", Straight()}, std::pair{"Curve", Curve()}}) {
        const std::string prefix = std::string("FieldAccuracyLimits/") + name + "/";
        Case c = base;
        c.noise = false;
        Register(prefix + "NoNoise", c);
        c = base;
        c.steerLag = 0.0;
        Register(prefix + "NoWheelLag", c);
        c = base;
        c.deadBand = 0.0;
        Register(prefix + "NoDeadBand", c);
        c = base;
        c.latency = 0.0;
        Register(prefix + "NoPositionLatency", c);
        c = base;
        c.headingLag = 0.0;
        Register(prefix + "NoHeadingLag", c);
        c.latency = 0.0;
        Register(prefix + "NoPositionOrHeadingLag", c);
        c = base;
        c.noise = false;
        c.steerLag = 0.0;
        c.deadBand = 0.0;
        c.latency = 0.0;
        c.headingLag = 0.0;
        Register(prefix + "NoNoiseNoLagsNoDeadBand", c);
        for (const std::int32_t factor : {2, 4, 6, 10}) {
            c = base;
            c.aheadFactor = factor;
            Register(prefix + "AheadFactor" + std::to_string(factor), c);
        }
    }
    Case slip = Slope(true);
    slip.slip = 0.05;
    Register("FieldAccuracyLimits/SideSlope10pcImuCalibrated/Slip5pc", slip);
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
