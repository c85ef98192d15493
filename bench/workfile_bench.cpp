#include <benchmark/benchmark.h>

#include "coverage/MeshSerializer.h"
#include "engine/io/Files.h"
#include "engine/io/TempDirectory.h"
#include "engine/log/Log.h"
#include "storage/BinarySerializer.h"
#include "storage/WorkDataWriter.h"

#include <algorithm>
#include <atomic>
#include <chrono>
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
// 0.5 s each, and a save's peak memory at most twice the work's own. A save is measured as the work
// screen makes it: the main loop's copy of the records, then the write on the save thread; a load as
// the store's read followed by the coverage restore (the hand-off of the lists and the decoding of
// every pass's mesh). Each part, their sum and the heap each needs are benchmark counters. A second
// work of 2 M track points (a 42 MB file) gives the peak memory of a load relative to its file's size
// (goal: at most 3). Save and load are measured on the real file system with the flush to the device;
// the baselines write and read the same number of bytes as one plain file. Memory is counted by this
// program's allocator (heap bytes in use) and, in a child process, as the resident set's peak.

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

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Heap growth over `before` at the highest moment since the peak was last reset.
std::int64_t PeakSince(std::int64_t before) { return heapPeak.load() - before; }

void ResetPeak() { heapPeak = heapInUse.load(); }

// What the work screen does with a loaded work: it keeps the lists for its managers (as
// WorkControl::HandOff does) and restores the coverage from every pass's mesh data.
std::size_t RestoreCoverage(const WorkData& loaded, WorkData& carried) {
    carried.refPathList = loaded.refPathList;
    carried.areaObjectList = loaded.areaObjectList;
    carried.cultivationList = loaded.cultivationList;
    carried.pointList = loaded.pointList;
    carried.excludedList = loaded.excludedList;
    std::size_t vertices = 0;
    if (carried.cultivationList)
        for (const SerializableCultivationObject& pass : *carried.cultivationList)
            if (std::optional<MeshStruct> mesh = MeshSerializer::ReadMesh(pass.meshData))
                vertices += mesh->vertices ? mesh->vertices->size() : 0;
    return vertices;
}

void BM_SaveLargeWork(benchmark::State& state) {
    Large& large = TheWork();
    std::int64_t copyPeak = 0, savePeak = 0, totalPeak = 0;
    double copyMs = 0, saveMs = 0;
    for (auto _ : state) {
        const std::int64_t before = heapInUse.load();
        ResetPeak();
        const Clock::time_point start = Clock::now();
        // The main loop's copy of the records, handed to the save thread.
        WorkData copy = large.work;
        const Clock::time_point copied = Clock::now();
        copyPeak = std::max(copyPeak, PeakSince(before));
        const std::int64_t afterCopy = heapInUse.load();
        ResetPeak();
        if (!BinarySerializer::Save(copy, large.file)) state.SkipWithError("the save failed");
        const Clock::time_point saved = Clock::now();
        savePeak = std::max(savePeak, PeakSince(afterCopy));
        totalPeak = std::max(totalPeak, afterCopy - before + PeakSince(afterCopy));
        copyMs += Milliseconds(copied - start);
        saveMs += Milliseconds(saved - copied);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["workMB"] = static_cast<double>(large.workBytes) / 1e6;
    state.counters["fileMB"] = static_cast<double>(large.fileBytes) / 1e6;
    state.counters["copyMs"] = copyMs / n;
    state.counters["saveMs"] = saveMs / n;
    state.counters["totalMs"] = (copyMs + saveMs) / n;
    state.counters["copyPeakMB"] = static_cast<double>(copyPeak) / 1e6;
    state.counters["savePeakMB"] = static_cast<double>(savePeak) / 1e6;
    state.counters["totalPeakMB"] = static_cast<double>(totalPeak) / 1e6;
    // The save thread's write beside the work and its copy, over the work.
    state.counters["saveExtraOverWork"] = static_cast<double>(savePeak) / static_cast<double>(large.workBytes);
    state.counters["peakOverWork"] = static_cast<double>(large.workBytes + totalPeak) / static_cast<double>(large.workBytes);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(large.fileBytes));
}

void BM_LoadLargeWork(benchmark::State& state) {
    Large& large = TheWork();
    std::int64_t loadPeak = 0, restorePeak = 0, totalPeak = 0;
    double loadMs = 0, restoreMs = 0;
    for (auto _ : state) {
        const std::int64_t before = heapInUse.load();
        ResetPeak();
        const Clock::time_point start = Clock::now();
        std::optional<WorkData> loaded = BinarySerializer::Load(large.file);
        const Clock::time_point read = Clock::now();
        if (!loaded) {
            state.SkipWithError("the load failed");
            break;
        }
        loadPeak = std::max(loadPeak, PeakSince(before));
        const std::int64_t afterLoad = heapInUse.load();
        ResetPeak();
        WorkData carried;
        benchmark::DoNotOptimize(RestoreCoverage(*loaded, carried));
        const Clock::time_point restored = Clock::now();
        restorePeak = std::max(restorePeak, PeakSince(afterLoad));
        totalPeak = std::max({totalPeak, loadPeak, afterLoad - before + PeakSince(afterLoad)});
        loadMs += Milliseconds(read - start);
        restoreMs += Milliseconds(restored - read);
        benchmark::DoNotOptimize(carried);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["loadMs"] = loadMs / n;
    state.counters["restoreMs"] = restoreMs / n;
    state.counters["totalMs"] = (loadMs + restoreMs) / n;
    state.counters["loadPeakMB"] = static_cast<double>(loadPeak) / 1e6;
    state.counters["restorePeakMB"] = static_cast<double>(restorePeak) / 1e6;
    state.counters["totalPeakMB"] = static_cast<double>(totalPeak) / 1e6;
    state.counters["loadPeakOverFile"] = static_cast<double>(loadPeak) / static_cast<double>(large.fileBytes);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(large.fileBytes));
}

