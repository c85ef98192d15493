#include <benchmark/benchmark.h>

#include "coverage/MeshSerializer.h"
#include "engine/io/Files.h"
#include "engine/io/TempDirectory.h"
#include "engine/log/Log.h"
#include "storage/BinarySerializer.h"
#include "storage/WorkDataWriter.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>

#include <fcntl.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

// A large work through the work file procedure: 100 ha of coverage (120 passes of 30 000 vertices,
// 3.6 M vertices, 21.6 MB of mesh data, 1 000 track points each), 200 reference lines of 2 000 points,
// 50 boundaries of 1 000 points, 100 points and 10 exclusion areas. Goals: save and load at most
// 0.5 s each, and a save's peak memory at most twice the work's own. Save and load are measured on
// the real file system with the flush to the device; the baselines write and read the same number of
// bytes as one plain file. Memory is counted by this program's allocator (heap bytes in use) and,
// in a child process, as the resident set's peak.

namespace {

std::atomic<std::int64_t> heapInUse{0};
std::atomic<std::int64_t> heapPeak{0};

void Allocated(void* p) {
    if (!p) return;
    std::int64_t now = heapInUse.fetch_add(static_cast<std::int64_t>(malloc_usable_size(p))) +
                       static_cast<std::int64_t>(malloc_usable_size(p));
    std::int64_t peak = heapPeak.load();
    while (now > peak && !heapPeak.compare_exchange_weak(peak, now)) {
    }
}

void Freed(void* p) {
    if (p) heapInUse.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(p)));
}

} // namespace

// The replacements pair malloc with free themselves; the compiler cannot see that.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    Allocated(p);
    return p;
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    void* p = std::malloc(size ? size : 1);
    Allocated(p);
    return p;
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void* operator new(std::size_t size, std::align_val_t align) {
    void* p = std::aligned_alloc(static_cast<std::size_t>(align), (size + static_cast<std::size_t>(align) - 1) & ~(static_cast<std::size_t>(align) - 1));
    if (!p) throw std::bad_alloc();
    Allocated(p);
    return p;
}
void* operator new[](std::size_t size, std::align_val_t align) { return operator new(size, align); }
void operator delete(void* p) noexcept {
    Freed(p);
    std::free(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }
void operator delete(void* p, std::align_val_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::align_val_t) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { operator delete(p); }

namespace {

using namespace tarvisk;
using engine::Vector3;

std::vector<Vector3> Track(std::size_t count, float seed) {
    std::vector<Vector3> points;
    points.reserve(count);
    for (std::size_t i = 0; i < count; ++i) points.emplace_back(seed + static_cast<float>(i) * 0.5f, 0.0f, seed - static_cast<float>(i) * 0.25f);
    return points;
}

WorkData MakeLargeWork() {
    WorkData w;
    w.appVersion = "0.1.0";
    w.frameVersion = 1;
    w.utmObject = SerializableUtmObject{34, 512345.25, 5801234.5};
    w.miscDetails = SerializableMiscDetails{123456.0f, 36000.0f, 30000.0f, 40000.0f};
    w.refPathList.emplace();
    for (int i = 0; i < 200; ++i)
        w.refPathList->push_back({Track(2000, static_cast<float>(i)), {1, 2, 3}, {4, 5, 6}, 0.0f, "ref_line_" + std::to_string(i)});
    w.areaObjectList.emplace();
    for (int i = 0; i < 50; ++i) w.areaObjectList->push_back({Track(1000, static_cast<float>(i)), 1e4f, 1e4f, "area_" + std::to_string(i)});
    w.cultivationList.emplace();
    for (int i = 0; i < 120; ++i) {
        // A strip 6 m wide and 300 m long: 5 000 quads of two triangles.
        std::vector<Vector3> mesh;
        mesh.reserve(30000);
        for (int q = 0; q < 5000; ++q) {
            float x = static_cast<float>(i) * 6.0f, z = static_cast<float>(q) * 0.06f;
            Vector3 a{x, 0.05f, z}, b{x + 6, 0.05f, z}, c{x, 0.05f, z + 0.06f}, d{x + 6, 0.05f, z + 0.06f};
            for (Vector3 v : {a, c, b, b, c, d}) mesh.push_back(v);
        }
        w.cultivationList->push_back({MeshSerializer::WriteMesh(mesh), 1800.0f, Track(1000, static_cast<float>(i))});
    }
    w.pointList.emplace();
    for (int i = 0; i < 100; ++i) w.pointList->push_back({{static_cast<float>(i), 0, 1}, "point_" + std::to_string(i)});
    w.excludedList.emplace();
    for (int i = 0; i < 10; ++i)
        w.excludedList->push_back({Track(100, static_cast<float>(i)), "excluded_" + std::to_string(i),
                                   std::vector<std::vector<Vector3>>{Track(20, static_cast<float>(i))}});
    return w;
}

struct Large {
    std::int64_t workBytes = 0; // heap bytes the work holds
    WorkData work;
    engine::TempDirectory dir{"tarvisk-workfile-bench-"};
    std::filesystem::path file = dir.Resolve("WorkData/large.twd");
    std::size_t fileBytes = 0;

    Large() {
        std::int64_t before = heapInUse.load();
        work = MakeLargeWork();
        work.cultivationList->shrink_to_fit();
        workBytes = heapInUse.load() - before;
        BinarySerializer::Save(work, file);
        fileBytes = std::filesystem::file_size(file);
    }
};

Large& TheWork() {
    static Large large;
    return large;
}

void BM_SaveLargeWork(benchmark::State& state) {
    Large& large = TheWork();
    std::int64_t extra = 0;
    for (auto _ : state) {
        std::int64_t before = heapInUse.load();
        heapPeak = before;
        if (!BinarySerializer::Save(large.work, large.file)) state.SkipWithError("the save failed");
        extra = std::max(extra, heapPeak.load() - before);
    }
    state.counters["workMB"] = static_cast<double>(large.workBytes) / 1e6;
    state.counters["fileMB"] = static_cast<double>(large.fileBytes) / 1e6;
    state.counters["saveExtraMB"] = static_cast<double>(extra) / 1e6;
    state.counters["peakOverWork"] = static_cast<double>(large.workBytes + extra) / static_cast<double>(large.workBytes);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(large.fileBytes));
}

void BM_LoadLargeWork(benchmark::State& state) {
    Large& large = TheWork();
    std::int64_t extra = 0;
    for (auto _ : state) {
        std::int64_t before = heapInUse.load();
        heapPeak = before;
        std::optional<WorkData> loaded = BinarySerializer::Load(large.file);
        if (!loaded) state.SkipWithError("the load failed");
        extra = std::max(extra, heapPeak.load() - before);
        benchmark::DoNotOptimize(loaded);
    }
    state.counters["loadPeakMB"] = static_cast<double>(extra) / 1e6;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(large.fileBytes));
}

