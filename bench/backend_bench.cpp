#include <benchmark/benchmark.h>

#include "backend/BackendCom.h"
#include "backend/BackendProtocol.h"
#include "backend/IBackendCom.h"
#include "backend/TcpClient.h"
#include "backend/TcpLineBuffer.h"
#include "engine/log/Log.h"
#include "engine/time/TimerService.h"

#include <asio.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace tarvisk;
using Clock = std::chrono::steady_clock;

const std::string Line =
    R"({"ev":"DataStream","x":12.5,"y":-40.25,"z":101.75,"pitch":0.5,"roll":-1.25,"yaw":87.5,"gnss":"rtk-fixed",)"
    R"("imu":"connected","steer":"connected","veltSwitch":"disconnected","dop":"excellent","reverse":false,)"
    R"("distanceLag":0.75,"deltaTime":0.1})";

void BM_DecodeDataStream(benchmark::State& state) {
    for (auto _ : state) {
        ReceivedRecord record = BackendProtocol::Decode(Line);
        benchmark::DoNotOptimize(record);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Line.size()));
}
BENCHMARK(BM_DecodeDataStream);

// A steer map of 200 000 entries (about 400 kB on the wire): the decode's cost, and the parse buffer
// the worker keeps afterwards.
void BM_DecodeLongSteerMap(benchmark::State& state) {
    std::string line = R"({"ev":"SteerMap","map":[)";
    for (int i = 0; i < 200000; ++i) line += i == 0 ? "7" : ",7";
    line += "]}";
    for (auto _ : state) {
        ReceivedRecord record = BackendProtocol::Decode(line);
        benchmark::DoNotOptimize(record);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
    state.counters["parse_buffer_nodes_after"] = static_cast<double>(BackendProtocol::ParseBufferCapacity());
}
BENCHMARK(BM_DecodeLongSteerMap)->Unit(benchmark::kMillisecond);

// The TCP line splitter over position samples in the client's 1024-byte reads, lines cut anywhere.
void BM_LineBufferDataStreams(benchmark::State& state) {
    std::string stream;
    while (stream.size() < (1 << 20)) stream += Line + "\r\n";
    TcpLineBuffer buffer;
    std::size_t handedOver = 0;
    for (auto _ : state) {
        for (std::size_t at = 0; at < stream.size(); at += TcpState::BufferSize) {
            const TcpLineBuffer::Result result =
                buffer.Append(stream.data() + at, std::min<std::size_t>(TcpState::BufferSize, stream.size() - at));
            handedOver += result.lines.size();
        }
    }
    benchmark::DoNotOptimize(handedOver);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
    state.counters["buffer_bytes_after"] = static_cast<double>(buffer.Capacity());
}
BENCHMARK(BM_LineBufferDataStreams)->Unit(benchmark::kMillisecond);

// Baselines for the decode: a general JSON parse of the same line, and copying it.
void BM_BaselineNlohmannParse(benchmark::State& state) {
    for (auto _ : state) {
        nlohmann::json json = nlohmann::json::parse(Line);
        benchmark::DoNotOptimize(json);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Line.size()));
}
BENCHMARK(BM_BaselineNlohmannParse);

void BM_BaselineCopyLine(benchmark::State& state) {
    std::string copy(Line.size(), '\0');
    for (auto _ : state) {
        std::memcpy(copy.data(), Line.data(), Line.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Line.size()));
}
BENCHMARK(BM_BaselineCopyLine);

// Stamps the arrival of each position sample.
class ArrivalListener final : public IBackendCom {
public:
    std::atomic<std::int64_t> received{0};
    std::atomic<std::int64_t> lastArrivalNs{0};
    std::atomic<bool> connected{false};

    void OnConnected() override { connected = true; }
    void OnDisconnected() override { connected = false; }
    void OnDataStream(const DataStream&) override {
        lastArrivalNs = Clock::now().time_since_epoch().count();
        ++received;
    }
    void OnGnssStatus(const BTDeviceStatus&) override {}
    void OnImuStatus(const BTDeviceStatus&) override {}
    void OnSteerStatus(const BTDeviceStatus&) override {}
    void OnSwitchStatus(const BTDeviceStatus&) override {}
    void OnUtmStatus(const UtmStatus&) override {}
    void OnWheelAngle(const WheelAngle&) override {}
    void OnSteerMap(const SteerMap&) override {}
    void OnSteerMapCtrl(const SteerMapCtrl&) override {}
    void OnWheelMotorStatus(const WheelMotorStatus&) override {}
    void OnImuReading(const ImuReading&) override {}
    void OnTelemetry(const Telemetry&) override {}
};