// A long season's driving: 200 passes of 10 000 track points each, 2 M points, no mesh data; its file
// is some 42 MB, nearly all of it vectors.
WorkData MakeTrackWork() {
    WorkData w;
    w.appVersion = "0.1.0";
    w.frameVersion = 1;
    w.cultivationList.emplace();
    for (int i = 0; i < 200; ++i) w.cultivationList->push_back({std::nullopt, 1.0f, Track(10000, static_cast<float>(i))});
    return w;
}

struct TrackFile {
    engine::TempDirectory dir{"tarvisk-workfile-bench-"};
    std::filesystem::path file = dir.Resolve("WorkData/track.twd");
    std::size_t fileBytes = 0;

    TrackFile() {
        BinarySerializer::Save(MakeTrackWork(), file);
        fileBytes = std::filesystem::file_size(file);
    }
};

TrackFile& TheTrackFile() {
    static TrackFile track;
    return track;
}

void BM_LoadTrackWork(benchmark::State& state) {
    TrackFile& track = TheTrackFile();
    std::int64_t peak = 0;
    for (auto _ : state) {
        const std::int64_t before = heapInUse.load();
        ResetPeak();
        std::optional<WorkData> loaded = BinarySerializer::Load(track.file);
        if (!loaded) {
            state.SkipWithError("the load failed");
            break;
        }
        peak = std::max(peak, PeakSince(before));
        benchmark::DoNotOptimize(loaded);
    }
    state.counters["fileMB"] = static_cast<double>(track.fileBytes) / 1e6;
    state.counters["loadPeakMB"] = static_cast<double>(peak) / 1e6;
    // Goal: at most 3.
    state.counters["loadPeakOverFile"] = static_cast<double>(peak) / static_cast<double>(track.fileBytes);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(track.fileBytes));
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

long StatusKilobytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::string(field).size());
    return -1;
}

// Runs `measure` in a fresh child, which reports up to four figures back; false when that failed.
template <class F>
bool InAChild(double (&figures)[4], F&& measure) {
    int report[2];
    if (::pipe(report) != 0) return false;
    pid_t child = ::fork();
    if (child == 0) {
        double values[4] = {0, 0, 0, 0};
        measure(values);
        ssize_t written = ::write(report[1], values, sizeof values);
        ::_exit(written == sizeof values ? 0 : 1);
    }
    ::close(report[1]);
    ssize_t got = ::read(report[0], figures, sizeof figures);
    ::close(report[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return got == sizeof figures && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The resident set around one save, in a fresh child: its size with the work built and its peak
// during the main loop's copy and the save.
void BM_ResidentSetOfASave(benchmark::State& state) {
    double figures[4] = {0, 0, 0, 0};
    for (auto _ : state) {
        bool ok = InAChild(figures, [](double (&values)[4]) {
            engine::TempDirectory dir("tarvisk-workfile-rss-");
            WorkData work = MakeLargeWork();
            ::malloc_trim(0);
            values[0] = static_cast<double>(StatusKilobytes("VmRSS:"));
            // Resets the peak to the present size.
            std::ofstream("/proc/self/clear_refs") << "5";
            WorkData copy = work;
            values[2] = BinarySerializer::Save(copy, dir.Resolve("large.twd")) ? 1 : 0;
            values[1] = static_cast<double>(StatusKilobytes("VmHWM:"));
        });
        if (!ok || figures[2] == 0) state.SkipWithError("the save in the child failed");
    }
    state.counters["rssWithWorkMB"] = figures[0] / 1024.0;
    state.counters["rssPeakMB"] = figures[1] / 1024.0;
}

// The resident set of a load of the 2 M-point work, in a fresh child: the growth of its peak over the
// file's size.
void BM_ResidentSetOfALoad(benchmark::State& state) {
    TrackFile& track = TheTrackFile();
    double figures[4] = {0, 0, 0, 0};
    for (auto _ : state) {
        bool ok = InAChild(figures, [&](double (&values)[4]) {
            ::malloc_trim(0);
            values[0] = static_cast<double>(StatusKilobytes("VmRSS:"));
            std::ofstream("/proc/self/clear_refs") << "5";
            std::optional<WorkData> loaded = BinarySerializer::Load(track.file);
            values[2] = loaded ? 1 : 0;
            values[1] = static_cast<double>(StatusKilobytes("VmHWM:"));
        });
        if (!ok || figures[2] == 0) state.SkipWithError("the load in the child failed");
    }
    state.counters["rssBeforeMB"] = figures[0] / 1024.0;
    state.counters["rssPeakMB"] = figures[1] / 1024.0;
    state.counters["rssGrowthOverFile"] = (figures[1] - figures[0]) * 1024.0 / static_cast<double>(track.fileBytes);
}

BENCHMARK(BM_SaveLargeWork)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadLargeWork)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadTrackWork)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeLargeWork)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineWriteSameBytes)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BaselineReadSameBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResidentSetOfASave)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ResidentSetOfALoad)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    engine::Log::SetConsoleEnabled(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
