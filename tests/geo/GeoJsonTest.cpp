/*
 * Checks GeoJSON in both directions. Import tests feed text through Load and look at how
 * geometries are sorted into point, line and polygon layers, with properties kept as text. Export
 * tests turn work items into a file through a GeoFrame, then examine it three ways: as raw text,
 * as parsed JSON and through the importer back to world positions.
 */
#include "geo/GeoTestSupport.h"

#include "engine/log/Log.h"
#include "engine/log/LogCapture.h"
#include "geo/GeoJsonExporter.h"
#include "geo/GeoJsonImporter.h"
#include "guidance/Utils.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tarvisk {
namespace {

namespace fs = std::filesystem;

using engine::LogLevel;

class GeoJson : public ::testing::Test {
protected:
    void SetUp() override { engine::Log::SetConsoleEnabled(false); }
    // The path is passed along with the text because its stem names the layers, "parcels" giving
    // "parcels_points", and because log messages quote it.
    static std::vector<Layer> Load(const std::string& text) { return GeoJsonImporter::LoadFromText(text, "/d/parcels.geojson"); }
};

TEST_F(GeoJson, MembersInAnyOrderAndPropertiesAsText) {
    engine::LogCapture log;
    // The collection's own "type" comes after its features: still a collection of two.
    const auto layers = Load(R"({"features": [
      {"geometry": {"coordinates": [21, 52, 110], "type": "Point"}, "type": "Feature",
       "properties": {"n": 12, "s": "a\"b", "a": [1, {"x": 2}], "o": {"k": [1]}, "z": null, "t": true, "n": 13}},
      {"type": "Feature", "properties": null, "geometry": {"type": "Point", "coordinates": [1, 2]}}],
      "type": "FeatureCollection"})");
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_EQ(layers[0].Name, "parcels_points");
    ASSERT_EQ(layers[0].Features.size(), 2u);
    const auto& a = layers[0].Features[0].Attributes;
    // Seven members give six attributes, since "n" occurs twice. The later value 13 replaces 12
    // but keeps the first position.
    ASSERT_EQ(a.Size(), 6u);
    EXPECT_EQ(a.Entries()[0].first, "n");
    EXPECT_EQ(a.Find("n")->text, "13");
    EXPECT_EQ(a.Find("s")->text, "a\"b");
    // Nested arrays and objects are kept as compact JSON text without the spaces of the source.
    EXPECT_EQ(a.Find("a")->text, "[1,{\"x\":2}]");
    EXPECT_EQ(a.Find("o")->text, "{\"k\":[1]}");
    EXPECT_EQ(a.Find("z")->text, "null");
    EXPECT_EQ(a.Find("t")->text, "true");
    // Null properties mean no attributes and are not an error.
    EXPECT_TRUE(layers[0].Features[1].Attributes.Empty());
    // The third coordinate, 110, is dropped: points are kept in two dimensions.
    EXPECT_EQ(layers[0].Features[0].Geometry, GeoGeometry::MakePoint({21, 52}));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "GeoJsonImporter: loaded /d/parcels.geojson \xE2\x80\x94 2 points, 0 lines, 0 polygons"));
}

TEST_F(GeoJson, GeometryKinds) {
    const auto layers = Load(R"({"type": "Feature", "properties": {"id": "7"}, "geometry": {"type": "GeometryCollection",
      "geometries": [
        {"type": "Point", "coordinates": [1, 2]},
        {"type": "LineString", "coordinates": [[0, 0], [1, 1]]},
        {"type": "LineString", "coordinates": [[0, 0]]},
        {"type": "Polygon", "coordinates": [[[0, 0], [1, 0], [0, 0]]]},
        {"type": "MultiPolygon", "coordinates": [
           [[[0, 0], [0, 1], [1, 1], [1, 0], [0, 0]], [[0.2, 0.2], [0.4, 0.2], [0.4, 0.4], [0.2, 0.2]]],
           [[[5, 5], [6, 5], [6, 6], [5, 5]]]]},
        {"type": "MultiPoint", "coordinates": [[1, 1], ["x", 2], [3, 3]]},
        {"type": "MultiLineString", "coordinates": [[[0, 0], [1, 0]], [[2, 2]]]}]}})");
    ASSERT_EQ(layers.size(), 3u);
    // One Point plus two from the MultiPoint; the position with "x" in it is skipped without
    // losing its neighbours.
    EXPECT_EQ(layers[0].Features.size(), 3u);
    // One LineString plus one part of the MultiLineString. The two lines with a single position
    // are left out.
    EXPECT_EQ(layers[1].Features.size(), 2u);
    // Both come from the MultiPolygon, one feature per polygon. The lone Polygon has a ring of
    // just three positions, closing one included, and is dropped.
    ASSERT_EQ(layers[2].Features.size(), 2u);
    const auto& first = layers[2].Features[0];
    ASSERT_EQ(first.Geometry.members[0].size(), 2u);  // one hole
    // Read rings are counter-clockwise outside, clockwise inside: the area is positive whatever the file's order.
    EXPECT_GT(SignedRingArea(first.Geometry.members[0][0]), 0.0);
    EXPECT_LT(SignedRingArea(first.Geometry.members[0][1]), 0.0);
    // Splitting a collection copies the parent's properties to each resulting feature.
    for (const auto& l : layers)
        for (const auto& f : l.Features) EXPECT_EQ(f.Attributes.Find("id")->text, "7");
}

