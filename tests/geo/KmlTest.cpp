/*
 * Tests how KML and KMZ become layers and how export items become KML. The import tests pass XML
 * text directly or write archives into a temporary folder, then check layers, attributes, log
 * lines and thrown errors. The export tests check the written text and load the file again with
 * the importer, so the two sides are held to each other. Log captures are created before the call
 * they observe.
 */
#include "geo/GeoTestSupport.h"

#include "engine/log/Log.h"
#include "engine/log/LogCapture.h"
#include "geo/KmlExporter.h"
#include "geo/KmlImporter.h"

#include <gtest/gtest.h>

namespace tarvisk {
namespace {

namespace fs = std::filesystem;

using engine::LogLevel;

class Kml : public ::testing::Test {
protected:
    void SetUp() override { engine::Log::SetConsoleEnabled(false); }

    // Wraps the body in a Document so that the tests can list bare placemarks. The path is there
    // for its name: the text is already in memory, and "field" becomes the prefix of the layer
    // names.
    std::vector<Layer> Load(const std::string& body, bool withNamespace = true) {
        const std::string text = std::string("<?xml version=\"1.0\"?>\n<kml") +
                                 (withNamespace ? " xmlns=\"http://www.opengis.net/kml/2.2\"" : "") + "><Document>" +
                                 body + "</Document></kml>";
        return KmlImporter::LoadFromText(text, "/x/field.kml");
    }
    engine::TempDirectory dir;
};

// The pointer refers into the vector passed in, so the vector has to outlive it. It is null when
// no layer has the name.
const Layer* Find(const std::vector<Layer>& layers, const std::string& name) {
    for (const auto& l : layers)
        if (l.Name == name) return &l;
    return nullptr;
}

TEST_F(Kml, PlacemarksToLayersWithAttributes) {
    engine::LogCapture log;
    const auto layers = Load(R"(
<Folder><Placemark><name>both</name><description>d</description>
  <ExtendedData><Data name="crop"><value>wheat</value></Data><Data name="crop"><value>rye</value></Data>
  <Data name="empty"/><Data name=""><value>x</value></Data></ExtendedData>
  <Point><coordinates>21.5,52.25,100</coordinates></Point>
  <Polygon><outerBoundaryIs><LinearRing><coordinates>0,0 1,0 1,1 0,0</coordinates></LinearRing></outerBoundaryIs></Polygon>
</Placemark></Folder>
<Placemark><name>multi</name><MultiGeometry>
  <Polygon><outerBoundaryIs><LinearRing><coordinates>0,0 1,0 1,1 0,0</coordinates></LinearRing></outerBoundaryIs></Polygon>
  <Polygon><outerBoundaryIs><LinearRing><coordinates>
     2,0	3,0
     3,1 2,0</coordinates></LinearRing></outerBoundaryIs>
     <innerBoundaryIs><LinearRing><coordinates>2.2,0.1 2.8,0.1 2.8,0.5 2.2,0.1</coordinates></LinearRing></innerBoundaryIs>
     <innerBoundaryIs><LinearRing><coordinates>2.2,0.1 2.8,0.1 2.2,0.1</coordinates></LinearRing></innerBoundaryIs>
  </Polygon>
  <Point><coordinates>5,6</coordinates></Point><MultiGeometry><Point><coordinates>7,8</coordinates></Point></MultiGeometry>
</MultiGeometry></Placemark>
<Placemark><LineString><coordinates>1,2</coordinates></LineString></Placemark>
<Placemark><LineString><coordinates>1,2 lone 3,4,5</coordinates></LineString></Placemark>
<Placemark><Polygon><outerBoundaryIs><LinearRing><coordinates>0,0 1,0 0,0</coordinates></LinearRing></outerBoundaryIs></Polygon></Placemark>
)");
    ASSERT_EQ(layers.size(), 3u);
    const Layer* points = Find(layers, "field_points");
    const Layer* lines = Find(layers, "field_lines");
    const Layer* polygons = Find(layers, "field_polygons");
    ASSERT_TRUE(points && lines && polygons);
    // Points come first in the list of layers.
    EXPECT_EQ(layers[0].Name, "field_points");
    EXPECT_EQ(points->GeometryType, "Point");
    // KML coordinates are degrees by definition, and no projection text is set.
    EXPECT_FALSE(points->ProjectionWkt);
    ASSERT_EQ(points->Features.size(), 2u);  // the point of "both" and the one of the multi-geometry
    const auto& a = points->Features[0].Attributes;
    // Name, description, crop and empty make four. The second crop shares the entry of the first,
    // and the Data element with an empty name is left out.
    ASSERT_EQ(a.Size(), 4u);
    EXPECT_EQ(a.Entries()[0].first, "name");
    EXPECT_EQ(a.Entries()[1].first, "description");
    // With a repeated key the later value wins.
    EXPECT_EQ(a.Find("crop")->text, "rye");
    // A Data element without a value is kept with empty text instead of being dropped.
    EXPECT_EQ(a.Find("empty")->text, "");
    // The third number, the altitude of 100, is not kept.
    EXPECT_EQ(points->Features[0].Geometry, GeoGeometry::MakePoint({21.5, 52.25}));
    ASSERT_EQ(lines->Features.size(), 1u);  // one coordinate is not a line; the lone number is skipped
    // Of "1,2 lone 3,4,5" the points 1,2 and 3,4 remain.
    EXPECT_EQ(lines->Features[0].Geometry.members[0][0].size(), 2u);
    // The placemark "both" adds nothing here: its polygon stands beside a point without a
    // MultiGeometry around them, and just the point is taken.
    ASSERT_EQ(polygons->Features.size(), 2u);  // from the multi-geometry only; three coordinates are no ring
    EXPECT_EQ(polygons->Features[1].Geometry.members[0].size(), 2u);  // the short hole is skipped
    // Features split out of a multi-geometry carry the attributes of their placemark.
    EXPECT_EQ(polygons->Features[1].Attributes.Find("name")->text, "multi");
    // The three escapes are the UTF-8 bytes of a long dash, and the counts are those of the
    // features kept, not of the geometries in the text.
    EXPECT_TRUE(log.Contains(LogLevel::Info, "KmlImporter: loaded /x/field.kml \xE2\x80\x94 2 points, 1 lines, 2 polygons"));
}

TEST_F(Kml, NoNamespaceReadsAlikeAndOtherNamespacesAreNotFound) {
    const std::string body = "<Placemark><Point><coordinates>1,2</coordinates></Point></Placemark>";
    EXPECT_EQ(Load(body, false).size(), 1u);
    // An unknown namespace is no error: the placemarks are not matched and the result is empty.
    const auto old = KmlImporter::LoadFromText(
        "<kml xmlns=\"http://earth.google.com/kml/2.1\"><Placemark><Point><coordinates>1,2</coordinates></Point>"
        "</Placemark></kml>",
        "old.kml");
    EXPECT_TRUE(old.empty());
}

TEST_F(Kml, FailuresThrowOneLine) {
    // The texts are complete documents because Load would close the unfinished one. The open ring
    // has four coordinates, enough for a ring, but ends at 0,1 instead of 0,0. That throws,
    // whereas a ring of three coordinates is silently skipped.
    const struct {
        const char* what;
        std::string text;
        const char* message;
    } cases[] = {
        {"malformed", "<kml><Placemark>", "malformed XML"},
        {"bad number", "<kml><Placemark><Point><coordinates>1,x2</coordinates></Point></Placemark></kml>", "unreadable number"},
        {"open ring",
         "<kml><Placemark><Polygon><outerBoundaryIs><LinearRing><coordinates>0,0 1,0 1,1 0,1</coordinates></LinearRing>"
         "</outerBoundaryIs></Polygon></Placemark></kml>",
         "not closed"},
    };
    for (const auto& c : cases) {
        try {
            KmlImporter::LoadFromText(c.text, "f.kml");
            // Reached when nothing was thrown. An exception of another type is not caught below
            // and fails the test as well.
            ADD_FAILURE() << c.what << ": no error";
        } catch (const GeoImportError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
            EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos) << c.what;
        }
    }
}

// Entities are neither loaded nor expanded: an external entity does not read the file it names, and a
// nest of entities does not grow.
TEST_F(Kml, EntitiesAreNeverExpanded) {
    // The file really exists, so an importer that loaded the entity would return "aSECRETb" as the
    // name.
    geotest::WriteText(dir.Resolve("secret.txt"), "SECRET");
    const std::string xxe = "<?xml version=\"1.0\"?><!DOCTYPE kml [<!ENTITY x SYSTEM \"file://" +
                            dir.Resolve("secret.txt").string() +
                            "\">]><kml><Placemark><name>a&x;b</name><Point><coordinates>1,2</coordinates></Point>"
                            "</Placemark></kml>";
    const auto layers = KmlImporter::LoadFromText(xxe, "xxe.kml");
    ASSERT_EQ(layers.size(), 1u);
    // The reference disappears and the text around it stays, so the document still loads.
    EXPECT_EQ(layers[0].Features[0].Attributes.Find("name")->text, "ab");

    // Ten to the eleventh "lol"s if expanded: refused as a whole instead.
    std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE kml [<!ENTITY a0 \"lol\">";
    // Each level refers ten times to the one below: a1 stands for 10 copies, a2 for 100, and so on
    // up to a11. The text itself stays under a kilobyte.
    for (int i = 1; i < 12; ++i) {
        laughs += "<!ENTITY a" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k) laughs += "&a" + std::to_string(i - 1) + ";";
        laughs += "\">";
    }
    laughs += "]><kml><Placemark><name>&a11;</name><Point><coordinates>1,2</coordinates></Point></Placemark></kml>";
    EXPECT_THROW(KmlImporter::LoadFromText(laughs, "laughs.kml"), GeoImportError);
}

TEST_F(Kml, KmzTakesTheFirstKmlMemberAnywhere) {
    const std::string first = "<kml><Placemark><Point><coordinates>1,2</coordinates></Point></Placemark></kml>";
    const std::string second = "<kml><Placemark><Point><coordinates>3,4</coordinates></Point></Placemark></kml>";
    // The first KML member sits in a folder, has an upper-case extension and follows a file of
    // another kind.
    geotest::WriteZip(dir.Resolve("f.kmz"), {{"images/a.png", {1, 2}},
                                             {"sub/doc.KML", {first.begin(), first.end()}},
                                             {"other.kml", {second.begin(), second.end()}}});
    const auto layers = KmlImporter::LoadFromFile(dir.Resolve("f.kmz").string());
    ASSERT_EQ(layers.size(), 1u);
    // Named after the archive, not after doc.KML.
    EXPECT_EQ(layers[0].Name, "f_points");
    // Coordinates 1,2 show that sub/doc.KML was taken, although other.kml comes first by name.
    EXPECT_EQ(layers[0].Features[0].Geometry, GeoGeometry::MakePoint({1, 2}));

    geotest::WriteZip(dir.Resolve("none.kmz"), {{"a.txt", {1}}});
    engine::LogCapture log;
    // An archive without KML gives an empty result and a warning, while a damaged one throws.
    EXPECT_TRUE(KmlImporter::LoadFromFile(dir.Resolve("none.kmz").string()).empty());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "KmlImporter: no .kml file found inside KMZ archive"));

    // The text begins like a ZIP archive and then breaks off. The space after \x04 is needed: b is
    // a hex digit and would otherwise become part of the escape.
    geotest::WriteText(dir.Resolve("broken.kmz"), "PK\x03\x04 broken");
    EXPECT_THROW(KmlImporter::LoadFromFile(dir.Resolve("broken.kmz").string()), GeoImportError);
}

