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
// The cases on the driver's own lines (an A–B line, headland turns, passes) are described with their
// driver further down. The label names the simulator models the case ran on. Every run has fixed seeds and takes no wall
// time beyond the machine's speed: the test clock only moves when the rig ticks.

#include <benchmark/benchmark.h>

#include "coverage/Actuator.h"
#include "engine/math/Vector3.h"
#include "guidance/PathManager.h"
#include "hostsim/Scenario.h"
#include "hostsim/Simulator.h"
#include "steering/Steering.h"
#include "steering/SteeringState.h"
#include "support/e2e/WorkScreenHarness.h"
#include "turns/panels/AutoTurnPanel.h"
#include "vehicle/Vehicle.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using tarvisk::AutoTurnPanel;
using tarvisk::PathManager;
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
    bool compensatePlay = true; // the steering offsets its angles for the motor's play (dead band)
    std::uint32_t seed = 20270101;  // of the simulated sensors' random errors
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
    scenario.gnss.seed = c.seed;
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

// Sets the rig up for the case (its models, the look-ahead, the vehicle), launches it, waits up to ten
// seconds for the fix and the motor and two more for them to steady. Nothing, with `error` set, when the
// launch fails; otherwise whether the fix and the motor came, with `models` the label of the models.
std::optional<bool> LaunchReady(const Case& c, WorkScreenHarness& rig, std::string& models, std::string& error) {
    models = Apply(c, rig.scenario);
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
    if (!c.compensatePlay) steering.motorPlay = 0.0f;
    const bool ready = rig.RunUntil(
        [&] {
            return rig.screen->Status().Get().cultivationButtonState &&
                   rig.Sim().gnss == tarvisk::hostsim::SimDevice::Link::Connected &&
                   steering.GetSteeringState() != SteeringState::disconnected;
        },
        10.0);
    rig.RunFor(2.0);  // the fix and the driver's line steady
    return ready;
}

