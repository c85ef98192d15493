/*
 * Gives two views of a loaded GeoFile, neither of which changes it. InspectJson walks layers,
 * features and members and writes what it finds as indented JSON, followed by the log lines.
 * ToExportItems walks the file twice: first for a coordinate to anchor a UTM frame, then to
 * project each feature's points into that frame and build one export item per non-empty member.
 */
#include "tools/tarvisk-geo/GeoInspect.h"

#include "geo/GeoFileManager.h"
#include "geo/GeoFrame.h"
#include "geo/GeoIo.h"
#include "guidance/Utils.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace tarvisk::tools {

namespace {

using Json = nlohmann::ordered_json;

Json Coordinate(const GeoCoordinate& c) { return Json::array({c.x, c.y}); }

Json Value(const GeoAttributeValue& v) {
    switch (v.kind) {
    case GeoAttributeValue::Kind::Missing: return nullptr;
    case GeoAttributeValue::Kind::Text:
    case GeoAttributeValue::Kind::Date: return v.text;
    // JSON cannot express infinity or NaN, so such numbers come out as null, just like a missing
    // value.
    case GeoAttributeValue::Kind::Number: return std::isfinite(v.number) ? Json(v.number) : Json(nullptr);
    case GeoAttributeValue::Kind::Logical: return v.logical;
    }
    return nullptr;
}

const char* LevelName(engine::LogLevel level) {
    switch (level) {
    case engine::LogLevel::Info: return "info";
    case engine::LogLevel::Warning: return "warning";
    case engine::LogLevel::Error: return "error";
    }
    return "info";
}

}  // namespace

