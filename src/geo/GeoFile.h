#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tarvisk {

// A file the importers cannot read whole: the message is one line, and no layer of the file is kept.
struct GeoImportError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct GeoCoordinate {
    double x = 0.0;  // longitude, or easting / world x
    double y = 0.0;  // latitude, or northing / world z

    friend bool operator==(const GeoCoordinate&, const GeoCoordinate&) = default;
};

using GeoPath = std::vector<GeoCoordinate>;

enum class GeoGeometryType : std::int32_t { Point, LineString, Polygon, MultiPoint, MultiLineString, MultiPolygon };

// One geometry of a feature. Every kind is a list of members, each a list of paths, so that one walk
// visits every coordinate: a point is one member of one one-coordinate path, a line string one member
// of one path, a polygon one member whose paths are its rings (exterior first, then the holes), and a
// multi-geometry one member per part.
struct GeoGeometry {
    GeoGeometryType type = GeoGeometryType::Point;
    std::vector<std::vector<GeoPath>> members;

    static GeoGeometry MakePoint(GeoCoordinate c) { return {GeoGeometryType::Point, {{GeoPath{c}}}}; }
    static GeoGeometry MakeLineString(GeoPath line) { return {GeoGeometryType::LineString, {{std::move(line)}}}; }
    static GeoGeometry MakePolygon(std::vector<GeoPath> rings) { return {GeoGeometryType::Polygon, {std::move(rings)}}; }

    // "Point", "LineString", "Polygon", "MultiPoint", "MultiLineString", "MultiPolygon".
    std::string TypeName() const;
    std::size_t CoordinateCount() const;
    bool Empty() const { return CoordinateCount() == 0; }

    friend bool operator==(const GeoGeometry&, const GeoGeometry&) = default;
};

const char* GeoGeometryTypeName(GeoGeometryType type);

// Ring helpers on (x, y) as a plane: the shoelace area, positive counter-clockwise.
double SignedRingArea(const GeoPath& ring);
// Outer rings counter-clockwise, holes clockwise (the mathematical sense, and GeoJSON's); with
// `outerClockwise` the reverse (the Shapefile's). Polygons and multi-polygons only.
void OrientRings(GeoGeometry& geometry, bool outerClockwise);
bool RingClosed(const GeoPath& ring);

// A dBase value as the Shapefile reader types it; KML and GeoJSON give text only.
struct GeoAttributeValue {
    enum class Kind : std::int32_t { Missing, Text, Number, Logical, Date };
    Kind kind = Kind::Missing;
    std::string text;     // Text; Date as YYYY-MM-DD
    double number = 0.0;  // Number
    bool logical = false; // Logical

    static GeoAttributeValue Text(std::string s) { return {Kind::Text, std::move(s), 0.0, false}; }
    static GeoAttributeValue Number(double v) { return {Kind::Number, {}, v, false}; }
    static GeoAttributeValue Logical(bool v) { return {Kind::Logical, {}, 0.0, v}; }
    static GeoAttributeValue Date(std::string s) { return {Kind::Date, std::move(s), 0.0, false}; }
    // The value as shown: text and dates as they are, numbers in the shortest form, "true"/"false";
    // nothing for a missing value.
    std::optional<std::string> Display() const;

    friend bool operator==(const GeoAttributeValue&, const GeoAttributeValue&) = default;
};

// A map kept in insertion order; setting a key again replaces its value where it stands.
class GeoAttributes {
public:
    using Entry = std::pair<std::string, GeoAttributeValue>;
    void Set(std::string key, GeoAttributeValue value);
    const GeoAttributeValue* Find(std::string_view key) const;
    const std::vector<Entry>& Entries() const { return entries; }
    std::size_t Size() const { return entries.size(); }
    bool Empty() const { return entries.empty(); }

    friend bool operator==(const GeoAttributes&, const GeoAttributes&) = default;

private:
    std::vector<Entry> entries;
};

struct Feature {
    GeoGeometry Geometry;  // WGS 84 longitude (x) and latitude (y) in degrees after loading
    GeoAttributes Attributes;
};

struct Layer {
    std::string Name;
    std::optional<std::string> ProjectionWkt;
    std::optional<std::string> GeometryType;
    std::vector<Feature> Features;
    // What the loader chose or noticed for this layer, for the user (the text encoding, dropped parts).
    std::vector<std::string> Notes;
};

struct GeoFile {
    std::string FilePath;
    std::vector<Layer> Layers;
};

}  // namespace tarvisk
