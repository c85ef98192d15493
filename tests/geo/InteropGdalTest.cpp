/*
 * Checks the geo importers, the exporters and the tarvisk-geo tool against GDAL, in both
 * directions. For import, ogr2ogr turns two small GeoJSON sources into Shapefile, KML and GeoJSON
 * files in a temporary folder, and the tests compare what the importers load with the known
 * corners. For export, items in world coordinates are written out, GDAL reads the files back, and
 * each point is compared with the conversion done by the same frame. The base SetUp has to run
 * first: it writes the sources, or skips the test when the GDAL programs are missing.
 */
#include "geo/GeoTestSupport.h"

#include "engine/log/Log.h"
#include "geo/GeoFileManager.h"
#include "geo/GeoJsonExporter.h"
#include "geo/KmlExporter.h"
#include "geo/ShapefileExporter.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <sstream>

// Files made by GDAL (ogr2ogr) read by the importers, and every export opened by GDAL (ogrinfo,
// ogr2ogr) with its features and coordinates compared.

namespace tarvisk {
namespace {

namespace fs = std::filesystem;
using geotest::Quote;
using geotest::RunCommand;

// Applied to longitude and latitude separately. The grid fixtures go into EPSG:2180 and back to
// degrees, so this also has to cover the rounding of both conversions.
constexpr double kDegreeTolerance = 1e-8;  // about a millimetre

// The source all GDAL fixtures are made from: a parcel with a hole, a parcel of two parts, a
// headland line and a well, in WGS 84.
constexpr const char* kSource = R"({"type": "FeatureCollection", "features": [
 {"type": "Feature", "properties": {"name": "Działka 7/2", "crop": "wheat"}, "geometry": {"type": "Polygon", "coordinates": [
   [[21.000, 52.200], [21.010, 52.200], [21.010, 52.206], [21.000, 52.206], [21.000, 52.200]],
   [[21.002, 52.202], [21.002, 52.204], [21.004, 52.204], [21.004, 52.202], [21.002, 52.202]]]}},
 {"type": "Feature", "properties": {"name": "Łąka", "crop": "grass"}, "geometry": {"type": "MultiPolygon", "coordinates": [
   [[[21.020, 52.200], [21.030, 52.200], [21.030, 52.205], [21.020, 52.200]]],
   [[[21.040, 52.200], [21.050, 52.200], [21.050, 52.205], [21.040, 52.200]]]]}}]})";
// A Shapefile layer holds a single kind of geometry, so this mix of a line and a point is
// converted to KML alone. The three vertices of the headland are counted again in the KMZ test.
constexpr const char* kLines = R"({"type": "FeatureCollection", "features": [
 {"type": "Feature", "properties": {"name": "headland"}, "geometry": {"type": "LineString", "coordinates": [[21.0, 52.199], [21.01, 52.199], [21.02, 52.1995]]}},
 {"type": "Feature", "properties": {"name": "well"}, "geometry": {"type": "Point", "coordinates": [21.005, 52.207]}}]})";

