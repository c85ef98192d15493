#include <benchmark/benchmark.h>

#include "engine/io/Files.h"
#include "engine/io/TempDirectory.h"
#include "engine/log/Log.h"
#include "geo/GeoJsonExporter.h"
#include "geo/KmlExporter.h"
#include "geo/ProjectionHelper.h"
#include "geo/ShapefileExporter.h"
#include "geo/ShapefilePackageLoader.h"
#include "geo/ZipArchive.h"

#include <shapefil.h>

#include <chrono>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

// The geo files at a district's scale. Import: a Shapefile package of 5 000 parcels in the national
// grid (EPSG:2180, each parcel a 24-point outline, with NAME, ID and AREA columns), read and
// reprojected to WGS 84 (goal: at most 1 s). Export: 1 000 boundaries of 24 points each as a
// Shapefile package (goal: at most 0.5 s), and as KML and GeoJSON for comparison. Each run's time in
// milliseconds is the counter "ms"; the parcels and vertices per run are counters too.

namespace {

namespace fs = std::filesystem;
using namespace tarvisk;

constexpr int kParcels = 5000;
constexpr int kBoundaries = 1000;
constexpr int kOutlinePoints = 24;

// A parcel's outline: a 100 m × 250 m strip with points along its long sides, clockwise.
std::vector<GeoCoordinate> Strip(double e, double n) {
    std::vector<GeoCoordinate> ring;
    const int side = kOutlinePoints / 2;
    for (int i = 0; i < side; ++i) ring.push_back({e, n + 250.0 * i / (side - 1)});
    for (int i = 0; i < side; ++i) ring.push_back({e + 100.0, n + 250.0 - 250.0 * i / (side - 1)});
    ring.push_back(ring.front());
    return ring;
}

fs::path MakeDistrictPackage(const engine::TempDirectory& dir) {
    const fs::path base = dir.Resolve("parcels");
    SHPHandle shp = SHPCreate(base.c_str(), SHPT_POLYGON);
    DBFHandle dbf = DBFCreateEx((base.string() + ".dbf").c_str(), "UTF-8");
    if (!shp || !dbf) throw std::runtime_error("cannot create the district's Shapefile");
    DBFAddField(dbf, "NAME", FTString, 40, 0);
    DBFAddField(dbf, "ID", FTInteger, 10, 0);
    DBFAddField(dbf, "AREA", FTDouble, 18, 2);
    for (int i = 0; i < kParcels; ++i) {
        const auto ring = Strip(630000.0 + 110.0 * (i % 70), 480000.0 + 260.0 * (i / 70));
        std::vector<double> xs, ys;
        for (const auto& c : ring) {
            xs.push_back(c.x);
            ys.push_back(c.y);
        }
        SHPObject* obj = SHPCreateSimpleObject(SHPT_POLYGON, static_cast<int>(xs.size()), xs.data(), ys.data(), nullptr);
        SHPWriteObject(shp, -1, obj);
        SHPDestroyObject(obj);
        DBFWriteStringAttribute(dbf, i, 0, ("Działka " + std::to_string(i + 1)).c_str());
        DBFWriteIntegerAttribute(dbf, i, 1, i + 1);
        DBFWriteDoubleAttribute(dbf, i, 2, 25000.0);
    }
    SHPClose(shp);
    DBFClose(dbf);
    const auto prj = ProjectionHelper::ToEsriWkt("EPSG:2180");
    if (!prj) throw std::runtime_error("PROJ does not know EPSG:2180");
    engine::Files::WriteDurably(base.string() + ".prj", *prj);
    ZipWriter zip;
    for (const char* ext : {".shp", ".shx", ".dbf", ".prj", ".cpg"})
        zip.Add(std::string("parcels") + ext, engine::Files::ReadAllBytes(base.string() + ext).value());
    const fs::path package = dir.Resolve("district.zip");
    engine::Files::WriteDurably(package, zip.Finish());
    return package;
}

void SetCounters(benchmark::State& state, double totalSeconds, int objects, int vertices) {
    state.counters["ms"] = benchmark::Counter(totalSeconds * 1000.0 / static_cast<double>(state.iterations()));
    state.counters["objects"] = objects;
    state.counters["vertices"] = vertices;
}

void BM_ImportDistrictShapefilePackage(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    engine::TempDirectory dir("tarvisk-geo-bench-");
    const fs::path package = MakeDistrictPackage(dir);
    double seconds = 0.0;
    std::size_t features = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto layers = ShapefilePackageLoader::LoadFromZip(package.string());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        features = layers.empty() ? 0 : layers[0].Features.size();
        benchmark::DoNotOptimize(layers);
    }
    if (features != kParcels) state.SkipWithError("the package did not load whole");
    SetCounters(state, seconds, kParcels, kParcels * (kOutlinePoints + 1));
}
BENCHMARK(BM_ImportDistrictShapefilePackage)->Unit(benchmark::kMillisecond)->UseRealTime();

std::vector<ExportItem> Boundaries() {
    std::vector<ExportItem> items;
    for (int i = 0; i < kBoundaries; ++i) {
        std::vector<engine::Vector3> outline;
        const float x0 = 110.0f * static_cast<float>(i % 40), z0 = 260.0f * static_cast<float>(i / 40);
        for (int k = 0; k < kOutlinePoints; ++k) {
            const double a = 2.0 * M_PI * k / kOutlinePoints;
            outline.push_back({x0 + 50.0f * static_cast<float>(std::cos(a)), 0.0f, z0 + 120.0f * static_cast<float>(std::sin(a))});
        }
        ExportItem item(ExportItem::ItemType::Area, "pole " + std::to_string(i + 1));
        item.AreaData = SerializableAreaObject{outline, 18800.0f, 0.0f, item.Name};
        items.push_back(std::move(item));
    }
    return items;
}

template <class Export>
void RunExport(benchmark::State& state, const char* name, Export&& exportTo) {
    engine::Log::SetConsoleEnabled(false);
    engine::TempDirectory dir("tarvisk-geo-bench-");
    const auto items = Boundaries();
    const GeoFrame frame(SerializableUtmObject{34, 637000.0, 5790000.0});
    const std::string target = dir.Resolve(name).string();
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const auto written = exportTo(target, &items, &frame);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!written) state.SkipWithError("the export failed");
    }
    SetCounters(state, seconds, kBoundaries, kBoundaries * kOutlinePoints);
}

void BM_ExportBoundariesShapefile(benchmark::State& state) { RunExport(state, "e.zip", ShapefileExporter::ExportToZip); }
void BM_ExportBoundariesKml(benchmark::State& state) { RunExport(state, "e.kml", KmlExporter::Export); }
void BM_ExportBoundariesGeoJson(benchmark::State& state) { RunExport(state, "e.geojson", GeoJsonExporter::Export); }
BENCHMARK(BM_ExportBoundariesShapefile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExportBoundariesKml)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExportBoundariesGeoJson)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