TEST_F(GeoJson, BareGeometryEmptyAndBrokenText) {
    // The text starts with a UTF-8 byte order mark, which must be skipped before parsing. A bare
    // geometry has no feature around it, hence no attributes.
    const auto bare = Load("\xEF\xBB\xBF{\"type\": \"LineString\", \"coordinates\": [[0, 0], [1, 1]]}");
    ASSERT_EQ(bare.size(), 1u);
    EXPECT_EQ(bare[0].Name, "parcels_lines");
    EXPECT_TRUE(bare[0].Features[0].Attributes.Empty());
    engine::LogCapture log;
    // Blank text is treated as an empty file: a warning and no layers, where broken text throws.
    EXPECT_TRUE(Load("  \n").empty());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "GeoJsonImporter: empty file: /d/parcels.geojson"));
    // A cut-off object, a hundred nested arrays, and a ring whose last position [0,1] differs from
    // its first [0,0]. Rings and lines that are too short are merely skipped, but an unclosed ring
    // rejects the whole text.
    for (const std::string text : {std::string("{\"type\": \"Feature\""), std::string(100, '[') + std::string(100, ']'),
                                   std::string(R"({"type":"Polygon","coordinates":[[[0,0],[1,0],[1,1],[0,1]]]})")}) {
        EXPECT_THROW(Load(text), GeoImportError) << text.substr(0, 40);
    }
}

TEST(GeoJsonString, EscapesEveryControlCharacter) {
    EXPECT_EQ(GeoJsonExporter::JsonString(std::nullopt), "null");
    EXPECT_EQ(GeoJsonExporter::JsonString(std::string("a\\b\"c\nd\re\tf")), "\"a\\\\b\\\"c\\nd\\re\\tf\"");
    std::string all;
    // Appending one character at a time keeps the zero byte in the string; a C string literal
    // would end there.
    for (int c = 0; c < 0x20; ++c) all += static_cast<char>(c);
    all += "\x7F" "\xC5\x81";
    const std::string written = GeoJsonExporter::JsonString(all);
    EXPECT_NE(written.find("\\u0000\\u0001"), std::string::npos);
    EXPECT_NE(written.find("\\u001f"), std::string::npos);
    // The parser must give back the exact bytes, including 0x7F and the two-byte UTF-8 character
    // added after the control range.
    EXPECT_EQ(nlohmann::json::parse(written).get<std::string>(), all);
}

class GeoJsonExport : public ::testing::Test {
protected:
    void SetUp() override { engine::Log::SetConsoleEnabled(false); }
    engine::TempDirectory dir;
    GeoFrame frame{geotest::WarsawOrigin()};
};

