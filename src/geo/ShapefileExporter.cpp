/*
 * Converts the selected export items from world positions to longitude and latitude and packs them
 * as Shapefiles into a ZIP archive. ExportToZip sorts the items into one record list for each
 * shape type, since a Shapefile holds a single type. WriteFeatures then writes each non-empty list
 * into a scratch folder, and the files are read back into the archive. The target path is written
 * last, after every layer has succeeded. Exceptions from any of these steps end in ExportToZip,
 * which logs them and returns nothing.
 */
#include "geo/ShapefileExporter.h"

#include "engine/io/Files.h"
#include "engine/io/TempDirectory.h"
#include "engine/log/Log.h"
#include "geo/ShapefileText.h"
#include "geo/ZipArchive.h"

#include <shapefil.h>

#include <exception>
#include <memory>
#include <stdexcept>

namespace tarvisk {

namespace {

namespace fs = std::filesystem;

// One row of a layer: the geometry goes to the .shp, the name and number to the .dbf.
struct Record {
    GeoGeometry geometry;
    std::string name;
    std::optional<double> number;  // AREA_M2 or OFFSET
};

struct ShpClose {
    void operator()(SHPInfo* h) const { SHPClose(h); }
};
struct DbfClose {
    void operator()(DBFInfo* h) const { DBFClose(h); }
};
struct ObjDestroy {
    void operator()(SHPObject* o) const { SHPDestroyObject(o); }
};

// Vector3ToWgs84 fills latitude first, while a GeoCoordinate holds longitude in x, so the two are
// swapped on the way out.
GeoCoordinate ToLonLat(engine::Vector3 p, const GeoFrame& frame) {
    double lat = 0.0, lon = 0.0;
    ExportHelper::Vector3ToWgs84(p, frame, lat, lon);
    return {lon, lat};
}

// Writes base.shp/.shx/.dbf/.prj/.cpg and returns the file names written, in that order.
std::vector<fs::path> WriteFeatures(const fs::path& basePath, int shapeType, const char* numberColumn,
                                    const std::vector<Record>& records) {
    const std::string base = basePath.string();
    {
        // Both handles live in this inner block. Closing them is what completes the files on disk,
        // so it must happen before the list of files is made and before the caller reads them
        // back.
        std::unique_ptr<SHPInfo, ShpClose> shp(SHPCreate(base.c_str(), shapeType));
        if (!shp) throw std::runtime_error("cannot create " + base + ".shp");
        // The code page goes into the .cpg, so that every reader takes the names as UTF-8.
        std::unique_ptr<DBFInfo, DbfClose> dbf(DBFCreateEx((base + ".dbf").c_str(), "UTF-8"));
        if (!dbf) throw std::runtime_error("cannot create " + base + ".dbf");
        // NAME becomes column 0 and the number column 1, the indices used when the rows are
        // written. Width 18 with 8 decimals leaves 18 - 8 - 1 = 9 places before the point, a minus
        // sign included.
        if (DBFAddField(dbf.get(), "NAME", FTString, static_cast<int>(ShapefileExporter::kNameBytes), 0) < 0 ||
            (numberColumn && DBFAddField(dbf.get(), numberColumn, FTDouble, 18, 8) < 0))
            throw std::runtime_error("cannot define the columns of " + base + ".dbf");
        std::vector<double> xs, ys;
        std::vector<int> starts;
        for (const Record& record : records) {
            xs.clear();
            ys.clear();
            starts.clear();
            for (const auto& member : record.geometry.members)
                for (const auto& path : member) {
                    // A part is given by the index of its first vertex. Two paths of 5 and 4
                    // points would give starts {0, 5} and 9 vertices.
                    starts.push_back(static_cast<int>(xs.size()));
                    for (const auto& c : path) {
                        xs.push_back(c.x);
                        ys.push_back(c.y);
                    }
                }
            std::unique_ptr<SHPObject, ObjDestroy> obj(
                shapeType == SHPT_POINT
                    ? SHPCreateSimpleObject(shapeType, 1, xs.data(), ys.data(), nullptr)
                    : SHPCreateObject(shapeType, -1, static_cast<int>(starts.size()), starts.data(), nullptr,
                                      static_cast<int>(xs.size()), xs.data(), ys.data(), nullptr, nullptr));
            if (!obj) throw std::runtime_error("cannot make a shape for " + base + ".shp");
            // Shape number -1 appends. The index returned is also used as the .dbf row, which
            // keeps row and shape in step, as readers match them by position.
            const int index = SHPWriteObject(shp.get(), -1, obj.get());
            if (index < 0) throw std::runtime_error("cannot write " + base + ".shp");
            // The column holds at most kNameBytes bytes, so a longer name is cut here by its UTF-8
            // length.
            const std::string name = ShapefileText::CutUtf8(record.name, ShapefileExporter::kNameBytes);
            if (!DBFWriteStringAttribute(dbf.get(), index, 0, name.c_str()) ||
                (numberColumn && !DBFWriteDoubleAttribute(dbf.get(), index, 1, record.number.value_or(0.0))))
                throw std::runtime_error("cannot write " + base + ".dbf");
        }
    }
    if (auto r = engine::Files::WriteDurably(base + ".prj", ShapefileExporter::PrjText); !r) throw std::runtime_error(r.error);
    std::vector<fs::path> files;
    for (const char* ext : {".shp", ".shx", ".dbf", ".prj", ".cpg"}) {
        fs::path file = base + ext;
        std::error_code error;
        // Just the files found on disk are listed, so pack() is not sent after one that was not
        // made.
        if (fs::exists(file, error)) files.push_back(file);
    }
    return files;
}

}  // namespace

std::optional<GeoGeometry> ShapefileExporter::BuildPolygon(const std::optional<std::vector<engine::Vector3>>& outerRing,
                                                           const GeoFrame& frame) {
    if (!outerRing || outerRing->size() < 3) return std::nullopt;
    GeoPath ring;
    ring.reserve(outerRing->size() + 1);
    for (const auto& p : *outerRing) ring.push_back(ToLonLat(p, frame));
    // A Shapefile ring must repeat its first point at the end. Three corners A, B, C become A, B,
    // C, A, while an outline that already ends on A is left alone. Exact comparison is enough,
    // because equal world points convert to equal coordinates.
    if (ring.front().x != ring.back().x || ring.front().y != ring.back().y) ring.push_back(ring.front());
    GeoGeometry polygon = GeoGeometry::MakePolygon({std::move(ring)});
    OrientRings(polygon, true);
    return polygon;
}

// Returns zipPath on success and nothing otherwise, with the cause in the log. Null arguments and
// an empty selection are settled before any file is touched.
std::optional<std::string> ShapefileExporter::ExportToZip(const std::string& zipPath, const std::vector<ExportItem>* items,
                                                          const GeoFrame* frame) {
    if (!items || !frame) {
        engine::Log::Error("ShapefileExporter: items or UTM object is null");
        return std::nullopt;
    }
    const auto selected = ExportHelper::GetSelectedItems(*items);
    if (selected.empty()) {
        engine::Log::Warning("ShapefileExporter: no items selected for export");
        return std::nullopt;
    }
    try {
        std::vector<Record> areas, paths, points;
        for (const auto& item : selected) {
            const std::string name = item.Name.value_or("");
            if (item.Type == ExportItem::ItemType::Area && item.AreaData) {
                // An outline that BuildPolygon turns down is left out without stopping the export.
                if (auto polygon = BuildPolygon(item.AreaData->outlinePoints, *frame))
                    areas.push_back({std::move(*polygon), name, static_cast<double>(item.AreaData->area2DValue)});
            } else if (item.Type == ExportItem::ItemType::Path && item.PathData) {
                const auto& main = item.PathData->mainPath;
                // A line needs two points; a shorter or missing main path drops this item only.
                if (!main || main->size() < 2) continue;
                GeoPath line;
                for (const auto& p : *main) line.push_back(ToLonLat(p, *frame));
                paths.push_back({GeoGeometry::MakeLineString(std::move(line)), name,
                                 static_cast<double>(item.PathData->offset)});
            } else if (item.Type == ExportItem::ItemType::Point && item.PointData) {
                points.push_back({GeoGeometry::MakePoint(ToLonLat(item.PointData->position, *frame)), name, std::nullopt});
            }
        }
        // shapelib is given file names here, so the layers are first written to disk under fixed
        // base names.
        engine::TempDirectory scratch("TarviskExport_");
        ZipWriter zip;
        auto pack = [&](const std::vector<fs::path>& files) {
            for (const auto& file : files) {
                auto bytes = engine::Files::ReadAllBytes(file);
                if (!bytes) throw std::runtime_error("cannot read back " + file.string());
                // Only the file name is stored, so the entries lie at the top of the archive, for
                // example areas.shp and areas.dbf.
                zip.Add(file.filename().string(), std::move(*bytes));
            }
        };
        if (!areas.empty()) pack(WriteFeatures(scratch.Resolve("areas"), SHPT_POLYGON, "AREA_M2", areas));
        if (!paths.empty()) pack(WriteFeatures(scratch.Resolve("paths"), SHPT_ARC, "OFFSET", paths));
        if (!points.empty()) pack(WriteFeatures(scratch.Resolve("points"), SHPT_POINT, nullptr, points));
        const auto archive = zip.Finish();
        // Everything that can fail in building the archive is over by now, so a failed export
        // leaves an existing file at zipPath as it was.
        if (auto r = engine::Files::WriteAtomically(zipPath, archive); !r) throw std::runtime_error(r.error);
        engine::Log::Info("ShapefileExporter: exported to " + zipPath);
        return zipPath;
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("ShapefileExporter: export failed: ") + e.what());
        return std::nullopt;
    }
}

}  // namespace tarvisk
