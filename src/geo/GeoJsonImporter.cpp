/*
 * Turns GeoJSON text into at most three layers, one per geometry kind. LoadFromFile reads the
 * bytes and hands them to LoadFromText, which parses the whole document into a tree before walking
 * it. ParseFeature gathers the attributes, then ParseGeometryObject goes down through collections
 * and multi-geometries and adds one single-part feature per usable part to a Lists passed along by
 * reference. Parts of the wrong shape are left out without a message, while broken JSON, too much
 * nesting or an unclosed polygon ring ends the load with a GeoImportError.
 */
#include "geo/GeoJsonImporter.h"

#include "engine/log/Log.h"
#include "geo/GeoIo.h"

#include <nlohmann/json.hpp>

#include <optional>

namespace tarvisk {

namespace {

using Json = nlohmann::ordered_json;

// Filled during the walk and moved into layers at its end. Within each kind, features keep the
// order they have in the document.
struct Lists {
    std::vector<Feature> points, lines, polygons;
};

// Thrown by the parser callback. It does not derive from Json::exception, so LoadFromText can
// report excess nesting apart from bad syntax.
struct TooDeep {};

std::optional<GeoCoordinate> ParseCoordTuple(const Json& tuple) {
    if (!tuple.is_array() || tuple.size() < 2 || !tuple[0].is_number() || !tuple[1].is_number()) return std::nullopt;
    return GeoCoordinate{tuple[0].get<double>(), tuple[1].get<double>()};
}

// Entries that are not coordinates are dropped, so the path can be shorter than the array. Callers
// therefore test the size of the result, not that of the JSON array.
GeoPath ParseCoordArray(const Json& array) {
    GeoPath path;
    if (!array.is_array()) return path;
    path.reserve(array.size());
    for (const Json& tuple : array)
        if (auto c = ParseCoordTuple(tuple)) path.push_back(*c);
    return path;
}

std::optional<GeoGeometry> ParsePolygonCoords(const Json& rings, const std::string& filePath) {
    if (!rings.is_array() || rings.empty()) return std::nullopt;
    std::vector<GeoPath> parsed;
    for (std::size_t i = 0; i < rings.size(); ++i) {
        GeoPath ring = ParseCoordArray(rings[i]);
        // A closed ring repeats its first position, so even a triangle needs four. A shorter outer
        // ring (index 0) drops the whole polygon; a shorter hole is skipped and the polygon kept.
        if (ring.size() < 4) {
            if (i == 0) return std::nullopt;
            continue;
        }
        // Unlike a short ring, an open one throws, and nothing in the walk catches it, so the load
        // returns no layers at all.
        if (!RingClosed(ring))
            throw GeoImportError("GeoJsonImporter: " + filePath +
                                 ": a polygon ring is not closed (its first and last positions differ)");
        parsed.push_back(std::move(ring));
    }
    GeoGeometry polygon = GeoGeometry::MakePolygon(std::move(parsed));
    OrientRings(polygon, false);
    return polygon;
}

// The string "12" and the number 12 both become the text 12, since strings are taken without their
// quotes. The replace handler keeps dump from throwing on text that is not valid UTF-8.
std::string PropertyText(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Calls itself for the members of a collection; the nesting limit applied while parsing also
// bounds this recursion. Every part of a collection or multi-geometry gets its own copy of the
// same attributes.
void ParseGeometryObject(const Json& geom, const GeoAttributes& attributes, Lists& lists, const std::string& filePath) {
    if (!geom.is_object()) return;
    auto typeIt = geom.find("type");
    if (typeIt == geom.end() || !typeIt->is_string()) return;
    const std::string type = typeIt->get<std::string>();
    if (type == "GeometryCollection") {
        auto members = geom.find("geometries");
        if (members == geom.end() || !members->is_array()) return;
        for (const Json& member : *members) ParseGeometryObject(member, attributes, lists, filePath);
        return;
    }
    auto coordsIt = geom.find("coordinates");
    if (coordsIt == geom.end() || !coordsIt->is_array()) return;
    const Json& coords = *coordsIt;
    if (type == "Point") {
        if (auto c = ParseCoordTuple(coords)) lists.points.push_back({GeoGeometry::MakePoint(*c), attributes});
    } else if (type == "LineString") {
        GeoPath line = ParseCoordArray(coords);
        if (line.size() >= 2) lists.lines.push_back({GeoGeometry::MakeLineString(std::move(line)), attributes});
    } else if (type == "Polygon") {
        if (auto p = ParsePolygonCoords(coords, filePath)) lists.polygons.push_back({std::move(*p), attributes});
    } else if (type == "MultiPoint") {
        for (const Json& tuple : coords)
            if (auto c = ParseCoordTuple(tuple)) lists.points.push_back({GeoGeometry::MakePoint(*c), attributes});
    } else if (type == "MultiLineString") {
        for (const Json& part : coords) {
            GeoPath line = ParseCoordArray(part);
            if (line.size() >= 2) lists.lines.push_back({GeoGeometry::MakeLineString(std::move(line)), attributes});
        }
    } else if (type == "MultiPolygon") {
        for (const Json& part : coords)
            if (auto p = ParsePolygonCoords(part, filePath)) lists.polygons.push_back({std::move(*p), attributes});
    }
}

void ParseFeature(const Json& feature, Lists& lists, const std::string& filePath) {
    if (!feature.is_object()) return;
    GeoAttributes attributes;
    if (auto props = feature.find("properties"); props != feature.end() && props->is_object())
        for (const auto& [key, value] : props->items()) attributes.Set(key, GeoAttributeValue::Text(PropertyText(value)));
    // A feature with a null geometry passes this test but adds nothing, as ParseGeometryObject
    // returns on anything that is not an object.
    if (auto geom = feature.find("geometry"); geom != feature.end()) ParseGeometryObject(*geom, attributes, lists, filePath);
}

}  // namespace

std::vector<Layer> GeoJsonImporter::LoadFromFile(const std::string& filePath) {
    auto bytes = geoio::ReadFileCapped(filePath, geoio::kMaxFileBytes, "GeoJsonImporter");
    // The view points into bytes, which lives until LoadFromText has returned; the layers hold
    // their own copies.
    return LoadFromText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), filePath);
}

