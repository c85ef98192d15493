#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "engine/log/Log.h"
#include "engine/scene/Node.h"
#include "engine/time/ManualClock.h"
#include "guidance/PathObject.h"
#include "guidance/Utils.h"
#include "settings/WorkConfiguration.h"
#include "steering/IWheelMotor.h"
#include "steering/Steering.h"
#include "vehicle/Vehicle.h"

namespace {

using tarvisk::Steering;
using tarvisk::Utils;
using tarvisk::engine::Vector3;

// A line recorded by driving: 10 000 points half a metre apart (5 km) with two gentle S-bends of 50 m
// to either side, grown 10 km at both ends as guidance lines are.
std::vector<Vector3> FollowedLine() {
    std::vector<Vector3> line;
    for (int i = 0; i < 10000; ++i) {
        const float along = 0.5f * static_cast<float>(i);
        const float across = 50.0f * std::sin(6.2831853f * 2.0f * along / 5000.0f);
        line.push_back({across, 0.0f, along});
    }
    return Utils::PathExtrapolation(line, 10000.0f);
}

// Poses along the line, 1 m to its right and heading along it, at 997 places spread over its length.
struct Sample {
    Vector3 position; // stream order: east, north, height
    float heading;
};
std::vector<Sample> SamplesAlong(const std::vector<Vector3>& line) {
    std::vector<Sample> samples;
    for (std::size_t i = 1; i + 2 < line.size(); i += 10) {
        const Vector3 a = line[i], b = line[i + 1];
        const Vector3 dir = (b - a).normalized();
        const Vector3 right{dir.z, 0.0f, -dir.x};
        const Vector3 p = a + right;
        samples.push_back({{p.x, p.z, 0.0f}, std::atan2(dir.x, dir.z) * 57.29578f});
        if (samples.size() == 997) break;
    }
    return samples;
}

class NullMotor final : public tarvisk::IWheelMotor {
public:
    void SendWheelAngle(float angle, std::int32_t) override { benchmark::DoNotOptimize(angle); }
    void SendWheelMotorStatus(std::uint32_t) override {}
};

// An engaged controller on the line, the vehicle and a motor that drops what it is sent.
struct Rig {
    tarvisk::engine::ManualClock clock;
    tarvisk::engine::Engine engine{clock, 0};
    tarvisk::Vehicle* vehicle = nullptr;
    NullMotor motor;
    Steering* steering = nullptr;
    Steering::Path line;
    std::vector<Sample> samples;

    explicit Rig(benchmark::State& state) {
        tarvisk::engine::Log::SetConsoleEnabled(false);
        tarvisk::PathObject::RegisterTemplate(engine.templates());
        vehicle = &engine.scene().CreateNode("Vehicle").AddComponent<tarvisk::Vehicle>(tarvisk::WorkConfiguration{}, 0);
        steering = &engine.scene().CreateNode("Steering").AddComponent<Steering>();
        steering->backend = &motor;
        steering->vehicle = vehicle;
        engine.RunFrame();
        line = std::make_shared<const std::vector<Vector3>>(FollowedLine());
        samples = SamplesAlong(*line);
        steering->SetHardwareAvailable(true);
        if (steering->SteeringStart(line) != tarvisk::SteeringState::active) state.SkipWithError("not engaged");
        state.counters["points"] = static_cast<double>(line->size());
    }
};

// The steering step of one "DataStream": the controller engaged on the line, the vehicle's real pose
// set from the sample just before (the pose update is part of the measured work, as it is on the
// worker thread).
void BM_SteeringSteer(benchmark::State& state) {
    Rig rig(state);
    std::size_t i = 0;
    for (auto _ : state) {
        const Sample& s = rig.samples[i];
        i = i + 1 == rig.samples.size() ? 0 : i + 1;
        rig.vehicle->SetRealPositionAndHeading(s.position, s.heading, 0.1f);
        rig.steering->Steer();
    }
}
BENCHMARK(BM_SteeringSteer);

// The pursuit as the steering runs it: Steer alone (the pose read, the pursuit over the engagement's
// segment blocks, the angle sent), timed call by call without the pose update before it. A latency,
// with two clock reads (some 30 ns) in it, where the loop above lets one call overlap the next.
void BM_SteerWithoutPoseUpdate(benchmark::State& state) {
    Rig rig(state);
    std::size_t i = 0;
    for (auto _ : state) {
        const Sample& s = rig.samples[i];
        i = i + 1 == rig.samples.size() ? 0 : i + 1;
        rig.vehicle->SetRealPositionAndHeading(s.position, s.heading, 0.1f);
        auto t0 = std::chrono::steady_clock::now();
        rig.steering->Steer();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
}
BENCHMARK(BM_SteerWithoutPoseUpdate)->UseManualTime();

// The public PurePursuit overload, which has no segment blocks: it scans every segment of the line,
// where the steering (above) passes over far blocks of 64 segments whole.
void BM_PurePursuitScanningEverySegment(benchmark::State& state) {
    const std::vector<Vector3> line = FollowedLine();
    const std::vector<Sample> samples = SamplesAlong(line);
    std::vector<Steering::Pose> poses;
    for (const Sample& s : samples) {
        const Vector3 pivot{s.position.x, 0.0f, s.position.y};
        const float h = s.heading * 0.017453292f;
        poses.push_back({pivot, pivot + Vector3{2.5f * std::sin(h), 0.0f, 2.5f * std::cos(h)}, pivot, s.heading});
    }
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Steering::PurePursuit(line, poses[i], 10));
        i = i + 1 == poses.size() ? 0 : i + 1;
    }
    state.counters["points"] = static_cast<double>(line.size());
}
BENCHMARK(BM_PurePursuitScanningEverySegment);

// Plain baseline: the nearest point of the path by one brute scan of its points.
void BM_BaselineNearestPointScan(benchmark::State& state) {
    const std::vector<Vector3> line = FollowedLine();
    const std::vector<Sample> samples = SamplesAlong(line);
    std::size_t i = 0;
    for (auto _ : state) {
        const Vector3 q{samples[i].position.x, 0.0f, samples[i].position.y};
        i = i + 1 == samples.size() ? 0 : i + 1;
        float best = std::numeric_limits<float>::infinity();
        std::size_t nearest = 0;
        for (std::size_t k = 0; k < line.size(); ++k) {
            const float d = (line[k] - q).sqrMagnitude();
            if (d < best) {
                best = d;
                nearest = k;
            }
        }
        benchmark::DoNotOptimize(nearest);
    }
}
BENCHMARK(BM_BaselineNearestPointScan);

}  // namespace

BENCHMARK_MAIN();