// The stream alone, into a sink that keeps nothing.
void BM_EncodeLargeWork(benchmark::State& state) {
    Large& large = TheWork();
    for (auto _ : state) {
        std::size_t total = 0;
        WorkDataWriter::Write(large.work, [&](std::span<const std::uint8_t> piece) { total += piece.size(); });
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(large.fileBytes));
}

// Baselines: the same number of bytes written (with the flush) and read as one plain file.
void BM_BaselineWriteSameBytes(benchmark::State& state) {
    Large& large = TheWork();
    std::vector<std::uint8_t> bytes(large.fileBytes, 0x5A);
    const std::filesystem::path plain = large.dir.Resolve("plain.bin");
    for (auto _ : state)
        if (!engine::Files::WriteDurably(plain, bytes)) state.SkipWithError("the write failed");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(large.fileBytes));
}

void BM_BaselineReadSameBytes(benchmark::State& state) {
    Large& large = TheWork();
    for (auto _ : state) {
        auto bytes = engine::Files::ReadAllBytes(large.file);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(large.fileBytes));
}

BENCHMARK(BM_SaveLargeWork)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadLargeWork)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_EncodeLargeWork)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineWriteSameBytes)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BaselineReadSameBytes)->Unit(benchmark::kMillisecond);

long StatusKilobytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::string(field).size());
    return -1;
}

// The resident set around one save, in a fresh child: its size before the save and its peak during it.
void ResidentSetAroundASave() {
    int report[2];
    if (::pipe(report) != 0) return;
    pid_t child = ::fork();
    if (child == 0) {
        long values[3] = {0, 0, 0};
        {
            engine::TempDirectory dir("tarvisk-workfile-rss-");
            WorkData work = MakeLargeWork();
            ::malloc_trim(0);
            values[0] = StatusKilobytes("VmRSS:");
            // Resets the peak to the present size.
            std::ofstream("/proc/self/clear_refs") << "5";
            values[2] = BinarySerializer::Save(work, dir.Resolve("large.twd")) ? 1 : 0;
            values[1] = StatusKilobytes("VmHWM:");
        }
        ssize_t written = ::write(report[1], values, sizeof values);
        ::_exit(written == sizeof values ? 0 : 1);
    }
    ::close(report[1]);
    long values[3] = {0, 0, 0};
    ssize_t got = ::read(report[0], values, sizeof values);
    ::close(report[0]);
    ::waitpid(child, nullptr, 0);
    if (got != sizeof values) return;
    std::printf("Resident set in a child: %.1f MB with the work built, peak %.1f MB during its save%s\n", values[0] / 1024.0,
                values[1] / 1024.0, values[2] ? "" : " (the save failed)");
}

} // namespace

int main(int argc, char** argv) {
    engine::Log::SetConsoleEnabled(false);
    ResidentSetAroundASave();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