std::vector<Layer> GeoJsonImporter::LoadFromText(std::string_view text, const std::string& filePath) {
    // The byte-order mark goes first, so that a file holding nothing else counts as empty below.
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    if (geoio::Trim(text).empty()) {
        engine::Log::Warning("GeoJsonImporter: empty file: " + filePath);
        return {};
    }
    Json root;
    try {
        // The callback bounds the nesting before anything deeper is built.
        Json::parser_callback_t depthLimit = [](int depth, Json::parse_event_t, Json&) {
            if (depth > kMaxDepth) throw TooDeep{};
            return true;
        };
        root = Json::parse(text.begin(), text.end(), depthLimit);
    } catch (const TooDeep&) {
        throw GeoImportError("GeoJsonImporter: " + filePath + ": nested deeper than " + std::to_string(kMaxDepth) + " levels");
    } catch (const Json::exception& e) {
        throw GeoImportError("GeoJsonImporter: " + filePath + ": not valid JSON (" + e.what() + ")");
    }

    Lists lists;
    // Stays empty when the root is not an object or has no text type. Such a document reaches the
    // last branch, where it adds nothing, so valid JSON of another sort gives no layers and no
    // exception.
    std::string type;
    if (root.is_object())
        if (auto it = root.find("type"); it != root.end() && it->is_string()) type = it->get<std::string>();
    if (type == "FeatureCollection") {
        if (auto features = root.find("features"); features != root.end() && features->is_array())
            for (const Json& feature : *features) ParseFeature(feature, lists, filePath);
    } else if (type == "Feature") {
        ParseFeature(root, lists, filePath);
    } else {
        ParseGeometryObject(root, GeoAttributes{}, lists, filePath);
    }

    const std::string stem = geoio::StemOf(filePath);
    std::vector<Layer> layers;
    // A kind without features gets no layer. With the stem "field", two points and one polygon
    // give "field_points" and then "field_polygons".
    auto add = [&](std::vector<Feature>& features, const char* suffix, const char* geometryType) {
        if (features.empty()) return;
        Layer layer;
        layer.Name = stem + suffix;
        layer.GeometryType = geometryType;
        layer.Features = std::move(features);
        layers.push_back(std::move(layer));
    };
    // The counts are taken before add moves the lists away, as the log line below needs them
    // afterwards.
    const std::size_t np = lists.points.size(), nl = lists.lines.size(), na = lists.polygons.size();
    add(lists.points, "_points", "Point");
    add(lists.lines, "_lines", "LineString");
    add(lists.polygons, "_polygons", "Polygon");
    engine::Log::Info("GeoJsonImporter: loaded " + filePath + " \xE2\x80\x94 " + std::to_string(np) + " points, " +
                      std::to_string(nl) + " lines, " + std::to_string(na) + " polygons");
    return layers;
}

}  // namespace tarvisk
