/*
 * Reads every Shapefile in a ZIP archive into a layer, in WGS 84 where its .prj allows it. Member
 * names are split once, and each .shp is matched with its companions by folder and base name.
 * These are unpacked to a scratch folder, opened with shapelib and read record by record:
 * ToGeometry builds the shape, ReadValue the attributes, and ProjectionHelper moves the
 * coordinates. A damaged or incomplete Shapefile throws and ends the whole import, while one with
 * projected coordinates and no usable .prj is skipped with a warning.
 */
#include "geo/ShapefilePackageLoader.h"

#include "engine/io/Files.h"
#include "engine/io/TempDirectory.h"
#include "engine/log/Log.h"
#include "geo/GeoIo.h"
#include "geo/ProjectionHelper.h"
#include "geo/ShapefileText.h"
#include "geo/ZipArchive.h"

#include <shapefil.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace tarvisk {

namespace {

namespace fs = std::filesystem;

struct ShpClose {
    void operator()(SHPInfo* h) const { SHPClose(h); }
};
struct DbfClose {
    void operator()(DBFInfo* h) const { DBFClose(h); }
};
struct ObjDestroy {
    void operator()(SHPObject* o) const { SHPDestroyObject(o); }
};

// An archive member's name in pieces. Folder and base keep their case, so companions must match
// there exactly, while extensions compare without regard to case.
struct Member {
    std::string folder;  // with the trailing "/", or empty
    std::string base;
    std::string extension;  // lower case, with the dot
};

// "data/Roads.SHP" gives "data/", "Roads" and ".shp". The dot is looked for after the last slash,
// so a dot in a folder name does not count, and the last dot wins: "a.b.shp" has the base "a.b".
Member Split(const std::string& name) {
    Member m;
    const auto slash = name.find_last_of("/\\");
    m.folder = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
    const std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
    const auto dot = file.find_last_of('.');
    if (dot == std::string::npos) {
        m.base = file;
    } else {
        m.base = file.substr(0, dot);
        m.extension = geoio::ToLower(file.substr(dot));
    }
    return m;
}

// Counts the edges crossed by a ray from p towards greater x; an odd count means inside. For the
// square (0,0), (0,4), (4,4), (4,0) and p = (1,2), the edge at x = 0 is not crossed and the one at
// x = 4 is, so the result is true.
bool PointInRing(const GeoPath& ring, GeoCoordinate p) {
    bool inside = false;
    for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const auto& a = ring[i];
        const auto& b = ring[j];
        // One end must lie above p.y and the other not, so a corner shared by two edges is not
        // counted twice. It also rules out horizontal edges, whose b.y - a.y would be a zero
        // divisor.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
}

// A Shapefile record as a geometry: polygon rings sorted into exteriors (clockwise in the file) and
// the holes inside them.
std::optional<GeoGeometry> ToGeometry(const SHPObject& obj) {
    const int n = obj.nVertices;
    // A null shape has no vertices; the caller counts it as a record without geometry.
    if (n <= 0) return std::nullopt;
    // Copies one part, which runs to the start of the next or, for the last, to the end of the
    // vertices. With 9 vertices and starts {0, 5}, part 0 is vertices 0 to 4 and part 1 is 5 to 8.
    // A record without parts is taken as a single one.
    auto path = [&](int part) {
        const int start = obj.nParts > 0 ? obj.panPartStart[part] : 0;
        const int end = (obj.nParts > 0 && part + 1 < obj.nParts) ? obj.panPartStart[part + 1] : n;
        GeoPath p;
        // Part starts come from the file, so a range outside the vertex arrays or running
        // backwards gives an empty path instead of being read.
        if (start < 0 || end > n || start > end) return p;
        p.reserve(static_cast<std::size_t>(end - start));
        for (int i = start; i < end; ++i) p.push_back({obj.padfX[i], obj.padfY[i]});
        return p;
    };
    switch (obj.nSHPType) {
    // The Z and M variants share the case of the plain type throughout: only x and y are taken,
    // heights and measures are dropped.
    case SHPT_POINT:
    case SHPT_POINTZ:
    case SHPT_POINTM: return GeoGeometry::MakePoint({obj.padfX[0], obj.padfY[0]});
    case SHPT_MULTIPOINT:
    case SHPT_MULTIPOINTZ:
    case SHPT_MULTIPOINTM: {
        GeoGeometry g{GeoGeometryType::MultiPoint, {}};
        // Each point becomes a member of its own, holding one path of one coordinate.
        for (int i = 0; i < n; ++i) g.members.push_back({GeoPath{{obj.padfX[i], obj.padfY[i]}}});
        return g;
    }
    case SHPT_ARC:
    case SHPT_ARCZ:
    case SHPT_ARCM: {
        const int parts = std::max(obj.nParts, 1);
        GeoGeometry g{parts == 1 ? GeoGeometryType::LineString : GeoGeometryType::MultiLineString, {}};
        for (int i = 0; i < parts; ++i) g.members.push_back({path(i)});
        return g;
    }
    case SHPT_POLYGON:
    case SHPT_POLYGONZ:
    case SHPT_POLYGONM: {
        const int parts = std::max(obj.nParts, 1);
        // Rings may come in any order, so holes are set aside until all the exteriors are known.
        std::vector<std::vector<GeoPath>> polygons;
        std::vector<GeoPath> holes;
        for (int i = 0; i < parts; ++i) {
            GeoPath ring = path(i);
            // A closed ring has at least 4 points, a triangle and its repeated first point. This
            // also drops the empty path of a bad part range.
            if (ring.size() < 4) continue;
            // A clockwise ring has a negative signed area. A ring with area 0 counts as an
            // exterior too.
            if (SignedRingArea(ring) <= 0.0) polygons.push_back({std::move(ring)});
            else holes.push_back(std::move(ring));
        }
        for (auto& hole : holes) {
            // A hole goes to the first exterior that contains its first vertex; the other vertices
            // are not tested.
            auto owner = std::find_if(polygons.begin(), polygons.end(),
                                      [&](const std::vector<GeoPath>& p) { return PointInRing(p[0], hole[0]); });
            if (owner != polygons.end()) owner->push_back(std::move(hole));
            else polygons.push_back({std::move(hole)});  // a lone counter-clockwise ring is an exterior too
        }
        if (polygons.empty()) return std::nullopt;
        // Braced initialisers are evaluated from left to right, so the size is read before
        // polygons is moved from.
        GeoGeometry g{polygons.size() == 1 ? GeoGeometryType::Polygon : GeoGeometryType::MultiPolygon, std::move(polygons)};
        // The exporter passes true to get the clockwise exteriors of the Shapefile format;
        // geometries in memory take the opposite setting.
        OrientRings(g, false);
        return g;
    }
    default: return std::nullopt;
    }
}

// Turns one .dbf cell into a typed value; an empty GeoAttributeValue stands for null. Texts go
// through the layer's decoder, since their encoding varies from file to file.
GeoAttributeValue ReadValue(DBFHandle dbf, int record, int field, DBFFieldType type, const ShapefileText& text) {
    // A character column has no null of its own in dBase: blanks are the empty text.
    if (type == FTString) {
        const char* v = DBFReadStringAttribute(dbf, record, field);
        return GeoAttributeValue::Text(text.Decode(v ? v : ""));
    }
    // Must come before the reads below: a blank number would otherwise be read as 0.
    if (DBFIsAttributeNULL(dbf, record, field)) return {};
    switch (type) {
    case FTInteger:
    // Integers are read as doubles as well, so a wide whole number does not have to fit an int.
    case FTDouble: return GeoAttributeValue::Number(DBFReadDoubleAttribute(dbf, record, field));
    case FTLogical: {
        const char* v = DBFReadLogicalAttribute(dbf, record, field);
        if (!v || !*v) return {};
        const char c = *v;
        if (c == 'T' || c == 't' || c == 'Y' || c == 'y') return GeoAttributeValue::Logical(true);
        if (c == 'F' || c == 'f' || c == 'N' || c == 'n') return GeoAttributeValue::Logical(false);
        // Any other mark, such as "?", means the value was not set.
        return {};
    }
    case FTDate: {
        const char* v = DBFReadStringAttribute(dbf, record, field);
        const std::string s = v ? std::string(geoio::Trim(v)) : std::string();
        // Eight digits YYYYMMDD become YYYY-MM-DD. Only the digits are checked, not whether such a
        // day exists; other content is kept as text rather than lost.
        if (s.size() == 8 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return GeoAttributeValue::Date(s.substr(0, 4) + "-" + s.substr(4, 2) + "-" + s.substr(6, 2));
        if (s.empty()) return {};
        return GeoAttributeValue::Text(text.Decode(s));
    }
    default: {
        const char* v = DBFReadStringAttribute(dbf, record, field);
        return GeoAttributeValue::Text(text.Decode(v ? v : ""));
    }
    }
}

// shapelib reports its reasons through a hook without context; a thread-local keeps the last one for
// the error message (and off the console).
thread_local std::string shapelibMessage;
// Line breaks at the end are removed so that Reason() can put the text in brackets within a longer
// message.
void RememberShapelibError(const char* message) {
    shapelibMessage = message ? message : "";
    while (!shapelibMessage.empty() && (shapelibMessage.back() == '\n' || shapelibMessage.back() == '\r'))
        shapelibMessage.pop_back();
}
// Starts from the default hooks because shapelib also does its file access and memory handling
// through them; only the error hook is replaced.
SAHooks QuietHooks() {
    SAHooks hooks;
    SASetupDefaultHooks(&hooks);
    hooks.Error = RememberShapelibError;
    return hooks;
}
std::string Reason() { return shapelibMessage.empty() ? std::string() : " (" + shapelibMessage + ")"; }

// Unpacks one member to disk. A write failure is rethrown as GeoImportError, so that callers get
// the same type as for a damaged archive.
void WriteMember(ZipReader& zip, std::size_t index, const fs::path& target, std::size_t maxBytes) {
    const auto bytes = zip.Read(index, maxBytes);
    if (auto result = engine::Files::WriteDurably(target, bytes); !result)
        throw GeoImportError("ShapefilePackageLoader: cannot unpack: " + result.error);
}

}  // namespace

std::vector<Layer> ShapefilePackageLoader::LoadFromZip(const std::string& zipPath) {
    return LoadFromZipBytes(geoio::ReadFileCapped(zipPath, geoio::kMaxFileBytes, "ShapefilePackageLoader"), zipPath);
}

std::vector<Layer> ShapefilePackageLoader::LoadFromZipBytes(std::vector<std::uint8_t> bytes, const std::string& zipPath) {
    ZipReader zip(std::move(bytes), "ShapefilePackageLoader: " + zipPath);
    std::vector<Member> members;
    members.reserve(zip.Count());
    // members[i] describes archive entry i, so an index found in this list can be passed straight
    // to zip.Read.
    for (std::size_t i = 0; i < zip.Count(); ++i) members.push_back(Split(zip.Name(i)));

    // Declared outside the loop, so it outlives the shapelib handles, which are closed at the end
    // of each pass, even when a record throws.
    engine::TempDirectory scratch("TarviskImport_");
    std::vector<Layer> layers;
    for (std::size_t i = 0; i < members.size(); ++i) {
        const Member& shp = members[i];
        // A member named just ".shp" has an empty base and cannot be matched with companions.
        if (shp.extension != ".shp" || shp.base.empty()) continue;
        const std::string label = zip.Name(i);
        // Finds the member with the same folder and base but another extension. "a/Roads.shp"
        // takes "a/Roads.DBF" but not "b/Roads.dbf". If the archive holds several matches, the
        // first is used.
        auto companion = [&](std::string_view extension) -> std::optional<std::size_t> {
            for (std::size_t j = 0; j < members.size(); ++j)
                if (members[j].extension == extension && members[j].folder == shp.folder && members[j].base == shp.base)
                    return j;
            return std::nullopt;
        };
        const auto shx = companion(".shx");
        const auto dbf = companion(".dbf");
        // The .shx and .dbf are required, while .prj and .cpg are optional. When both required
        // ones are absent, the message names the .shx.
        if (!shx || !dbf)
            throw GeoImportError("ShapefilePackageLoader: " + zipPath + ": '" + label + "' has no " +
                                 (!shx ? std::string(".shx") : std::string(".dbf")) + " beside it");

        // Fixed names in a folder of our own: nothing the archive names reaches the file system.
        const fs::path base = scratch.Resolve("layer" + std::to_string(i));
        WriteMember(zip, i, base.string() + ".shp", geoio::kMaxFileBytes);
        WriteMember(zip, *shx, base.string() + ".shx", geoio::kMaxFileBytes);
        WriteMember(zip, *dbf, base.string() + ".dbf", geoio::kMaxFileBytes);
        std::optional<std::string> projection;
        if (const auto prj = companion(".prj")) {
            const auto text = zip.Read(*prj, kMaxPrjBytes);
            projection = std::string(text.begin(), text.end());
        }
        std::optional<std::string> codePage;
        if (const auto cpg = companion(".cpg")) {
            const auto text = zip.Read(*cpg, 1024);
            // Surrounding white space, such as a closing line break, is trimmed so that the bare
            // encoding name remains.
            codePage = std::string(geoio::Trim(std::string_view(reinterpret_cast<const char*>(text.data()), text.size())));
        }

        SAHooks hooks = QuietHooks();
        // The message is kept per thread and outlasts a layer, so without this an error could
        // quote the reason of an earlier one.
        shapelibMessage.clear();
        std::unique_ptr<SHPInfo, ShpClose> shpFile(SHPOpenLL(base.string().c_str(), "rb", &hooks));
        if (!shpFile)
            throw GeoImportError("ShapefilePackageLoader: " + zipPath + ": '" + label + "' is not a readable Shapefile" +
                                 Reason());
        std::unique_ptr<DBFInfo, DbfClose> dbfFile(DBFOpenLL((base.string() + ".dbf").c_str(), "rb", &hooks));
        if (!dbfFile)
            throw GeoImportError("ShapefilePackageLoader: " + zipPath + ": the attribute table of '" + label +
                                 "' is not readable" + Reason());
        int entities = 0, shapeType = 0;
        double minBound[4], maxBound[4];
        SHPGetInfo(shpFile.get(), &entities, &shapeType, minBound, maxBound);
        const int records = DBFGetRecordCount(dbfFile.get());
        // Row r of the table belongs to shape r, so 9 rows for 10 shapes cannot be paired. Surplus
        // rows are accepted and not read.
        if (records < entities)
            throw GeoImportError("ShapefilePackageLoader: " + zipPath + ": the attribute table of '" + label + "' has " +
                                 std::to_string(records) + " records for " + std::to_string(entities) + " shapes");

        const ShapefileText text(codePage);
        Layer layer;
        layer.Name = shp.base;
        layer.ProjectionWkt = projection;
        layer.Notes.push_back("text encoding: " + text.Description());
        // Null when there is no .prj or PROJ cannot use it. The record loop then accepts the
        // coordinates only if they can pass for longitude and latitude.
        const auto transform = ProjectionHelper::BuildTransformationToWgs84(projection);

        const int fieldCount = DBFGetFieldCount(dbfFile.get());
        std::vector<std::string> fieldNames(static_cast<std::size_t>(std::max(fieldCount, 0)));
        std::vector<DBFFieldType> fieldTypes(fieldNames.size());
        for (int f = 0; f < fieldCount; ++f) {
            char name[XBASE_FLDNAME_LEN_READ + 1] = {};
            int width = 0, decimals = 0;
            fieldTypes[f] = DBFGetFieldInfo(dbfFile.get(), f, name, &width, &decimals);
            // The native type decides for dates, so ReadValue gets FTDate whatever type
            // DBFGetFieldInfo returned for the column.
            if (DBFGetNativeFieldType(dbfFile.get(), f) == 'D') fieldTypes[f] = FTDate;
            fieldNames[f] = text.Decode(name);
        }

        bool skipped = false;
        int withoutGeometry = 0;
        for (int r = 0; r < entities; ++r) {
            std::unique_ptr<SHPObject, ObjDestroy> obj(SHPReadObject(shpFile.get(), r));
            if (!obj)
                throw GeoImportError("ShapefilePackageLoader: " + zipPath + ": record " + std::to_string(r + 1) + " of '" +
                                     label + "' cannot be read (the .shp is damaged or cut short)" + Reason());
            auto geometry = ToGeometry(*obj);
            if (!geometry) {
                ++withoutGeometry;
                continue;
            }
            // The layer takes the type of its first geometry. Later records can differ, since one
            // polygon gives Polygon and several give MultiPolygon.
            if (!layer.GeometryType) layer.GeometryType = geometry->TypeName();
            if (transform) {
                try {
                    geometry = ProjectionHelper::ReprojectGeometry(*geometry, transform.get());
                } catch (const GeoImportError& e) {
                    // Adds the record to the message, counted from 1, as the helper knows nothing
                    // of files or records.
                    throw GeoImportError("ShapefilePackageLoader: " + zipPath + ": record " + std::to_string(r + 1) +
                                         " of '" + label + "': " + e.what());
                }
            } else if (!ProjectionHelper::LooksLikeWgs84(&*geometry)) {
                engine::Log::Warning("ShapefilePackageLoader: skipping '" + shp.base +
                                     "' - projected coordinates but no readable .prj");
                // Breaks out of the record loop and then drops the whole layer, including features
                // already read: an easting such as 500000 shows that the earlier values were not
                // degrees either. The remaining Shapefiles are still read.
                skipped = true;
                break;
            }
            Feature feature;
            feature.Geometry = std::move(*geometry);
            for (int f = 0; f < fieldCount; ++f)
                feature.Attributes.Set(fieldNames[f], ReadValue(dbfFile.get(), r, f, fieldTypes[f], text));
            layer.Features.push_back(std::move(feature));
        }
        if (skipped) continue;
        if (withoutGeometry > 0)
            layer.Notes.push_back(std::to_string(withoutGeometry) + " records without geometry left out");
        layers.push_back(std::move(layer));
    }
    return layers;
}

}  // namespace tarvisk