class KmlExport : public ::testing::Test {
protected:
    void SetUp() override { engine::Log::SetConsoleEnabled(false); }
    engine::TempDirectory dir;
    GeoFrame frame{geotest::WarsawOrigin()};
};

TEST_F(KmlExport, DocumentLines) {
    std::vector<ExportItem> items;
    ExportItem area(ExportItem::ItemType::Area, "A & <B>");
    // The outline encloses 50 square units, not 1234.5678. The description checked below therefore
    // shows the stored area, rounded to one decimal, and not one worked out from the corners.
    area.AreaData = SerializableAreaObject{std::vector<engine::Vector3>{{0, 0, 0}, {10, 0, 0}, {10, 0, 10}}, 1234.5678f, 0, "A"};
    ExportItem shortPath(ExportItem::ItemType::Path, "p");
    // A single point is too short for a path.
    shortPath.PathData = SerializableReferencePath{std::vector<engine::Vector3>{{0, 0, 0}}, {}, {}, 0, "p"};
    ExportItem point(ExportItem::ItemType::Point, "it's \"q\"");
    point.PointData = SerializablePointObject{{0, 0, 0}, "q"};
    ExportItem unselected(ExportItem::ItemType::Point, "no");
    unselected.PointData = SerializablePointObject{};
    unselected.Selected = false;
    // The vector takes copies, so the items have to be complete by this line.
    items = {area, shortPath, point, unselected};
    const fs::path out = dir.Resolve("e.kml");
    // The export has to replace an existing file. Leftover text would break the checks of its
    // beginning or end.
    geotest::WriteText(out, "old content");
    engine::LogCapture log;
    ASSERT_EQ(KmlExporter::Export(out.string(), &items, &frame), out.string());
    EXPECT_TRUE(log.Contains(LogLevel::Info, "KmlExporter: exported to " + out.string()));
    const std::string text = geotest::ReadText(out);
    EXPECT_TRUE(text.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n"
                                 "<Document>\n<name>Tarvisk Export</name>\n<Style id=\"areaStyle\">\n"));
    EXPECT_NE(text.find("<name>A &amp; &lt;B&gt;</name>"), std::string::npos);
    EXPECT_NE(text.find("<description>Area: 1234.6 m\xC2\xB2</description>"), std::string::npos);
    // Together with the area's name this covers all five characters that XML has named escapes
    // for.
    EXPECT_NE(text.find("<name>it&apos;s &quot;q&quot;</name>"), std::string::npos);
    EXPECT_NE(text.find("<Folder>\n<name>Paths</name>\n</Folder>\n"), std::string::npos);  // its one path was too short
    EXPECT_EQ(text.find("<name>no</name>"), std::string::npos);
    EXPECT_TRUE(text.ends_with("</Document>\n</kml>\n"));
    // Read back: the ring closed by repeating its first point, the point where it was.
    const auto layers = KmlImporter::LoadFromFile(out.string());
    // Points and polygons. The empty Paths folder yields no layer, which puts the polygons at
    // index 1.
    ASSERT_EQ(layers.size(), 2u);
    const auto& ring = layers[1].Features[0].Geometry.members[0][0];
    // Three corners and the repeated first one.
    EXPECT_EQ(ring.size(), 4u);
    const LatLon o = frame.WorldToLatLon({0, 0, 0});
    EXPECT_NEAR(layers[0].Features[0].Geometry.members[0][0][0].x, o.longitude, 1e-9);
    EXPECT_NEAR(layers[0].Features[0].Geometry.members[0][0][0].y, o.latitude, 1e-9);
}