// Googletest builds a new fixture object for each test, so every test has its own folder and file
// names can repeat between tests.
class InteropGdal : public ::testing::Test {
protected:
    // GTEST_SKIP returns from this function, so the sources are written only when both programs
    // were found. A derived SetUp carries on after the return and has to ask IsSkipped itself.
    void SetUp() override {
        engine::Log::SetConsoleEnabled(false);
        if (!geotest::HaveTool("ogr2ogr") || !geotest::HaveTool("ogrinfo"))
            GTEST_SKIP() << "GDAL's ogr2ogr/ogrinfo are not installed (scripts/install-deps test installs gdal-bin)";
        geotest::WriteText(dir.Resolve("parcels.geojson"), kSource);
        geotest::WriteText(dir.Resolve("lines.geojson"), kLines);
    }
    // The arguments go into a shell command as they are, so paths must come in through Quote.
    // GDAL's error text is merged into the output to show up in the failure message. The assertion
    // leaves this helper, not the calling test.
    void Ogr(const std::string& arguments) {
        const auto r = RunCommand("ogr2ogr " + arguments + " 2>&1");
        ASSERT_EQ(r.status, 0) << arguments << "\n" << r.out;
    }
    // What GDAL reads from a file, as GeoJSON.
    nlohmann::json GdalRead(const std::string& source) {
        // /vsistdout/ makes GDAL write to standard output, which is parsed as JSON below. Error
        // output is dropped because a single warning line mixed in would spoil the document.
        const auto r = RunCommand("ogr2ogr -f GeoJSON /vsistdout/ " + source + " 2>/dev/null");
        EXPECT_EQ(r.status, 0) << source;
        // With exceptions switched off, unreadable output gives a discarded value whose
        // is_object() is false. Callers need that check before they index into the result.
        return nlohmann::json::parse(r.out, nullptr, false);
    }
    // Several layers merged into one collection (GeoJSON holds one layer).
    nlohmann::json GdalReadLayers(const std::string& source, const std::vector<std::string>& layers) {
        nlohmann::json all = {{"type", "FeatureCollection"}, {"features", nlohmann::json::array()}};
        for (const auto& layer : layers) {
            // The layer name follows the source as a separate argument of ogr2ogr. Features are
            // collected in the order of the layers asked for.
            const auto doc = GdalRead(source + " " + layer);
            EXPECT_TRUE(doc.is_object()) << source << " " << layer;
            // Indexing a discarded document by key would throw. The failure is already recorded,
            // so the loop goes on and the other layers are still read.
            if (doc.is_object())
                for (const auto& f : doc["features"]) all["features"].push_back(f);
        }
        return all;
    }
    std::string OgrInfo(const std::string& source) {
        // The options open the source read-only and list all layers with their features. The text
        // is returned after a failure too, so later searches in it may add failures of their own.
        const auto r = RunCommand("ogrinfo -ro -al " + source + " 2>&1");
        EXPECT_EQ(r.status, 0) << source << "\n" << r.out;
        return r.out;
    }
    engine::TempDirectory dir;
};

// Longitude is in x and latitude in y, the order GeoJSON and KML use.
void ExpectNear(const GeoCoordinate& c, double lon, double lat, const std::string& what) {
    EXPECT_NEAR(c.x, lon, kDegreeTolerance) << what;
    EXPECT_NEAR(c.y, lat, kDegreeTolerance) << what;
}

// Checks the two parcels as read back from any format; `multiAsOne`: the multi-polygon stays one feature.
void ExpectParcels(const std::vector<Feature>& features, bool multiAsOne) {
    // The parcel with the hole is one feature. The other counts once when kept whole, 1 + 1 = 2,
    // and once per part when split, 1 + 2 = 3.
    ASSERT_EQ(features.size(), multiAsOne ? 2u : 3u);
    const auto& holed = features[0].Geometry;
    ASSERT_EQ(holed.type, GeoGeometryType::Polygon);
    // A member is a list of rings, the outer one first and the holes after it.
    ASSERT_EQ(holed.members[0].size(), 2u);
    // Four corners and the repeated first one.
    EXPECT_EQ(holed.members[0][0].size(), 5u);
    // A positive area means counter-clockwise. The outer ring has to come out that way and the
    // hole the opposite way, even from a Shapefile, which stores them the other way round.
    EXPECT_GT(SignedRingArea(holed.members[0][0]), 0.0);
    EXPECT_LT(SignedRingArea(holed.members[0][1]), 0.0);
    // The ring may start at another corner or have been reversed on the way, so the corner
    // opposite the source's first point is searched for instead of read at a fixed index.
    bool corner = false;
    for (const auto& c : holed.members[0][0])
        if (std::abs(c.x - 21.010) < kDegreeTolerance && std::abs(c.y - 52.206) < kDegreeTolerance) corner = true;
    EXPECT_TRUE(corner);
    if (multiAsOne) {
        EXPECT_EQ(features[1].Geometry.type, GeoGeometryType::MultiPolygon);
        EXPECT_EQ(features[1].Geometry.members.size(), 2u);
    }
}