// One drive: launch, wait for the fix and the motor, engage on the line, drive on, measure.
std::optional<Figures> Drive(const Case& c, std::string& error) {
    WorkScreenHarness rig;
    Figures f;
    const std::optional<bool> ready = LaunchReady(c, rig, f.models, error);
    if (!ready) return std::nullopt;
    Steering& steering = *rig.screen->GetSteering();
    if (!*ready || rig.Failed()) {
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

// --- The driver's own lines -------------------------------------------------------------------------
//
// The same rig and models, but the line is one the driver defines: an A–B line made from two points
// (as the line panel makes it), selected, the steering engaged on the followed line, and the headland
// turns asked for and accepted on the turn panel. Every error is still the true pivot's distance from
// the exact line in doubles: line number n lies n working widths to the right of the A–B line.
//
//   AB line    the figures of the given-line cases above, on line 0
//   turns      per accepted turn, from the hand-over to the target line on (the first turn's, or the
//              worst over the turns):
//                turn_handover_cm  the error when the target line takes over
//                turn_settle_m     distance driven from the hand-over until the error stays within 10 cm
//                turn_settle5_m    the same for 5 cm
//                turn_rms_cm       RMS after turn_settle_m over the rest of the pass
//                turn_m, turn_s    length and time of the turn, from accepting to the hand-over
//   passes     spacing of the true tracks of neighbouring passes, at every metre of a stretch that
//              every pass drives settled:
//                spacing_dev_max_cm   largest |spacing − working width| over the stations and gaps
//                spacing_dev_rms_cm   RMS of (spacing − working width) there
//                spacing_mean_dev_max_cm  the same with each pass's mean track over the stretch
//                spacing_complete  1 when every pass crossed every station of the stretch
//                spacing_measured_*  the same for the pivot as the app measured it: what the steering
//                                    holds, from the only position it knows
//                spacing_receiver_*  the same for the receiver's error alone (measured less the true
//                                    pivot the sample stands for): what it adds to the spacing, which
//                                    no steering can see or take away
//   spacing_m  the line spacing the app uses (the working width less the overlap); turns and passes
//   count what was driven.

enum class TurnKind { none, uTurn, laneChange };

struct LinePlan {
    TurnKind kind = TurnKind::none;
    int turns = 0;
    double passLength = 70.0;        // m; pass 0 from engaging, the others as below
    std::array<double, 2> stretch{};  // along the A–B line, where the passes' spacing is measured
    std::optional<double> goalSettle;       // m, AB line: 5 cm band
    std::optional<double> goalRms;          // m, AB line
    std::optional<double> goalTurnSettle;   // m, turns: 10 cm band
    std::optional<double> goalSpacing;      // m, passes
};

struct Sample {
    double along = 0.0;    // along the A–B line from A
    double lateral = 0.0;  // to the right of the A–B line
    double heading = 0.0;  // degrees
    double driven = 0.0;   // since engaging
    double time = 0.0;     // simulated seconds
    // The same for the pivot as the app measured it (its real pose) and for the true pivot that
    // measurement stands for (the simulator's sampled pose): the two differ by the receiver's error.
    double measuredAlong = 0.0, measuredLateral = 0.0;
    double sampledAlong = 0.0, sampledLateral = 0.0;
};

struct Pass {
    std::int32_t order = 0;
    std::size_t from = 0, to = 0;  // samples, from the hand-over (pass 0: engaging) to the pass's end
    std::size_t accepted = 0;      // sample at which the turn onto it was accepted (pass 0: none)
};

struct LineRun {
    double spacing = 0.0;
    std::vector<Sample> samples;
    std::vector<Pass> passes;
    std::string models;
};

// One drive on the driver's lines: launch, wait for the fix and the motor, define and select the A–B
// line `c.aside` to the right of the pivot along its heading, engage on the followed line, drive pass 0,
// then each turn: request it on the turn panel (to the right for pass 0 and every northbound pass, to
// the left on the way back), accept its path, wait for the hand-over and drive the pass. A U-turn's pass
// ends at the other end of the field (along 0 or passLength), a lane change's after passLength.
std::optional<LineRun> DriveLines(const Case& c, const LinePlan& plan, std::string& error) {
    WorkScreenHarness rig;
    LineRun run;
    const std::optional<bool> ready = LaunchReady(c, rig, run.models, error);
    if (!ready) return std::nullopt;
    Steering& steering = *rig.screen->GetSteering();
    PathManager& lines = *rig.Lines();
    AutoTurnPanel* turns = rig.Turns();
    if (!*ready || rig.Failed() || !turns) {
        error = rig.Failed() ? rig.Failure() : "no fix, no motor or no turn panel";
        return std::nullopt;
    }
    run.spacing = rig.screen->GetActuator()->GetOverlayedWorkingWidth();

    // A and B as typed into the line panel.
    const TruePose p0 = Truth(rig.Sim());
    const double dx = std::sin(p0.heading), dz = std::cos(p0.heading);
    const double ax = p0.x + dz * c.aside, az = p0.z - dx * c.aside;
    const std::array<Vector3, 2> ab{
        Vector3{static_cast<float>(ax), 0.0f, static_cast<float>(az)},
        Vector3{static_cast<float>(ax + 100.0 * dx), 0.0f, static_cast<float>(az + 100.0 * dz)}};
    if (lines.CreateReferenceLine(ab, "ref_line_1") != PathManager::LineError::none) {
        error = "line refused";
        return std::nullopt;
    }
    // The guidance lines' and the turn panel's workers are waited for after every frame, so that
    // their results come in at the same frame on every run.
    auto frame = [&] {
        rig.Tick();
        lines.WaitForWorker();
        turns->WaitForWorker();
    };
    lines.SelectReferenceLine(std::string("ref_line_1"));
    for (int i = 0; i < 250 && !lines.GetClosestPath() && !rig.Failed(); ++i) frame();
    if (!lines.GetClosestPath()) {
        error = rig.Failed() ? rig.Failure() : "no followed line";
        return std::nullopt;
    }

    double driven = 0.0;
    TruePose last = Truth(rig.Sim());
    const tarvisk::Vehicle& vehicle = *rig.screen->GetVehicle();
    auto sample = [&] {
        const auto& sim = rig.Sim();
        const TruePose q = Truth(sim);
        const Vector3 m = vehicle.GetRealPivotPointPosition();
        const double sx = sim.sampledPose.x, sz = sim.sampledPose.z;
        Sample s{dx * (q.x - ax) + dz * (q.z - az), dz * (q.x - ax) - dx * (q.z - az), sim.truePose.heading,
                 driven, rig.clock.Now()};
        s.measuredAlong = dx * (m.x - ax) + dz * (m.z - az);
        s.measuredLateral = dz * (m.x - ax) - dx * (m.z - az);
        s.sampledAlong = dx * (sx - ax) + dz * (sz - az);
        s.sampledLateral = dz * (sx - ax) - dx * (sz - az);
        return s;
    };
    auto tick = [&] {
        frame();
        const TruePose q = Truth(rig.Sim());
        driven += std::hypot(q.x - last.x, q.z - last.z);
        last = q;
        run.samples.push_back(sample());
    };
    auto until = [&](const auto& condition, double seconds) {
        const double end = rig.clock.Now() + seconds;
        while (!condition() && !rig.Failed()) {
            if (rig.clock.Now() >= end) return false;
            tick();
        }
        return !rig.Failed();
    };
    auto fail = [&](const std::string& what) {
        error = rig.Failed() ? rig.Failure() : what;
        return std::nullopt;
    };

    if (steering.SteeringStart(nullptr) != SteeringState::active) return fail("not engaged");
    run.samples.push_back(sample());
    Pass pass;
    const double start0 = driven;
    if (!until([&] { return driven - start0 >= plan.passLength; }, 600.0)) return fail("pass 0 not driven");
    pass.to = run.samples.size();
    run.passes.push_back(pass);

    for (int k = 1; k <= plan.turns; ++k) {
        const bool northbound = plan.kind == TurnKind::laneChange || (k - 1) % 2 == 0;
        if (plan.kind == TurnKind::laneChange) turns->OnToggleDirection();
        if (northbound)
            turns->OnRightClick();
        else
            turns->OnLeftClick();
        if (turns->parallelOrder != k) return fail("turn " + std::to_string(k) + " targets another line");
        if (!until([&] { return turns->IsTurnReady(); }, 5.0)) return fail("no turn path");
        const auto target = turns->targetLine;
        Pass next;
        next.order = k;
        next.accepted = run.samples.size();
        turns->OnAcceptClick();
        if (!until([&] { return turns->IsTurnUnderWay(); }, 1.0)) return fail("turn not started");
        if (!until([&] { return !turns->IsTurnUnderWay(); }, 120.0)) return fail("turn not finished");
        if (steering.GetSteeringState() != SteeringState::active || steering.GetFollowedPath() != target)
            return fail("not handed over to the target line");
        next.from = run.samples.size() - 1;
        const double handover = driven;
        bool passDone = false;
        if (plan.kind == TurnKind::laneChange) {
            passDone = until([&] { return driven - handover >= plan.passLength; }, 600.0);
        } else {
            // Back to the other end, but at least 20 m on the line.
            const bool back = k % 2 == 1;
            passDone = until(
                [&] {
                    const double along = run.samples.back().along;
                    return driven - handover >= 20.0 && (back ? along <= 0.0 : along >= plan.passLength);
                },
                600.0);
        }
        if (!passDone) return fail("pass " + std::to_string(k) + " not driven");
        next.to = run.samples.size();
        run.passes.push_back(next);
    }
    return run;
}

// Signed error from line `order` of the grid, positive to its left (the given-line cases' sign).
double LineError(const Sample& s, std::int32_t order, double spacing, bool againstTheLine) {
    const double rightOfLine = s.lateral - order * spacing;
    return againstTheLine ? rightOfLine : -rightOfLine;
}

struct TurnFigures {
    double handover = 0.0;
    double settle = 0.0;
    double settle5 = 0.0;
    double rms = 0.0;
    double length = 0.0;
    double seconds = 0.0;
};

// From the hand-over to the pass's end: the distance until the error stays within `band` for good.
double SettleAfter(const LineRun& run, const Pass& pass, bool against, double band) {
    const Sample& h = run.samples[pass.from];
    double settle = 0.0;
    for (std::size_t i = pass.from; i < pass.to; ++i)
        if (std::fabs(LineError(run.samples[i], pass.order, run.spacing, against)) > band)
            settle = (i + 1 < pass.to ? run.samples[i + 1].driven : run.samples[i].driven) - h.driven;
    return settle;
}

TurnFigures TurnOnto(const LineRun& run, const Pass& pass, bool against) {
    TurnFigures t;
    const Sample& h = run.samples[pass.from];
    t.handover = std::fabs(LineError(h, pass.order, run.spacing, against));
    t.settle = SettleAfter(run, pass, against, 0.10);
    t.settle5 = SettleAfter(run, pass, against, settleBand);
    double squares = 0.0;
    std::size_t n = 0;
    for (std::size_t i = pass.from; i < pass.to; ++i) {
        if (run.samples[i].driven - h.driven < t.settle) continue;
        const double e = LineError(run.samples[i], pass.order, run.spacing, against);
        squares += e * e;
        ++n;
    }
    t.rms = n ? std::sqrt(squares / static_cast<double>(n)) : 0.0;
    t.length = h.driven - run.samples[pass.accepted].driven;
    t.seconds = h.time - run.samples[pass.accepted].time;
    return t;
}

// Which track of a pass: the true pivot's (the goal's), the pivot as the app measured it (what the
// steering works on), or the receiver's error (measured less the true pivot it stands for).
enum class Track { truth, measured, receiverError };

double Lateral(const Sample& s, Track track, double& along) {
    switch (track) {
    case Track::measured: along = s.measuredAlong; return s.measuredLateral;
    case Track::receiverError: along = s.sampledAlong; return s.measuredLateral - s.sampledLateral;
    case Track::truth: break;
    }
    along = s.along;
    return s.lateral;
}

// The pass's track across the A–B line at `along`, linearly between the samples either side (the
// first crossing after the hand-over).
std::optional<double> TrackAt(const LineRun& run, const Pass& pass, double along, Track track = Track::truth) {
    for (std::size_t i = pass.from + 1; i < pass.to; ++i) {
        double aAlong = 0.0, bAlong = 0.0;
        const double aLateral = Lateral(run.samples[i - 1], track, aAlong);
        const double bLateral = Lateral(run.samples[i], track, bAlong);
        if ((aAlong - along) * (bAlong - along) > 0.0 || aAlong == bAlong) continue;
        const double t = (along - aAlong) / (bAlong - aAlong);
        return aLateral + t * (bLateral - aLateral);
    }
    return std::nullopt;
}

struct Spacing {
    double devMax = 0.0, devRms = 0.0, meanDevMax = 0.0;
    bool complete = true;
};

// Neighbouring passes' tracks at every metre of the stretch: the largest and RMS deviation of their
// spacing from `spacing` (0 for the receiver's error, whose difference is what it adds to the spacing),
// and the largest deviation of the passes' mean tracks.
Spacing SpacingOf(const LineRun& run, const LinePlan& plan, Track track, double spacing) {
    Spacing out;
    double devSquares = 0.0;
    std::size_t n = 0;
    std::vector<double> means(run.passes.size(), 0.0);
    std::vector<std::size_t> counts(run.passes.size(), 0);
    for (double s = plan.stretch[0]; s <= plan.stretch[1] + 1e-9; s += 1.0) {
        bool hasPrevious = false;
        double previous = 0.0;
        for (std::size_t k = 0; k < run.passes.size(); ++k) {
            const std::optional<double> at = TrackAt(run, run.passes[k], s, track);
            if (!at) {
                out.complete = false;
                hasPrevious = false;
                continue;
            }
            means[k] += *at;
            ++counts[k];
            if (hasPrevious) {
                const double dev = (*at - previous) - spacing;
                out.devMax = std::max(out.devMax, std::fabs(dev));
                devSquares += dev * dev;
                ++n;
            }
            previous = *at;
            hasPrevious = true;
        }
    }
    for (std::size_t k = 1; k < run.passes.size(); ++k)
        if (counts[k] && counts[k - 1])
            out.meanDevMax = std::max(out.meanDevMax, std::fabs(means[k] / static_cast<double>(counts[k]) -
                                                                means[k - 1] / static_cast<double>(counts[k - 1]) -
                                                                spacing));
    out.devRms = n ? std::sqrt(devSquares / static_cast<double>(n)) : 0.0;
    return out;
}

void RunLines(benchmark::State& state, const Case& c, const LinePlan& plan) {
    std::optional<LineRun> run;
    std::string error;
    for (auto _ : state) {
        run = DriveLines(c, plan, error);
        if (!run) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    state.SetLabel(run->models);
    state.counters["spacing_m"] = run->spacing;
    bool met = true;
    bool hasGoal = false;

    // Line 0, from engaging: the given-line cases' figures.
    {
        const Pass& p = run->passes.front();
        std::vector<double> offsets, along;
        for (std::size_t i = p.from; i < p.to; ++i) {
            offsets.push_back(LineError(run->samples[i], 0, run->spacing, false));
            along.push_back(run->samples[i].driven);
        }
        const double drive = along.back();
        std::size_t from = 0;
        for (std::size_t i = 0; i < offsets.size(); ++i)
            if (std::fabs(offsets[i]) > settleBand) from = i + 1;
        const auto secondHalf =
            static_cast<std::size_t>(std::lower_bound(along.begin(), along.end(), 0.5 * drive) - along.begin());
        const bool settled = from < offsets.size() && along[from] <= 0.5 * drive;
        const double settle = from < offsets.size() ? (from == 0 ? 0.0 : along[from - 1]) : drive;
        const Moments after = Over(offsets, settled ? from : secondHalf);
        const Moments steady = Over(offsets, secondHalf);
        state.counters["settle_m"] = settle;
        state.counters["rms_cm"] = after.rms * 100.0;
        state.counters["bias_cm"] = after.mean * 100.0;
        state.counters["max_cm"] = after.max * 100.0;
        state.counters["settled"] = settled ? 1.0 : 0.0;
        state.counters["steady_rms_cm"] = steady.rms * 100.0;
        state.counters["steady_bias_cm"] = steady.mean * 100.0;
        if (plan.goalSettle) {
            hasGoal = true;
            state.counters["goal_settle_m"] = *plan.goalSettle;
            met = met && settled && settle <= *plan.goalSettle;
        }
        if (plan.goalRms) {
            hasGoal = true;
            state.counters["goal_rms_cm"] = *plan.goalRms * 100.0;
            met = met && after.rms <= *plan.goalRms;
        }
    }

    // The turns: the worst over them.
    if (run->passes.size() > 1) {
        TurnFigures worst;
        for (std::size_t k = 1; k < run->passes.size(); ++k) {
            const bool against = plan.kind == TurnKind::uTurn && k % 2 == 1;
            const TurnFigures t = TurnOnto(*run, run->passes[k], against);
            worst.handover = std::max(worst.handover, t.handover);
            worst.settle = std::max(worst.settle, t.settle);
            worst.settle5 = std::max(worst.settle5, t.settle5);
            worst.rms = std::max(worst.rms, t.rms);
            worst.length = std::max(worst.length, t.length);
            worst.seconds = std::max(worst.seconds, t.seconds);
        }
        state.counters["turns"] = static_cast<double>(run->passes.size() - 1);
        state.counters["turn_handover_cm"] = worst.handover * 100.0;
        state.counters["turn_settle_m"] = worst.settle;
        state.counters["turn_settle5_m"] = worst.settle5;
        state.counters["turn_rms_cm"] = worst.rms * 100.0;
        state.counters["turn_m"] = worst.length;
        state.counters["turn_s"] = worst.seconds;
        if (plan.goalTurnSettle) {
            hasGoal = true;
            state.counters["goal_turn_settle_m"] = *plan.goalTurnSettle;
            met = met && worst.settle <= *plan.goalTurnSettle;
        }
    }

    // The spacing of neighbouring passes' true tracks over the stretch (the goal), and the two parts
    // it is made of: the spacing of the tracks the app measured, which is what the steering can hold,
    // and the receiver's error at the same stations, which no steering can see.
    if (plan.stretch[1] > plan.stretch[0] && run->passes.size() > 1) {
        const Spacing truth = SpacingOf(*run, plan, Track::truth, run->spacing);
        const Spacing measured = SpacingOf(*run, plan, Track::measured, run->spacing);
        const Spacing receiver = SpacingOf(*run, plan, Track::receiverError, 0.0);
        state.counters["passes"] = static_cast<double>(run->passes.size());
        state.counters["spacing_dev_max_cm"] = truth.devMax * 100.0;
        state.counters["spacing_dev_rms_cm"] = truth.devRms * 100.0;
        state.counters["spacing_mean_dev_max_cm"] = truth.meanDevMax * 100.0;
        state.counters["spacing_measured_dev_max_cm"] = measured.devMax * 100.0;
        state.counters["spacing_measured_dev_rms_cm"] = measured.devRms * 100.0;
        state.counters["spacing_receiver_dev_max_cm"] = receiver.devMax * 100.0;
        state.counters["spacing_receiver_dev_rms_cm"] = receiver.devRms * 100.0;
        state.counters["spacing_receiver_mean_dev_max_cm"] = receiver.meanDevMax * 100.0;
        state.counters["spacing_stretch_m"] = plan.stretch[1] - plan.stretch[0];
        state.counters["spacing_complete"] = truth.complete ? 1.0 : 0.0;
        if (plan.goalSpacing) {
            hasGoal = true;
            state.counters["goal_spacing_cm"] = *plan.goalSpacing * 100.0;
            met = met && truth.complete && truth.devMax <= *plan.goalSpacing;
        }
    }
    state.counters["sim_s"] = run->samples.back().time - run->samples.front().time;
    if (hasGoal) state.counters["goal_met"] = met ? 1.0 : 0.0;
}

LinePlan AbLine() {
    LinePlan plan;
    plan.passLength = 150.0;
    plan.goalSettle = 20.0;
    plan.goalRms = 0.02;
    return plan;
}

LinePlan UTurn() {
    LinePlan plan;
    plan.kind = TurnKind::uTurn;
    plan.turns = 1;
    plan.goalTurnSettle = 10.0;
    return plan;
}

LinePlan LaneChange() {
    LinePlan plan = UTurn();
    plan.kind = TurnKind::laneChange;
    return plan;
}

LinePlan Passes() {
    LinePlan plan;
    plan.kind = TurnKind::uTurn;
    plan.turns = 4;
    plan.stretch = {15.0, 55.0};
    plan.goalTurnSettle = 10.0;
    plan.goalSpacing = 0.02;
    return plan;
}

Case OnTheDriversLine(double aside) {
    Case c;
    c.aside = aside;
    return c;
}

void RegisterLines(const std::string& name, const Case& c, const LinePlan& plan) {
    benchmark::RegisterBenchmark(name.c_str(), [c, plan](benchmark::State& state) { RunLines(state, c, plan); })
        ->Iterations(1)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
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
    RegisterLines("FieldAccuracy/AbLine10kmhRtkFixed", OnTheDriversLine(1.0), AbLine());
    RegisterLines("FieldAccuracy/UTurnRight6m10kmhRtkFixed", OnTheDriversLine(0.0), UTurn());
    RegisterLines("FieldAccuracy/LaneChangeRight6m10kmhRtkFixed", OnTheDriversLine(0.0), LaneChange());
    RegisterLines("FieldAccuracy/FivePasses6m10kmhRtkFixed", OnTheDriversLine(0.0), Passes());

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
        c = base;
        c.compensatePlay = false;
        Register(prefix + "PlayUncompensated", c);
        for (const std::int32_t factor : {2, 4, 6, 10}) {
            c = base;
            c.aheadFactor = factor;
            Register(prefix + "AheadFactor" + std::to_string(factor), c);
        }
    }
    // The passes' spacing: what each pass's track takes from the receiver's wandering error, the lags
    // and the dead band.
    {
        const std::string prefix = "FieldAccuracyLimits/FivePasses/";
        Case c = OnTheDriversLine(0.0);
        c.noise = false;
        RegisterLines(prefix + "NoNoise", c, Passes());
        c = OnTheDriversLine(0.0);
        c.latency = 0.0;
        c.headingLag = 0.0;
        RegisterLines(prefix + "NoPositionOrHeadingLag", c, Passes());
        c = OnTheDriversLine(0.0);
        c.deadBand = 0.0;
        RegisterLines(prefix + "NoDeadBand", c, Passes());
        c = OnTheDriversLine(0.0);
        c.noise = false;
        c.deadBand = 0.0;
        RegisterLines(prefix + "NoNoiseNoDeadBand", c, Passes());
        c = OnTheDriversLine(0.0);
        c.noise = false;
        c.steerLag = 0.0;
        c.deadBand = 0.0;
        c.latency = 0.0;
        c.headingLag = 0.0;
        RegisterLines(prefix + "NoNoiseNoLagsNoDeadBand", c, Passes());
        // The steering's angles as the pursuit gives them, without the offset for the motor's play.
        c = OnTheDriversLine(0.0);
        c.compensatePlay = false;
        RegisterLines(prefix + "PlayUncompensated", c, Passes());
        c.noise = false;
        RegisterLines(prefix + "NoNoisePlayUncompensated", c, Passes());
        // A motor whose play is not the 0.2° the steering allows for.
        for (const auto& [label, band] : {std::pair{"MotorPlay0.1deg", 0.1}, std::pair{"MotorPlay0.3deg", 0.3}}) {
            c = OnTheDriversLine(0.0);
            c.deadBand = band;
            RegisterLines(prefix + label, c, Passes());
        }
        // Other draws of the receiver's error.
        for (const std::uint32_t seed : {1u, 2u, 3u, 4u}) {
            c = OnTheDriversLine(0.0);
            c.seed = seed;
            RegisterLines(prefix + "Seed" + std::to_string(seed), c, Passes());
        }
    }
    Case slip = Slope(true);
    slip.slip = 0.05;
    Register("FieldAccuracyLimits/SideSlope10pcImuCalibrated/Slip5pc", slip);
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
