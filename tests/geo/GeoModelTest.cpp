/*
 * Checks the model beneath import and export: the frame that ties world positions to UTM and
 * latitude/longitude, the projection helper that brings geometry into WGS 84 and then into the
 * world, the file manager, the export list and the attribute store. Coordinates are mostly tested
 * by going there and back, and the file manager with real temporary folders and a fake picker. In
 * world positions x points east and z north, in metres, with y as height.
 */
#include "geo/GeoTestSupport.h"

#include "engine/log/Log.h"
#include "engine/log/LogCapture.h"
#include "geo/GeoFileManager.h"
#include "geo/GeoFrame.h"
#include "geo/ProjectionHelper.h"
#include "geo/ExportHelper.h"
#include "guidance/Utils.h"
#include "support/FakeFilePicker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tarvisk {
namespace {

namespace fs = std::filesystem;

using engine::LogLevel;
using engine::Vector3;

TEST(GeoFrame, OriginOnTheCentralMeridianIsAPlainOffset) {
    // An easting of 500000 lies on the zone's central meridian, where grid north and true north
    // agree. The rotation vanishes and only subtraction is left: 500120 - 500000 = 120 and 5800030
    // - 5800000 = 30.
    const GeoFrame frame(SerializableUtmObject{34, 500000.0, 5800000.0});
    EXPECT_DOUBLE_EQ(frame.cos, 1.0);
    EXPECT_DOUBLE_EQ(frame.sin, 0.0);
    const Vector3 w = frame.UtmToWorld(500120.0, 5800030.0, 2.5f);
    EXPECT_FLOAT_EQ(w.x, 120.0f);
    EXPECT_FLOAT_EQ(w.y, 2.5f);
    EXPECT_FLOAT_EQ(w.z, 30.0f);
}

TEST(GeoFrame, WorldAndUtmAreInversesAndLatLonRoundTrips) {
    const GeoFrame frame(geotest::WarsawOrigin());
    // Makes sure this origin really is rotated; with a zero sine the round trip would pass even if
    // the rotation were not undone.
    EXPECT_NE(frame.sin, 0.0);
    const double e = frame.utm.EZero + 812.25, n = frame.utm.NZero - 433.5;
    // World positions are floats, so the way back is compared to a millimetre and not exactly.
    const UtmCoordinates back = frame.WorldToUtm(frame.UtmToWorld(e, n, 0.0f));
    EXPECT_NEAR(back.easting, e, 1e-3);
    EXPECT_NEAR(back.northing, n, 1e-3);
    const LatLon ll = frame.WorldToLatLon({250.0f, 0.0f, -125.0f});
    const Vector3 w = frame.LatLonToWorld(ll.latitude, ll.longitude, 0.0f);
    EXPECT_NEAR(w.x, 250.0f, 1e-3);
    EXPECT_NEAR(w.z, -125.0f, 1e-3);
}

// A southern origin keeps the northern form (negative northing): points south of the equator are
// placed and taken back without a false northing between them.
TEST(GeoFrame, SouthernOriginRoundTrips) {
    SerializableUtmObject south{35, 520000.0, -3300000.0};
    const GeoFrame frame(south);
    const LatLon o = frame.WorldToLatLon({0, 0, 0});
    EXPECT_LT(o.latitude, -29.0);
    const engine::Vector3 w = frame.LatLonToWorld(o.latitude + 0.001, o.longitude + 0.001, 0.0f);
    // A thousandth of a degree is about 111 m northwards. Eastwards it shrinks with the cosine of
    // the latitude, near 30 degrees south, to about 96.5 m. A false northing slipping in would put
    // z off by thousands of kilometres.
    EXPECT_NEAR(w.z, 110.9f, 1.0f);
    EXPECT_NEAR(w.x, 96.5f, 1.5f);
    const LatLon back = frame.WorldToLatLon(w);
    // 1e-8 degrees is roughly a millimetre on the ground.
    EXPECT_NEAR(back.latitude, o.latitude + 0.001, 1e-8);
    EXPECT_NEAR(back.longitude, o.longitude + 0.001, 1e-8);
}

TEST(GeoFrame, WithoutAnOriginNamesTheArgument) {
    try {
        GeoFrame frame(std::optional<SerializableUtmObject>{});
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        // The message is the bare argument name, and the comparison is exact, so adding words to
        // it breaks this check.
        EXPECT_STREQ(e.what(), "utmObject");
    }
}

TEST(ProjectionHelper, LooksLikeWgs84) {
    EXPECT_FALSE(ProjectionHelper::LooksLikeWgs84(nullptr));
    const GeoGeometry lonLat = GeoGeometry::MakePoint({21.0, 52.0});
    // The first position would pass as degrees; the second is far outside their range, and one
    // such position is enough to reject the whole geometry.
    const GeoGeometry projected = GeoGeometry::MakeLineString({{21.0, 52.0}, {637000.0, 487000.0}});
    const GeoGeometry nan = GeoGeometry::MakePoint({std::numeric_limits<double>::quiet_NaN(), 0.0});
    const GeoGeometry empty{GeoGeometryType::LineString, {}};
    EXPECT_TRUE(ProjectionHelper::LooksLikeWgs84(&lonLat));
    EXPECT_FALSE(ProjectionHelper::LooksLikeWgs84(&projected));
    EXPECT_FALSE(ProjectionHelper::LooksLikeWgs84(&nan));
    // With no positions there is nothing to contradict degrees, so the answer is true, unlike for
    // a null pointer.
    EXPECT_TRUE(ProjectionHelper::LooksLikeWgs84(&empty));
}

TEST(ProjectionHelper, NationalGridToWgs84) {
    // The code is first turned into Esri WKT because that is the form the transformation is built
    // from.
    const auto wkt = ProjectionHelper::ToEsriWkt("EPSG:2180");
    ASSERT_TRUE(wkt);
    const auto transform = ProjectionHelper::BuildTransformationToWgs84(*wkt);
    ASSERT_TRUE(transform);
    // On the grid's central meridian, 19° E, the easting is the false easting; 52° N lies about
    // 0.9993 · 5 762 900 m − 5 300 000 m north of the grid's origin.
    const auto g = ProjectionHelper::ReprojectGeometry(GeoGeometry::MakePoint({500000.0, 458865.0}), transform.get());
    ASSERT_TRUE(g);
    EXPECT_NEAR(g->members[0][0][0].x, 19.0, 1e-9);
    // The northing is a rounded estimate, so the latitude gets a hundredth of a degree, about 1.1
    // km. The longitude is exact on the central meridian and is held to 1e-9.
    EXPECT_NEAR(g->members[0][0][0].y, 52.0, 0.01);
}

TEST(ProjectionHelper, UnreadableDefinitionsGiveNoneWithOneWarning) {
    engine::Log::SetConsoleEnabled(false);
    // Having no definition is an ordinary case and stays silent, whereas the unreadable texts
    // below are reported.
    for (const std::optional<std::string> text : {std::optional<std::string>{}, std::optional<std::string>{""}}) {
        engine::LogCapture log;
        EXPECT_FALSE(ProjectionHelper::BuildTransformationToWgs84(text));
        EXPECT_TRUE(log.Lines().empty());
    }
    for (const char* text : {"PROJCS[\"broken\",GEOGCS[", "not a coordinate system", "GEOGCS[\"x\",DATUM[\"nowhere\"]]"}) {
        // A new capture per text starts the count at zero, so the single line belongs to this text
        // alone.
        engine::LogCapture log;
        EXPECT_FALSE(ProjectionHelper::BuildTransformationToWgs84(std::string(text))) << text;
        ASSERT_EQ(log.Lines().size(), 1u) << text;
        EXPECT_TRUE(log.Lines()[0].text.starts_with("Coordinate system not supported: ")) << log.Lines()[0].text;
        // Something has to follow the prefix, so that the log tells why the definition was
        // refused.
        EXPECT_GT(log.Lines()[0].text.size(), std::string("Coordinate system not supported: ").size());
    }
}

TEST(ProjectionHelper, PlacedGeometryToWorldPositions) {
    const GeoFrame frame(geotest::WarsawOrigin());
    const LatLon o = frame.WorldToLatLon({0, 0, 0});
    // Builds a closed triangle of four positions, longitude first, with its first corner on the
    // frame's origin. That corner must therefore land on world zero.
    auto ring = [&](double d) {
        return GeoPath{{o.longitude, o.latitude}, {o.longitude + d, o.latitude}, {o.longitude + d, o.latitude + d},
                       {o.longitude, o.latitude}};
    };
    const GeoGeometry polygon = GeoGeometry::MakePolygon({ring(0.01), ring(0.001), ring(0.002)});
    // The two steps depend on each other: TransformGeometry moves degrees into the world plane,
    // and the second call merely reshapes the result into one flat list of rings.
    const auto rings = ProjectionHelper::GeometryPolygonsToVector3(ProjectionHelper::TransformGeometry(polygon, frame));
    ASSERT_EQ(rings.size(), 3u);  // exterior first, then the two holes
    EXPECT_EQ(rings[0].size(), 4u);
    EXPECT_NEAR(rings[0][0].x, 0.0f, 1e-3);
    EXPECT_NEAR(rings[0][0].z, 0.0f, 1e-3);
    EXPECT_EQ(rings[0][0].y, 0.0f);

    GeoGeometry multi = polygon;
    // Relabels the same members to show that the converter goes by the type: it accepts a plain
    // polygon and gives nothing for a multi-part one.
    multi.type = GeoGeometryType::MultiPolygon;
    EXPECT_TRUE(ProjectionHelper::GeometryPolygonsToVector3(multi).empty());
    const GeoGeometry multiLine{GeoGeometryType::MultiLineString, {{ring(1)}}};
    EXPECT_TRUE(ProjectionHelper::GeometryLineStringToVector3(multiLine).empty());
    // A geometry that is not a point yields the zero vector, which looks the same as a point on
    // the origin, so the type has to be checked beforehand.
    EXPECT_EQ(ProjectionHelper::GeometryPointToVector3(multiLine), Vector3(0, 0, 0));
}

TEST(GeoFileManager, NamesAndTypes) {
    EXPECT_EQ(GeoFileManager::GenerateDefaultName(GeoObjectType::Polygon, "3"), "polygon_#3");
    EXPECT_EQ(GeoFileManager::GenerateDefaultName(GeoObjectType::LineString, "1"), "line_#1");
    EXPECT_EQ(GeoFileManager::GenerateDefaultName(GeoObjectType::Point, "12"), "point_#12");
    // A value outside the enum gives an empty name instead of an error.
    EXPECT_EQ(GeoFileManager::GenerateDefaultName(static_cast<GeoObjectType>(7), "1"), "");
    EXPECT_EQ(GeoFileManager::ConvertGeometryType("LineString"), GeoObjectType::LineString);
    EXPECT_EQ(GeoFileManager::ConvertGeometryType("Polygon"), GeoObjectType::Polygon);
    // Names that are not recognised, multi-part types among them, fall back to Point, and so does
    // a missing name.
    EXPECT_EQ(GeoFileManager::ConvertGeometryType("MultiPolygon"), GeoObjectType::Point);
    EXPECT_EQ(GeoFileManager::ConvertGeometryType(std::nullopt), GeoObjectType::Point);
}

TEST(GeoFileManager, LoadFileDispatchesByExtension) {
    engine::Log::SetConsoleEnabled(false);
    engine::TempDirectory dir;
    {
        engine::LogCapture log;
        // A missing file gives a warning and no result. It does not throw, unlike a file that
        // exists but cannot be read as its type.
        EXPECT_FALSE(GeoFileManager::LoadFile(dir.Resolve("missing.kml").string()));
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "There is no file: " + dir.Resolve("missing.kml").string()));
    }
    // A KMZ in capitals goes to the KML importer, which reads the archive.
    geotest::WriteZip(dir.Resolve("FIELD.KMZ"),
                      {{"doc.kml", {}}});
    {
        engine::LogCapture log;
        const auto file = GeoFileManager::LoadFile(dir.Resolve("FIELD.KMZ").string());
        // An empty document still counts as loaded: the caller gets a file with zero layers, not
        // an absent one.
        ASSERT_TRUE(file);
        EXPECT_TRUE(file->Layers.empty());
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "KmlImporter: empty or unreadable file: " + dir.Resolve("FIELD.KMZ").string()));
        EXPECT_TRUE(log.Contains(LogLevel::Info, "Loading file: " + dir.Resolve("FIELD.KMZ").string() + ". Layers: 0"));
    }
    // Any other extension is a Shapefile package, and a text file fails there as an archive.
    geotest::WriteText(dir.Resolve("notes.txt"), "not an archive");
    try {
        GeoFileManager::LoadFile(dir.Resolve("notes.txt").string());
        FAIL() << "no error";
    } catch (const GeoImportError& e) {
        EXPECT_NE(std::string(e.what()).find("not a readable ZIP archive"), std::string::npos) << e.what();
    }
}