// The JSON type keeps insertion order, so the order of the assignments below is the order of the
// keys in the output.
std::string InspectJson(const GeoFile& file, const std::vector<engine::LogLine>& log) {
    Json root = Json::object();
    root["file"] = file.FilePath;
    Json layers = Json::array();
    for (const Layer& layer : file.Layers) {
        Json l = Json::object();
        l["name"] = layer.Name;
        l["geometryType"] = layer.GeometryType ? Json(*layer.GeometryType) : Json(nullptr);
        l["projectionWkt"] = layer.ProjectionWkt ? Json(*layer.ProjectionWkt) : Json(nullptr);
        l["notes"] = layer.Notes;
        l["featureCount"] = layer.Features.size();
        Json features = Json::array();
        for (const Feature& f : layer.Features) {
            Json j = Json::object();
            j["geometryType"] = f.Geometry.TypeName();
            Json members = Json::array();
            // These point into the file and span all members and paths of the feature, passing
            // over empty paths. A polygon with a ring of 5 and a hole of 4 points gives sizes [5,
            // 4], and last is the hole's final point.
            const GeoCoordinate* first = nullptr;
            const GeoCoordinate* last = nullptr;
            for (const auto& member : f.Geometry.members) {
                Json sizes = Json::array();
                for (const auto& path : member) {
                    sizes.push_back(path.size());
                    if (!path.empty()) {
                        if (!first) first = &path.front();
                        last = &path.back();
                    }
                }
                members.push_back(std::move(sizes));
            }
            j["members"] = std::move(members);
            j["first"] = first ? Coordinate(*first) : Json(nullptr);
            j["last"] = last ? Coordinate(*last) : Json(nullptr);
            Json attributes = Json::object();
            // Should a key occur twice, the later value replaces the earlier one in its place.
            for (const auto& [key, value] : f.Attributes.Entries()) attributes[key] = Value(value);
            j["attributes"] = std::move(attributes);
            features.push_back(std::move(j));
        }
        l["features"] = std::move(features);
        layers.push_back(std::move(l));
    }
    root["layers"] = std::move(layers);
    Json lines = Json::array();
    for (const auto& line : log) lines.push_back(Json{{"level", LevelName(line.level)}, {"text", line.text}});
    root["log"] = std::move(lines);
    // Text from the file may hold invalid UTF-8, on which dump would throw by default; the replace
    // handler writes a replacement character instead.
    return root.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

// Without any coordinate in the file the result has no origin and no items, so a caller must check
// before using origin. If there are items, origin is set.
ConvertedWork ToExportItems(const GeoFile& file) {
    ConvertedWork work;
    const GeoCoordinate* anchor = nullptr;
    for (const Layer& layer : file.Layers) {
        for (const Feature& f : layer.Features)
            if (!f.Geometry.Empty()) {
                // The loops run on to the end, but only the first coordinate in file order is
                // kept.
                for (const auto& member : f.Geometry.members)
                    for (const auto& path : member)
                        if (!anchor && !path.empty()) anchor = &path.front();
            }
    }
    if (!anchor) return work;
    SerializableUtmObject origin;
    // Zones are 6 degrees wide and numbered from 1 at longitude -180: 13.4 gives floor(193.4 / 6)
    // + 1 = 33. Longitude 180 would give 61, which the clamp brings back to 60. The anchor's zone
    // serves the whole file.
    origin.UtmZone = std::clamp(static_cast<std::int32_t>(std::floor((anchor->x + 180.0) / 6.0)) + 1, 1, 60);
    UtmCoordinates grid = Utils::LatLonToUtm(anchor->y, anchor->x, origin.UtmZone);
    // A southern origin is kept in the northern form (negative northing), as the work frame keeps it.
    if (anchor->y < 0.0) grid.northing -= 10000000.0;
    origin.EZero = grid.easting;
    origin.NZero = grid.northing;
    work.origin = origin;
    const GeoFrame frame(origin);

    // Coordinates hold longitude in x and latitude in y, while the frame takes latitude first,
    // hence the swapped arguments. Heights are set to 0.
    auto world = [&](const GeoPath& path) {
        std::vector<engine::Vector3> points;
        points.reserve(path.size());
        for (const auto& c : path) points.push_back(frame.LatLonToWorld(c.y, c.x, 0.0f));
        return points;
    };
    for (const Layer& layer : file.Layers) {
        // Counts within the layer and includes features without geometry, so the number in a note
        // or default name matches the feature's place in its layer.
        int number = 0;
        for (const Feature& f : layer.Features) {
            ++number;
            // The key is matched in any letter case, and the first match with a displayable value
            // wins; a match without one is passed over. If none is found, each item gets a default
            // name.
            std::optional<std::string> name;
            for (const auto& [key, value] : f.Attributes.Entries())
                if (geoio::ToLower(key) == "name" && value.Display()) {
                    name = *value.Display();
                    break;
                }
            const std::string where = layer.Name + " #" + std::to_string(number);
            const auto& g = f.Geometry;
            const bool multi = g.members.size() > 1;
            // The split members share the feature's name if it has one; otherwise their default
            // names differ by member number.
            if (multi) work.lost.push_back(where + ": a " + g.TypeName() + " of " + std::to_string(g.members.size()) +
                                           " members goes out as " + std::to_string(g.members.size()) + " objects");
            int index = 0;
            for (const auto& member : g.members) {
                ++index;
                if (member.empty()) continue;
                // The second member of the third feature gets 3.2, while a feature with a single
                // member gets just 3. Empty members are skipped but still counted.
                const std::string id = std::to_string(number) + (multi ? "." + std::to_string(index) : "");
                switch (g.type) {
                case GeoGeometryType::Polygon:
                case GeoGeometryType::MultiPolygon: {
                    SerializableAreaObject area;
                    std::vector<engine::Vector3> ring = world(member[0]);
                    // Drops the closing point that repeats the first, so a square given as 5
                    // points is stored as 4. The size test keeps a ring of one point from becoming
                    // empty.
                    if (ring.size() > 1 && ring.front() == ring.back()) ring.pop_back();
                    // The absolute value makes the area independent of the ring's direction. It
                    // has to be computed before the ring is moved away on the next line.
                    area.area2DValue = static_cast<float>(std::abs(Utils::GetPolygonArea(ring)));
                    area.outlinePoints = std::move(ring);
                    area.name = name ? name : GeoFileManager::GenerateDefaultName(GeoObjectType::Polygon, id);
                    // Paths after the first are the holes; they are counted for the note and
                    // otherwise dropped.
                    if (member.size() > 1)
                        work.lost.push_back(where + ": " + std::to_string(member.size() - 1) +
                                            " holes left out (a boundary has none)");
                    // The item takes its name before the area is moved into it; the other way
                    // round, the name would be read from a moved-from object.
                    ExportItem item(ExportItem::ItemType::Area, area.name);
                    item.AreaData = std::move(area);
                    work.items.push_back(std::move(item));
                    break;
                }
                case GeoGeometryType::LineString:
                case GeoGeometryType::MultiLineString: {
                    SerializableReferencePath path;
                    // Only the member's first path is used, and a closed line keeps its repeated
                    // end point, unlike a boundary.
                    path.mainPath = world(member[0]);
                    path.pathName = name ? name : GeoFileManager::GenerateDefaultName(GeoObjectType::LineString, id);
                    ExportItem item(ExportItem::ItemType::Path, path.pathName);
                    item.PathData = std::move(path);
                    work.items.push_back(std::move(item));
                    break;
                }
                case GeoGeometryType::Point:
                case GeoGeometryType::MultiPoint: {
                    SerializablePointObject point;
                    // Takes the first position of the member's first path; each member of a
                    // multi-point becomes an item of its own.
                    point.position = world(member[0]).front();
                    point.name = name ? name : GeoFileManager::GenerateDefaultName(GeoObjectType::Point, id);
                    ExportItem item(ExportItem::ItemType::Point, point.name);
                    item.PointData = std::move(point);
                    work.items.push_back(std::move(item));
                    break;
                }
                }
            }
        }
    }
    // Items stand in file order, by layer, feature and member, and the notes in lost follow the
    // same walk.
    return work;
}

}  // namespace tarvisk::tools