TEST_F(InteropGdal, ShapefilePackagesInTheNationalGridAndInWgs84) {
    const fs::path grid = dir.Resolve("grid"), wgs = dir.Resolve("wgs");
    // The grid coordinates are metres, so the degree checks further down pass only if the importer
    // converts them back. The encoding is set because letters such as Ł and ą do not exist in
    // Latin-1.
    Ogr("-f 'ESRI Shapefile' -t_srs EPSG:2180 -lco ENCODING=UTF-8 " + Quote(grid) + " " + Quote(dir.Resolve("parcels.geojson")) +
        " -nln parcels");
    // The condition matches no feature, which leaves a layer with its files but without records.
    Ogr("-f 'ESRI Shapefile' -t_srs EPSG:2180 -where '1=0' " + Quote(grid) + " " + Quote(dir.Resolve("parcels.geojson")) +
        " -nln empty");
    Ogr("-f 'ESRI Shapefile' -lco ENCODING=UTF-8 " + Quote(wgs) + " " + Quote(dir.Resolve("parcels.geojson")) + " -nln parcels");
    // Upper-case members inside a folder of the archive, as agency portals pack them.
    geotest::WriteZip(dir.Resolve("grid.zip"), geotest::FolderMembers(grid, "export/EPSG2180/", true));
    geotest::WriteZip(dir.Resolve("wgs.zip"), geotest::FolderMembers(wgs));

    const auto gridFile = GeoFileManager::LoadFile(dir.Resolve("grid.zip").string());
    ASSERT_TRUE(gridFile);
    ASSERT_EQ(gridFile->Layers.size(), 2u);
    // EMPTY is expected first although it was written second. The indexes below depend on this
    // order.
    const Layer& empty = gridFile->Layers[0];
    const Layer& parcels = gridFile->Layers[1];
    EXPECT_EQ(empty.Name, "EMPTY");
    EXPECT_FALSE(empty.GeometryType);
    EXPECT_TRUE(empty.Features.empty());
    EXPECT_EQ(parcels.Name, "PARCELS");
    ASSERT_TRUE(parcels.ProjectionWkt);
    // The layer keeps the projection text of its source, while its features, checked next, are
    // already in degrees.
    EXPECT_NE(parcels.ProjectionWkt->find("Poland_CS92"), std::string::npos);
    // The layer is a Polygon layer even though its second feature is a MultiPolygon.
    EXPECT_EQ(parcels.GeometryType, "Polygon");
    ExpectParcels(parcels.Features, true);
    EXPECT_EQ(parcels.Features[0].Attributes.Find("name")->text, "Działka 7/2");
    EXPECT_EQ(parcels.Features[1].Attributes.Find("name")->text, "Łąka");
    // Attributes keep the column order of the table: name is entry 0 and crop entry 1.
    EXPECT_EQ(parcels.Features[1].Attributes.Entries()[1].first, "crop");

    const auto wgsFile = GeoFileManager::LoadFile(dir.Resolve("wgs.zip").string());
    ASSERT_TRUE(wgsFile);
    ASSERT_EQ(wgsFile->Layers.size(), 1u);
    ExpectParcels(wgsFile->Layers[0].Features, true);
    // Second part, outer ring, first point: the start of the second triangle in the source.
    ExpectNear(wgsFile->Layers[0].Features[1].Geometry.members[1][0][0], 21.040, 52.200, "second part");
}