// The picked files are copied under their last name only into a folder of their own, which is gone
// after the callback, also when the callback throws; the data directory is never written.
TEST(GeoFileManager, PickedFilesAreCopiedAsideAndAlwaysRemoved) {
    engine::Log::SetConsoleEnabled(false);
    // Two folders are needed to have two picked files with the same name.
    engine::TempDirectory picked, other;
    geotest::WriteText(picked.Resolve("settings.dat"), "picked");
    geotest::WriteText(other.Resolve("settings.dat"), "another of the same name");
    geotest::WriteText(picked.Resolve("field.kml"), "<kml/>");
    GeoFileManager manager;
    std::vector<std::string> seen;
    fs::path folder;
    engine::LogCapture log;
    manager.externalOnSuccess = [&](const std::vector<std::string>& copies) {
        seen = copies;
        ASSERT_FALSE(copies.empty());
        // The temporary folder is known only from inside the callback, so it is kept here for the
        // check that it has gone.
        folder = fs::path(copies[0]).parent_path();
        for (const auto& copy : copies) EXPECT_TRUE(fs::is_regular_file(copy)) << copy;
    };
    // Six paths go in and two copies come out: one for the shared name settings.dat and one for
    // field.kml. The paths ending in ".." or "." and the empty one name no file.
    manager.OnSuccess({picked.Resolve("settings.dat").string(), other.Resolve("settings.dat").string(),
                       picked.Resolve("field.kml").string(), picked.Path().string() + "/..", picked.Path().string() + "/.",
                       ""});
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(fs::path(seen[0]).filename(), "settings.dat");
    EXPECT_EQ(fs::path(seen[1]).filename(), "field.kml");
    // The copies live only as long as the callback, so whoever needs their contents has to read
    // them there.
    EXPECT_FALSE(fs::exists(seen[0]));
    EXPECT_FALSE(fs::exists(folder));
    // The original must survive the clean-up, which removes copies and nothing the user picked.
    EXPECT_EQ(geotest::ReadText(picked.Resolve("settings.dat")), "picked");
    EXPECT_EQ(log.Count(LogLevel::Warning, "GeoFileManager: refused a picked path without a file name: " +
                                               picked.Path().string() + "/.."),
              1u);

    manager.externalOnSuccess = [&](const std::vector<std::string>& copies) {
        // Noted before the throw, as the check afterwards needs the folder.
        folder = fs::path(copies.at(0)).parent_path();
        throw GeoImportError("the import failed");
    };
    // The callback's exception reaches the caller unchanged, after the folder has been removed on
    // the way out.
    EXPECT_THROW(manager.OnSuccess({picked.Resolve("field.kml").string()}), GeoImportError);
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(fs::exists(picked.Resolve("field.kml")));
}

