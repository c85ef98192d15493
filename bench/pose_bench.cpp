// The pose work of one "DataStream" sample on the link's worker thread: decoding the line and the
// Compensator (real pose, model target, velocity sample, implement height, look-ahead average).
// The main loop's share (physics steps draining the model targets, pruning the velocity history) runs
// between the timed samples, as it does between two samples in the app, and is not timed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "backend/BackendProtocol.h"
#include "coverage/Actuator.h"
#include "engine/Engine.h"
#include "engine/io/DataDirectory.h"
#include "engine/log/Log.h"
#include "engine/time/ManualClock.h"
#include "settings/Settings.h"
#include "vehicle/Compensator.h"
#include "vehicle/Vehicle.h"

namespace {

using namespace tarvisk;
using Clock = std::chrono::steady_clock;

constexpr double kSampleInterval = 0.1;

// One sample of a vehicle driving north-east at about 3 m/s, as the backend writes it.
std::string Line(int i) {
    const float s = 0.3f * static_cast<float>(i % 10000);
    return R"({"ev":"DataStream","x":)" + std::to_string(100.0f + s) + R"(,"y":)" + std::to_string(200.0f + s) +
           R"(,"z":101.75,"pitch":0.5,"roll":-1.25,"yaw":45.0,"gnss":"rtk-fixed","imu":"connected",)"
           R"("steer":"connected","veltSwitch":"disconnected","dop":"excellent","reverse":false,)"
           R"("distanceLag":0.75,"deltaTime":0.1})";
}

struct Rig {
    engine::ManualClock clock;
    engine::Engine engine{clock, 1};
    Settings settings{engine::DataDirectory("/nonexistent/tarvisk-pose-bench")};
    Vehicle* vehicle = nullptr;
    Actuator* actuator = nullptr;
    std::unique_ptr<Compensator> compensator;

    Rig() {
        engine::Log::SetConsoleEnabled(false);
        engine.RunFrame();
        vehicle = Vehicle::Create(engine.scene().root(), settings);
        actuator = Actuator::Create(engine.scene().root(), *vehicle, settings, nullptr);
        compensator = std::make_unique<Compensator>(vehicle, actuator);
    }
    // The main loop between two samples.
    void MainLoop() {
        clock.Advance(kSampleInterval);
        engine.RunFrame();
    }
};

std::vector<std::string> Lines(int count) {
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) lines.push_back(Line(i));
    return lines;
}

void Apply(Compensator& compensator, const DataStream& d) {
    compensator.SetAntennaRealPos({d.x, d.y, d.z}, {d.roll, d.pitch, d.yaw}, d.deltaTime);
    compensator.SetDistanceLag(d.distanceLag);
}

void BM_PoseWork(benchmark::State& state) {
    Rig rig;
    const auto lines = Lines(1024);
    std::size_t i = 0;
    for (auto _ : state) {
        const std::string& line = lines[i++ % lines.size()];
        const auto start = Clock::now();
        ReceivedRecord record = BackendProtocol::Decode(line);
        if (const auto* d = std::get_if<DataStream>(&record.record)) Apply(*rig.compensator, *d);
        const auto end = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        rig.MainLoop();
    }
}
BENCHMARK(BM_PoseWork)->UseManualTime()->Iterations(20000);

void BM_CompensatorOnly(benchmark::State& state) {
    Rig rig;
    const auto lines = Lines(1024);
    std::vector<DataStream> samples;
    for (const std::string& l : lines) samples.push_back(std::get<DataStream>(BackendProtocol::Decode(l).record));
    std::size_t i = 0;
    for (auto _ : state) {
        const DataStream& d = samples[i++ % samples.size()];
        const auto start = Clock::now();
        Apply(*rig.compensator, d);
        const auto end = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        rig.MainLoop();
    }
}
BENCHMARK(BM_CompensatorOnly)->UseManualTime()->Iterations(20000);

// Baseline: the decode alone, timed the same way.
void BM_BaselineDecodeOnly(benchmark::State& state) {
    const auto lines = Lines(1024);
    std::size_t i = 0;
    for (auto _ : state) {
        const std::string& line = lines[i++ % lines.size()];
        const auto start = Clock::now();
        ReceivedRecord record = BackendProtocol::Decode(line);
        benchmark::DoNotOptimize(record);
        const auto end = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}
BENCHMARK(BM_BaselineDecodeOnly)->UseManualTime()->Iterations(20000);

// Baseline: the cost of the two clock readings around every timed region.
void BM_BaselineTimingOverhead(benchmark::State& state) {
    for (auto _ : state) {
        const auto start = Clock::now();
        const auto end = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}
BENCHMARK(BM_BaselineTimingOverhead)->UseManualTime()->Iterations(20000);

}  // namespace

BENCHMARK_MAIN();