TEST_F(InteropGdal, KmlKmzAndGeoJsonMadeByGdal) {
    Ogr("-f KML " + Quote(dir.Resolve("parcels.kml")) + " " + Quote(dir.Resolve("parcels.geojson")));
    Ogr("-f KML " + Quote(dir.Resolve("lines.kml")) + " " + Quote(dir.Resolve("lines.geojson")));
    // This option makes GDAL wind the rings by the right-hand rule and write seven decimals, which
    // loses nothing of the source's three.
    Ogr("-f GeoJSON -lco RFC7946=YES " + Quote(dir.Resolve("gdal.geojson")) + " " + Quote(dir.Resolve("parcels.geojson")));
    // The upper-case extension and the folder inside the archive both have to be accepted.
    geotest::WriteZip(dir.Resolve("field.KMZ"), {{"files/doc.kml", geotest::ReadBytes(dir.Resolve("lines.kml"))}});

    const auto kml = GeoFileManager::LoadFile(dir.Resolve("parcels.kml").string());
    ASSERT_TRUE(kml);
    ASSERT_EQ(kml->Layers.size(), 1u);
    EXPECT_EQ(kml->Layers[0].Name, "parcels_polygons");
    // In KML the multi-polygon arrives as two features, so index 2 below is its second part, which
    // still carries the name of the whole.
    ExpectParcels(kml->Layers[0].Features, false);
    EXPECT_EQ(kml->Layers[0].Features[2].Attributes.Find("name")->text, "Łąka");

    const auto kmz = GeoFileManager::LoadFile(dir.Resolve("field.KMZ").string());
    ASSERT_TRUE(kmz);
    ASSERT_EQ(kmz->Layers.size(), 2u);
    // The layer is named after the archive, not after doc.kml inside it, and points come before
    // lines.
    EXPECT_EQ(kmz->Layers[0].Name, "field_points");
    ExpectNear(kmz->Layers[0].Features[0].Geometry.members[0][0][0], 21.005, 52.207, "well");
    EXPECT_EQ(kmz->Layers[1].Features[0].Geometry.members[0][0].size(), 3u);

    const auto json = GeoFileManager::LoadFile(dir.Resolve("gdal.geojson").string());
    ASSERT_TRUE(json);
    ASSERT_EQ(json->Layers.size(), 1u);
    ExpectParcels(json->Layers[0].Features, false);
}