TEST_F(GeoJsonExport, WritesTheCollectionAndReadsBack) {
    ExportItem area(ExportItem::ItemType::Area, "pole \"1\"\nnowe");
    // Clockwise in the work: written counter-clockwise.
    area.AreaData = SerializableAreaObject{std::vector<engine::Vector3>{{0, 0, 0}, {0, 0, 100}, {100, 0, 100}, {100, 0, 0}},
                                           10000.0f, 0, "x"};
    // Two corners cannot form a ring, so this item is written with a null geometry; its absent
    // name becomes null as well.
    ExportItem tiny(ExportItem::ItemType::Area, std::nullopt);
    tiny.AreaData = SerializableAreaObject{std::vector<engine::Vector3>{{0, 0, 0}, {1, 0, 0}}, 0, 0, {}};
    ExportItem path(ExportItem::ItemType::Path, "ab");
    path.PathData = SerializableReferencePath{std::vector<engine::Vector3>{{0, 0, 0}, {50, 0, 50}}, {}, {}, 1.5f, "ab"};
    // A path with a single position is no line and also ends up with a null geometry.
    ExportItem onePoint(ExportItem::ItemType::Path, "one");
    onePoint.PathData = SerializableReferencePath{std::vector<engine::Vector3>{{0, 0, 0}}, {}, {}, 0, "one"};
    ExportItem point(ExportItem::ItemType::Point, "p");
    point.PointData = SerializablePointObject{{10, 0, 20}, "p"};
    // This order fixes the indexes used on the parsed document: 1 and 3 are the items without a
    // usable shape.
    const std::vector<ExportItem> items{area, tiny, path, onePoint, point};
    const fs::path out = dir.Resolve("e.geojson");
    engine::LogCapture log;
    // On success the exporter returns the path it wrote to.
    ASSERT_EQ(GeoJsonExporter::Export(out.string(), &items, &frame), out.string());
    EXPECT_TRUE(log.Contains(LogLevel::Info, "GeoJsonExporter: exported to " + out.string()));
    const std::string text = geotest::ReadText(out);
    ASSERT_TRUE(text.starts_with("\xEF\xBB\xBF{\n  \"type\": \"FeatureCollection\",\n  \"features\": [\n    {\n"));
    EXPECT_TRUE(text.ends_with("    }\n  ]\n}\n"));
    EXPECT_NE(text.find("    },\n    {\n"), std::string::npos);
    EXPECT_NE(text.find("\"name\": \"pole \\\"1\\\"\\nnowe\","), std::string::npos);
    EXPECT_NE(text.find("\"name\": null,"), std::string::npos);
    // Numbers carry two decimals, and the line break right after the value shows that area_m2
    // closes the properties.
    EXPECT_NE(text.find("\"area_m2\": 10000.00\n"), std::string::npos);
    EXPECT_NE(text.find("\"offset\": 1.50\n"), std::string::npos);
    EXPECT_EQ(text.find("\"geometry\": null") != std::string::npos, true);
    // Steps over the three bytes of the byte order mark checked above.
    const auto doc = nlohmann::json::parse(text.substr(3));
    // Items without a shape still count as features, so nothing disappears from the file.
    ASSERT_EQ(doc["features"].size(), 5u);
    EXPECT_TRUE(doc["features"][1]["geometry"].is_null());
    EXPECT_TRUE(doc["features"][3]["geometry"].is_null());
    // RFC 7946: the exterior ring counter-clockwise.
    GeoPath ring;
    for (const auto& c : doc["features"][0]["geometry"]["coordinates"][0]) ring.push_back({c[0].get<double>(), c[1].get<double>()});
    // Four corners plus the first one repeated to close the ring.
    EXPECT_EQ(ring.size(), 5u);
    EXPECT_GT(SignedRingArea(ring), 0.0);

    const auto layers = GeoJsonImporter::LoadFromFile(out.string());
    // Five features went out and three come back, one per layer: the importer makes nothing of a
    // null geometry.
    ASSERT_EQ(layers.size(), 3u);
    EXPECT_EQ(layers[0].Features.size(), 1u);
    EXPECT_EQ(layers[1].Features.size(), 1u);
    EXPECT_EQ(layers[2].Features.size(), 1u);
    EXPECT_EQ(layers[2].Features[0].Attributes.Find("name")->text, "pole \"1\"\nnowe");
    // Here x is the longitude and y the latitude, while LatLonToWorld takes the latitude first, so
    // the two are swapped in the call below.
    const auto& p = layers[0].Features[0].Geometry.members[0][0][0];
    const engine::Vector3 back = frame.LatLonToWorld(p.y, p.x, 0.0f);
    EXPECT_NEAR(back.x, 10.0f, 1e-3);
    EXPECT_NEAR(back.z, 20.0f, 1e-3);
}

}  // namespace
}  // namespace tarvisk