// A raw socket playing the backend, with the link connected to it.
struct LoopbackLink {
    LoopbackLink()
        : acceptor(io, asio::ip::tcp::endpoint(asio::ip::address_v4::loopback(), 0)),
          peer(io),
          link(BackendComConfig{"127.0.0.1", false, acceptor.local_endpoint().port(), 0}) {
        engine::Log::SetConsoleEnabled(false);
        link.AddListener(listener);
        link.Enable(timers);
        acceptor.accept(peer);
        peer.set_option(asio::ip::tcp::no_delay(true));
        while (!listener.connected) std::this_thread::yield();
    }
    ~LoopbackLink() { link.Disable(); }

    void WaitFor(std::int64_t count) const {
        while (listener.received.load() < count) std::this_thread::yield();
    }

    asio::io_context io;
    asio::ip::tcp::acceptor acceptor;
    asio::ip::tcp::socket peer;
    engine::TimerService timers;
    ArrivalListener listener;
    BackendCom link;
};

double Percentile(std::vector<double> samples, double p) {
    if (samples.empty()) return 0.0;
    const auto at = static_cast<std::size_t>(p * static_cast<double>(samples.size() - 1));
    std::nth_element(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(at), samples.end());
    return samples[at];
}

// From the backend's write of one line to the listener's OnDataStream.
void BM_LoopbackDataStreamLatency(benchmark::State& state) {
    LoopbackLink loop;
    const std::string wire = Line + "\r\n";
    std::vector<double> latenciesUs;
    std::int64_t sent = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        asio::write(loop.peer, asio::buffer(wire));
        loop.WaitFor(++sent);
        const double seconds =
            static_cast<double>(loop.listener.lastArrivalNs.load() - start.time_since_epoch().count()) * 1e-9;
        state.SetIterationTime(seconds);
        latenciesUs.push_back(seconds * 1e6);
    }
    state.counters["p50_us"] = Percentile(latenciesUs, 0.50);
    state.counters["p99_us"] = Percentile(latenciesUs, 0.99);
    state.counters["max_us"] = *std::max_element(latenciesUs.begin(), latenciesUs.end());
}
BENCHMARK(BM_LoopbackDataStreamLatency)->UseManualTime()->Iterations(20000);

// 10 000 lines a second, one line per write, for two seconds: the backlog (written, not yet delivered)
// must stay flat.
void BM_SustainedDataStreamRate(benchmark::State& state) {
    LoopbackLink loop;
    const std::string wire = Line + "\r\n";
    constexpr std::int64_t Rate = 10000;
    constexpr std::int64_t Lines = 2 * Rate;
    for (auto _ : state) {
        const std::int64_t base = loop.listener.received.load();
        std::int64_t maxBacklog = 0;
        std::int64_t backlogFirstHalf = 0;
        std::int64_t backlogSecondHalf = 0;
        const auto start = Clock::now();
        for (std::int64_t i = 0; i < Lines; ++i) {
            const auto due = start + std::chrono::nanoseconds(i * 1'000'000'000 / Rate);
            while (Clock::now() < due) {
            }
            asio::write(loop.peer, asio::buffer(wire));
            const std::int64_t backlog = i + 1 - (loop.listener.received.load() - base);
            maxBacklog = std::max(maxBacklog, backlog);
            (i < Lines / 2 ? backlogFirstHalf : backlogSecondHalf) += backlog;
        }
        const auto written = Clock::now();
        loop.WaitFor(base + Lines);
        const auto drained = Clock::now();
        const double seconds = std::chrono::duration<double>(drained - start).count();
        state.counters["lines_per_s"] = static_cast<double>(Lines) / seconds;
        state.counters["max_backlog"] = static_cast<double>(maxBacklog);
        state.counters["mean_backlog_1st_s"] = static_cast<double>(backlogFirstHalf) / (Lines / 2);
        state.counters["mean_backlog_2nd_s"] = static_cast<double>(backlogSecondHalf) / (Lines / 2);
        state.counters["drain_us"] = std::chrono::duration<double, std::micro>(drained - written).count();
    }
}
BENCHMARK(BM_SustainedDataStreamRate)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