// Adds one export item of each kind and the frame that places them on the globe. Compare picks the
// expected item by position, so the order area, path, point in the list must stay.
class InteropGdalExport : public InteropGdal {
protected:
    void SetUp() override {
        InteropGdal::SetUp();
        // A skip in the base SetUp ends just that function, so without this check the items would
        // be built for a test that does not run.
        if (IsSkipped()) return;
        // Quotes, an ampersand, angle brackets and Polish letters make the name depend on correct
        // escaping and encoding in all three formats.
        ExportItem area(ExportItem::ItemType::Area, "Pole \"Za rzeką\" & <łąka>");
        // The stored area agrees with the outline: the shoelace sum over x and z gives (30000 +
        // 75000) / 2 = 52500. The outline does not repeat its first corner.
        area.AreaData = SerializableAreaObject{
            std::vector<engine::Vector3>{{0, 0, 0}, {0, 0, 200}, {150, 0, 250}, {300, 0, 0}}, 52500.0f, 0, {}};
        ExportItem path(ExportItem::ItemType::Path, "AB 1");
        // The 3.25 is looked for again as the OFFSET column of the exported Shapefile.
        path.PathData = SerializableReferencePath{std::vector<engine::Vector3>{{-10, 0, -10}, {400, 0, 35}, {800, 0, 90}},
                                                  {}, {}, 3.25f, {}};
        ExportItem point(ExportItem::ItemType::Point, "studnia");
        point.PointData = SerializablePointObject{{42.5f, 0, -17.25f}, {}};
        items = {area, path, point};
    }
    // GDAL's reading of the export, compared with the items: names, kinds and every coordinate.
    void Compare(const nlohmann::json& doc, const std::string& what) {
        ASSERT_TRUE(doc.is_object()) << what;
        std::vector<nlohmann::json> features;
        for (const auto& f : doc["features"]) features.push_back(f);
        ASSERT_EQ(features.size(), 3u) << what;
        // Compares point by point in order, so a reversed path fails. The assertion on the size
        // leaves just the lambda, and the remaining features are still checked.
        auto expect = [&](const nlohmann::json& coords, const std::vector<engine::Vector3>& points, const std::string& which) {
            ASSERT_EQ(coords.size(), points.size()) << what << " " << which;
            for (std::size_t i = 0; i < points.size(); ++i) {
                // The expected position comes from the same frame the exporter was given. This
                // tests the writing and reading of coordinates, not the projection itself.
                const LatLon ll = frame.WorldToLatLon(points[i]);
                EXPECT_NEAR(coords[i][0].get<double>(), ll.longitude, kDegreeTolerance) << what << " " << which << " " << i;
                EXPECT_NEAR(coords[i][1].get<double>(), ll.latitude, kDegreeTolerance) << what << " " << which << " " << i;
            }
        };
        for (const auto& f : features) {
            const auto& g = f["geometry"];
            const std::string type = g["type"].get<std::string>();
            std::string name;
            // The spelling of the key differs between the formats. If none of the three is
            // present, the name stays empty and the comparison below fails.
            for (const auto& [k, v] : f["properties"].items())
                if (k == "name" || k == "NAME" || k == "Name") name = v.get<std::string>();
            if (type == "Polygon") {
                EXPECT_EQ(name, *items[0].Name) << what;
                const auto& ring = g["coordinates"][0];
                const auto& corners = *items[0].AreaData->outlinePoints;
                // Four corners in the item give five points in the ring, the last one repeating
                // the first.
                ASSERT_EQ(ring.size(), corners.size() + 1) << what;
                EXPECT_EQ(ring.front(), ring.back()) << what;
                // Every corner once, whichever way round and from wherever the format starts the ring.
                for (std::size_t i = 0; i + 1 < ring.size(); ++i) {
                    // No match means that the point has moved. The loop leaves out the closing
                    // point, which was compared with the first one above.
                    int matches = 0;
                    for (const auto& corner : corners) {
                        const LatLon ll = frame.WorldToLatLon(corner);
                        if (std::abs(ring[i][0].get<double>() - ll.longitude) < kDegreeTolerance &&
                            std::abs(ring[i][1].get<double>() - ll.latitude) < kDegreeTolerance)
                            ++matches;
                    }
                    EXPECT_EQ(matches, 1) << what << " ring point " << i;
                }
            } else if (type == "LineString") {
                EXPECT_EQ(name, *items[1].Name) << what;
                expect(g["coordinates"], *items[1].PathData->mainPath, "path");
            } else if (type == "Point") {
                EXPECT_EQ(name, *items[2].Name) << what;
                // A GeoJSON point is a bare pair of numbers, so it is wrapped in an array to look
                // like a line of one point.
                expect(nlohmann::json::array({g["coordinates"]}), {items[2].PointData->position}, "point");
            } else {
                ADD_FAILURE() << what << ": unexpected " << type;
            }
        }
    }
    std::vector<ExportItem> items;
    GeoFrame frame{geotest::WarsawOrigin()};
};