TEST(GeoFileManager, PickerOptionsAndTheCopiesReachTheCallback) {
    engine::TempDirectory picked;
    geotest::WriteText(picked.Resolve("a.geojson"), "{}");
    testing::FakeFilePicker picker;
    GeoFileManager manager(&picker);
    std::vector<std::string> got;
    // This call just hands the request to the picker. The callback runs later, within Pick, and
    // writes to got, which must still exist by then.
    manager.OpenFileBrowser([&](const std::vector<std::string>& copies) {
        got = copies;
        // Read here because the copy is deleted as soon as the callback returns.
        EXPECT_EQ(geotest::ReadText(copies.at(0)), "{}");
    });
    ASSERT_EQ(picker.loadRequests.size(), 1u);
    const auto& o = picker.loadRequests[0];
    ASSERT_EQ(o.filters.size(), 4u);
    EXPECT_EQ(o.filters[0].name, "All Supported");
    EXPECT_EQ(o.filters[0].extensions, (std::vector<std::string>{".zip", ".kml", ".kmz", ".geojson", ".json"}));
    EXPECT_EQ(o.filters[3].name, "GeoJSON");
    EXPECT_EQ(o.defaultFilter, ".zip");
    EXPECT_EQ(o.hiddenExtensions, (std::vector<std::string>{".lnk", ".tmp", ".rar", ".exe"}));
    EXPECT_TRUE(o.allowMultiple);
    EXPECT_EQ(o.title, "Select File(s)");
    EXPECT_EQ(o.confirmButton, "Select");
    ASSERT_TRUE(picker.Pick({picked.Resolve("a.geojson").string()}));
    ASSERT_EQ(got.size(), 1u);
    // The callback sees the path of the copy and not the path that was picked.
    EXPECT_NE(got[0], picked.Resolve("a.geojson").string());
    EXPECT_FALSE(fs::exists(got[0]));
}

