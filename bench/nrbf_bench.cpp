#include <benchmark/benchmark.h>

#include "engine/nrbf/NrbfArray.h"
#include "engine/nrbf/NrbfClass.h"
#include "engine/nrbf/NrbfList.h"
#include "engine/nrbf/NrbfReader.h"
#include "engine/nrbf/NrbfStream.h"
#include "engine/nrbf/NrbfVector3.h"
#include "engine/nrbf/NrbfWriter.h"

#include <string>
#include <vector>

// The object stream layer alone for a large work: 200 reference lines of 2 000 points, 50 boundaries
// of 1 000 points, 100 ha of coverage as 21 MB of mesh data in 100 objects with 1 000 track points
// each. The work file's own goals (save and load under 0.5 s) include this layer.

namespace {

using namespace tarvisk::engine;

const std::string kLibrary = "Records, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";

NrbfValue LargeWork() {
    auto vectors = NrbfVector3::Layout("Vector3_SS", kLibrary);
    NrbfTypeInfo vectorType = NrbfVector3::TypeOf(*vectors);
    NrbfTypeInfo vectorList = NrbfList::TypeOf(vectorType);
    NrbfTypeInfo single = NrbfTypeInfo::Primitive(NrbfPrimitiveType::Single);
    auto points = [&](std::size_t count, float seed) {
        std::vector<Vector3> track;
        track.reserve(count);
        for (std::size_t i = 0; i < count; ++i) track.push_back({seed + i * 0.5f, 0.0f, seed - i * 0.25f});
        return NrbfVector3::MakeList(track, vectors);
    };
    auto list = [&](const std::string& record, std::vector<NrbfValue> items) {
        return NrbfList::Make(NrbfTypeInfo::Class(record, kLibrary), std::move(items));
    };
    std::vector<NrbfValue> lines, boundaries, coverage;
    for (int i = 0; i < 200; ++i) {
        auto line = NrbfClass::Make("SerializableReferencePath", kLibrary);
        line->Add("mainPath", vectorList, points(2000, static_cast<float>(i)))
            .Add("markerAPoint", vectorType, NrbfVector3::Make({1, 2, 3}, vectors))
            .Add("markerBPoint", vectorType, NrbfVector3::Make({4, 5, 6}, vectors))
            .Add("offset", single, 0.0f)
            .Add("pathName", NrbfTypeInfo::String(), "ref_line_" + std::to_string(i));
        lines.push_back(line);
    }
    for (int i = 0; i < 50; ++i) {
        auto area = NrbfClass::Make("SerializableAreaObject", kLibrary);
        area->Add("outlinePoints", vectorList, points(1000, static_cast<float>(i)))
            .Add("area2DValue", single, 1.0f)
            .Add("area3DValue", single, 1.0f)
            .Add("name", NrbfTypeInfo::String(), "area_" + std::to_string(i));
        boundaries.push_back(area);
    }
    for (int i = 0; i < 100; ++i) {
        std::vector<std::uint8_t> mesh(210000, static_cast<std::uint8_t>(i));
        auto strip = NrbfClass::Make("SerializableCultivationObject", kLibrary);
        strip->Add("meshData", NrbfTypeInfo::PrimitiveArray(NrbfPrimitiveType::Byte), NrbfArray::MakeRaw(NrbfPrimitiveType::Byte, std::move(mesh)))
            .Add("totalArea", single, 10000.0f)
            .Add("pathPoints", vectorList, points(1000, static_cast<float>(i)));
        coverage.push_back(strip);
    }
    auto work = NrbfClass::Make("WorkData", kLibrary);
    work->Add("refPathList", NrbfList::TypeOf(NrbfTypeInfo::Class("SerializableReferencePath", kLibrary)),
              list("SerializableReferencePath", lines))
        .Add("areaObjectList", NrbfList::TypeOf(NrbfTypeInfo::Class("SerializableAreaObject", kLibrary)),
             list("SerializableAreaObject", boundaries))
        .Add("cultivationList",
             NrbfList::TypeOf(NrbfTypeInfo::Class("SerializableCultivationObject", kLibrary)),
             list("SerializableCultivationObject", coverage))
        .Add("frameVersion", NrbfTypeInfo::Primitive(NrbfPrimitiveType::Int32), std::int32_t{1});
    return work;
}

void BM_NrbfBuildLargeWork(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(LargeWork());
}
BENCHMARK(BM_NrbfBuildLargeWork)->Unit(benchmark::kMillisecond);

void BM_NrbfWriteLargeWork(benchmark::State& state) {
    NrbfValue work = LargeWork();
    std::size_t size = 0;
    for (auto _ : state) {
        std::vector<std::uint8_t> bytes = NrbfWriter::Write(work);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["MB"] = static_cast<double>(size) / 1e6;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_NrbfWriteLargeWork)->Unit(benchmark::kMillisecond);

void BM_NrbfReadLargeWork(benchmark::State& state) {
    std::vector<std::uint8_t> bytes = NrbfWriter::Write(LargeWork());
    for (auto _ : state) benchmark::DoNotOptimize(NrbfReader::Read(bytes));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_NrbfReadLargeWork)->Unit(benchmark::kMillisecond);

// The same stream checked and indexed where it stands, as the work file's reader walks it.
void BM_NrbfStreamLargeWork(benchmark::State& state) {
    std::vector<std::uint8_t> bytes = NrbfWriter::Write(LargeWork());
    for (auto _ : state) {
        NrbfStream stream(bytes);
        benchmark::DoNotOptimize(stream.Root().layout);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_NrbfStreamLargeWork)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