TEST_F(KmlExport, RefusalsAndFailures) {
    engine::LogCapture log;
    std::vector<ExportItem> none;
    // Missing items and a missing frame are refused with the same message, which is why two errors
    // are counted below.
    EXPECT_FALSE(KmlExporter::Export(dir.Resolve("a.kml").string(), nullptr, &frame));
    EXPECT_FALSE(KmlExporter::Export(dir.Resolve("a.kml").string(), &none, nullptr));
    EXPECT_EQ(log.Count(LogLevel::Error, "KmlExporter: items or UTM object is null"), 2u);
    // An empty list is refused too, but with a warning instead of an error.
    EXPECT_FALSE(KmlExporter::Export(dir.Resolve("a.kml").string(), &none, &frame));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "KmlExporter: no items selected for export"));
    ExportItem point(ExportItem::ItemType::Point, "p");
    point.PointData = SerializablePointObject{};
    std::vector<ExportItem> one{point};
    // The folder does not exist and is not created. The list needs an item here, or the call would
    // already stop at the check for an empty selection.
    EXPECT_FALSE(KmlExporter::Export(dir.Resolve("missing/a.kml").string(), &one, &frame));
    EXPECT_TRUE(log.ContainsSubstring(LogLevel::Error, "KmlExporter: export failed: "));
}

}  // namespace
}  // namespace tarvisk