TEST(ExportHelper, AreasThenPathsThenPointsAllSelected) {
    std::vector<SerializableAreaObject> areas{{{}, 0, 0, "a1"}, {{}, 0, 0, "a2"}};
    std::vector<SerializableReferencePath> paths{{{}, {}, {}, 0, "r1"}};
    std::vector<SerializablePointObject> points{{{1, 2, 3}, std::nullopt}};
    auto items = ExportHelper::BuildExportList(&areas, &paths, &points);
    // Two areas, one path and one point, in that order, so the indexes are 0 and 1, then 2, then
    // 3.
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].Name, "a1");
    EXPECT_EQ(items[2].Type, ExportItem::ItemType::Path);
    EXPECT_EQ(items[3].Type, ExportItem::ItemType::Point);
    EXPECT_FALSE(items[3].Name);
    for (const auto& i : items) EXPECT_TRUE(i.Selected);
    // Leaving out "a2" closes the gap: "r1" moves from index 2 to index 1 and the remaining order
    // is kept.
    items[1].Selected = false;
    const auto selected = ExportHelper::GetSelectedItems(items);
    ASSERT_EQ(selected.size(), 3u);
    EXPECT_EQ(selected[1].Name, "r1");
    // A null list counts as an empty one, so a caller can pass just the kinds it has.
    EXPECT_EQ(ExportHelper::BuildExportList(nullptr, &paths, nullptr).size(), 1u);
}

TEST(GeoAttributes, InsertionOrderAndReplacementInPlace) {
    GeoAttributes a;
    a.Set("b", GeoAttributeValue::Text("1"));
    a.Set("a", GeoAttributeValue::Number(2.5));
    // Setting "b" again changes the type as well as the value, from text to logical, yet leaves it
    // ahead of "a". Exports rely on such a stable order of columns.
    a.Set("b", GeoAttributeValue::Logical(true));
    ASSERT_EQ(a.Size(), 2u);
    EXPECT_EQ(a.Entries()[0].first, "b");
    EXPECT_EQ(a.Entries()[0].second.Display(), "true");
    EXPECT_EQ(a.Entries()[1].second.Display(), "2.5");
    // A value that was never set displays as nothing at all, which keeps it apart from an empty
    // text.
    EXPECT_FALSE(GeoAttributeValue{}.Display());
}

}  // namespace
}  // namespace tarvisk