TEST_F(InteropGdalExport, EveryExportOpensInGdal) {
    const fs::path kml = dir.Resolve("e.kml"), json = dir.Resolve("e.geojson"), zip = dir.Resolve("e.zip");
    ASSERT_TRUE(KmlExporter::Export(kml.string(), &items, &frame));
    ASSERT_TRUE(GeoJsonExporter::Export(json.string(), &items, &frame));
    ASSERT_TRUE(ShapefileExporter::ExportToZip(zip.string(), &items, &frame));

    const std::string kmlInfo = OgrInfo(Quote(kml));
    EXPECT_NE(kmlInfo.find("Layer name: Areas"), std::string::npos) << kmlInfo;
    EXPECT_NE(kmlInfo.find("Layer name: Paths"), std::string::npos);
    EXPECT_NE(kmlInfo.find("Layer name: Points"), std::string::npos);
    const std::string jsonInfo = OgrInfo(Quote(json));
    // GeoJSON puts all kinds into one layer, so the three items are counted together.
    EXPECT_NE(jsonInfo.find("Feature Count: 3"), std::string::npos) << jsonInfo;
    // Through /vsizip/ GDAL opens the Shapefiles inside the archive without unpacking it.
    const std::string zipInfo = OgrInfo(Quote("/vsizip/" + zip.string()));
    for (const char* layer : {"Layer name: areas", "Layer name: paths", "Layer name: points"})
        EXPECT_NE(zipInfo.find(layer), std::string::npos) << layer << "\n" << zipInfo;
    // The decimals printed follow the definition of the column, so a change of its precision fails
    // here even when the value stays the same.
    EXPECT_NE(zipInfo.find("AREA_M2 (Real) = 52500.00000000"), std::string::npos) << zipInfo;
    EXPECT_NE(zipInfo.find("OFFSET (Real) = 3.25000000"), std::string::npos);

    Compare(GdalReadLayers(Quote(kml), {"Areas", "Paths", "Points"}), "KML");
    Compare(GdalRead(Quote(json)), "GeoJSON");
    Compare(GdalReadLayers(Quote("/vsizip/" + zip.string()), {"areas", "paths", "points"}), "Shapefile");
}

// The ring orientation each format asks for, as GDAL sees it: the Shapefile's exterior clockwise in
// the file, the GeoJSON exterior counter-clockwise.
TEST_F(InteropGdalExport, RingOrientationPerFormat) {
    const fs::path json = dir.Resolve("o.geojson"), zip = dir.Resolve("o.zip");
    ASSERT_TRUE(GeoJsonExporter::Export(json.string(), &items, &frame));
    ASSERT_TRUE(ShapefileExporter::ExportToZip(zip.string(), &items, &frame));
    // Gathers the outer ring of every Polygon into one path. That is a single ring here because
    // the items contain one area.
    auto ring = [](const nlohmann::json& doc) {
        GeoPath r;
        for (const auto& f : doc["features"])
            if (f["geometry"]["type"] == "Polygon")
                for (const auto& c : f["geometry"]["coordinates"][0]) r.push_back({c[0].get<double>(), c[1].get<double>()});
        return r;
    };
    // Straight from the file text, GDAL not rewinding it.
    EXPECT_GT(SignedRingArea(ring(nlohmann::json::parse(geotest::ReadText(json).substr(3)))), 0.0);
    // The Shapefile's exterior in the order GDAL finds it in the file, through ogrinfo's WKT.
    const std::string info = OgrInfo("-geom=YES " + Quote("/vsizip/" + zip.string()) + " areas");
    const auto at = info.find("POLYGON ((");
    ASSERT_NE(at, std::string::npos) << info;
    GeoPath raw;
    // The opening text is 10 characters long, so the numbers start at at + 10 and run up to the
    // closing brackets. With "POLYGON ((21 52,22 52))" at 0 the brackets are at 21, which leaves
    // 21 - 0 - 10 = 11 characters.
    std::istringstream in(info.substr(at + 10, info.find("))", at) - at - 10));
    std::string pair;
    while (std::getline(in, pair, ',')) {
        std::istringstream p(pair);
        GeoCoordinate c;
        p >> c.x >> c.y;
        raw.push_back(c);
    }
    ASSERT_EQ(raw.size(), 5u);
    // A negative area means clockwise, the opposite of the GeoJSON check above.
    EXPECT_LT(SignedRingArea(raw), 0.0);
}

TEST_F(InteropGdal, ToolInspectsAndConverts) {
    const fs::path tool = geotest::GeoToolPath();
    // A missing tool is a failure, unlike missing GDAL programs, which skip the test.
    ASSERT_FALSE(tool.empty()) << "tarvisk-geo is not built (expected at <build>/src/tools/tarvisk-geo)";
    const fs::path grid = dir.Resolve("grid");
    Ogr("-f 'ESRI Shapefile' -t_srs EPSG:2180 -lco ENCODING=UTF-8 " + Quote(grid) + " " + Quote(dir.Resolve("parcels.geojson")) +
        " -nln parcels");
    geotest::WriteZip(dir.Resolve("grid.zip"), geotest::FolderMembers(grid));
    // Error output is not merged here, since the standard output has to parse as JSON.
    const auto inspect = RunCommand(Quote(tool) + " inspect " + Quote(dir.Resolve("grid.zip")));
    ASSERT_EQ(inspect.status, 0);
    // The ordered variant keeps the keys as written. Plain json sorts them, and crop would then
    // come before name in the check of the first attribute.
    const auto doc = nlohmann::ordered_json::parse(inspect.out);
    ASSERT_EQ(doc["layers"].size(), 1u);
    const auto& layer = doc["layers"][0];
    EXPECT_EQ(layer["name"], "parcels");
    EXPECT_EQ(layer["geometryType"], "Polygon");
    EXPECT_TRUE(layer["projectionWkt"].is_string());
    EXPECT_EQ(layer["notes"][0], "text encoding: UTF-8 (from the .cpg)");
    // One member with two rings, the outer one and the hole, of five points each.
    EXPECT_EQ(layer["features"][0]["members"], nlohmann::ordered_json::parse("[[5, 5]]"));
    EXPECT_EQ(layer["features"][1]["geometryType"], "MultiPolygon");
    EXPECT_EQ(layer["features"][0]["attributes"].begin().key(), "name");
    EXPECT_NEAR(layer["features"][0]["first"][0].get<double>(), 21.0, kDegreeTolerance);
    EXPECT_NEAR(layer["features"][0]["first"][1].get<double>(), 52.2, kDegreeTolerance);
    EXPECT_EQ(doc["log"].back()["text"], "Loading file: " + dir.Resolve("grid.zip").string() + ". Layers: 1");

    for (const char* out : {"c.geojson", "c.kml", "c.zip"}) {
        const auto convert = RunCommand(Quote(tool) + " convert " + Quote(dir.Resolve("grid.zip")) + " " + Quote(dir.Resolve(out)) + " 2>&1");
        ASSERT_EQ(convert.status, 0) << out << "\n" << convert.out;
        // The tool converts the parcel without its hole and reports how many holes it dropped.
        EXPECT_NE(convert.out.find("1 holes left out"), std::string::npos) << convert.out;
        const std::string source = std::string(out) == "c.zip" ? "/vsizip/" + dir.Resolve(out).string() : dir.Resolve(out).string();
        const auto back = GdalRead(Quote(source));
        ASSERT_TRUE(back.is_object()) << out;
        ASSERT_EQ(back["features"].size(), 3u) << out;  // the holed parcel and both parts of the other
        // Looser than kDegreeTolerance: 1e-6 degrees of latitude are about 11 centimetres.
        EXPECT_NEAR(back["features"][0]["geometry"]["coordinates"][0][0][0].get<double>(), 21.0, 1e-6) << out;
    }
    // No file of this name was written, so this is the case of a missing input.
    const auto refused = RunCommand(Quote(tool) + " inspect " + Quote(dir.Resolve("parcels.geojson").string() + ".zip") + " 2>&1");
    EXPECT_EQ(refused.status, 1);
    const auto broken = RunCommand("echo nonsense > " + Quote(dir.Resolve("b.zip")) + "; " + Quote(tool) + " inspect " + Quote(dir.Resolve("b.zip")) + " 2>&1");
    EXPECT_EQ(broken.status, 1);
    EXPECT_NE(broken.out.find("not a readable ZIP archive"), std::string::npos) << broken.out;
    // One line break in the combined output means that the error is reported as a single line.
    EXPECT_EQ(std::count(broken.out.begin(), broken.out.end(), '\n'), 1) << broken.out;
}

}  // namespace
}  // namespace tarvisk
