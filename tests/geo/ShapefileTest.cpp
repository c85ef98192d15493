/*
 * Makes small Shapefiles and ZIP packages in a temporary folder, then checks what the package
 * loader reads from them and what the exporter writes. The load tests run from WriteShapefile
 * through WriteZip to LoadFromZip, which returns layers, logs and skips a layer, or throws
 * GeoImportError. The export tests turn ExportItem objects into an archive, check its members and
 * load it back with the same loader, so both sides must agree on names, encoding and ring
 * direction. Log and error texts are compared word for word in places, so rewording a message in
 * the loader or exporter breaks tests here.
 */
#include "geo/GeoTestSupport.h"

#include "engine/log/Log.h"
#include "engine/log/LogCapture.h"
#include "geo/ProjectionHelper.h"
#include "geo/ShapefileExporter.h"
#include "geo/ShapefilePackageLoader.h"
#include "geo/ShapefileText.h"
#include "geo/ZipArchive.h"
#include "guidance/Utils.h"

#include <gtest/gtest.h>
#include <shapefil.h>

namespace tarvisk {
namespace {

namespace fs = std::filesystem;

using engine::LogLevel;

// Projected corners of a 100 m square in the national grid near Warsaw, clockwise as Shapefiles keep them.
std::vector<GeoCoordinate> GridSquare(double e = 637000.0, double n = 487000.0) {
    // North, east, south, then back west to the start: five points for four corners, since a ring
    // repeats its first point to be closed. With the defaults it spans 637000 to 637100 by 487000
    // to 487100, which is 10000 m².
    return {{e, n}, {e, n + 100}, {e + 100, n + 100}, {e + 100, n}, {e, n}};
}

// GoogleTest builds a new fixture for each test, so the folder is fresh and the package counter
// starts at 0 again.
class Shapefile : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetConsoleEnabled(false);
        // value() throws when there is no text, so a failed lookup of the grid stops the test here
        // and not later as a puzzling load result.
        grid = ProjectionHelper::ToEsriWkt("EPSG:2180").value();
    }
    // A package of the Shapefile at dir/src/<base>, members under prefix, names upper-cased on request.
    fs::path Package(const std::string& base, const geotest::ShapeSpec& spec, const std::string& prefix = "",
                     bool upper = false) {
        // The counter goes up once per call and the ZIP below reuses it: src-1 with p1.zip, then
        // src-2 with p2.zip. A shared folder would pack the members of earlier calls into later
        // packages of the same test.
        const fs::path folder = dir.Resolve("src-" + std::to_string(++made));
        fs::create_directories(folder);
        geotest::WriteShapefile(folder / base, spec);
        const fs::path zip = dir.Resolve("p" + std::to_string(made) + ".zip");
        geotest::WriteZip(zip, geotest::FolderMembers(folder, prefix, upper));
        return zip;
    }
    // Gives the import error as text, so one search checks both that loading failed and why. Other
    // exception types pass through and fail the test; a load that succeeds gives "no error", which
    // none of the searched texts match.
    std::string LoadError(const fs::path& zip) {
        try {
            ShapefilePackageLoader::LoadFromZip(zip.string());
        } catch (const GeoImportError& e) {
            return e.what();
        }
        return "no error";
    }
    engine::TempDirectory dir;
    std::string grid;
    int made = 0;
};

TEST_F(Shapefile, NationalGridLoadsInWgs84WithPositiveAreas) {
    // The spec holds the shape type (5 reads back as Polygon, 3 as LineString), the shapes, their
    // names, the .prj text and the .cpg text. A nullopt leaves that companion file out.
    const auto zip = Package("parcels", {5, {GridSquare()}, {"działka"}, grid, std::nullopt});
    const auto layers = ShapefilePackageLoader::LoadFromZip(zip.string());
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_EQ(layers[0].Name, "parcels");
    EXPECT_EQ(layers[0].ProjectionWkt, grid);
    EXPECT_EQ(layers[0].GeometryType, "Polygon");
    EXPECT_EQ(layers[0].Notes, std::vector<std::string>{"text encoding: UTF-8 (no .cpg)"});
    const auto& f = layers[0].Features.at(0);
    EXPECT_TRUE(ProjectionHelper::LooksLikeWgs84(&f.Geometry));
    // x is longitude and y latitude. A tolerance of 0.05 degrees is a few kilometres, enough to
    // catch swapped axes or a wrong grid but no test of precision.
    EXPECT_NEAR(f.Geometry.members[0][0][0].x, 20.98, 0.05);
    EXPECT_NEAR(f.Geometry.members[0][0][0].y, 52.2, 0.05);
    EXPECT_EQ(f.Attributes.Find("NAME")->text, "działka");
    // Clockwise in the file, counter-clockwise once read: a boundary made of it has a positive area.
    const GeoFrame frame(geotest::WarsawOrigin());
    const auto rings = ProjectionHelper::GeometryPolygonsToVector3(ProjectionHelper::TransformGeometry(f.Geometry, frame));
    // 100 m by 100 m, with 0.1 % left for the change of coordinate systems. A ring left clockwise
    // would give about -10000 and fail.
    EXPECT_NEAR(Utils::GetPolygonArea(rings[0]), 10000.0, 10.0);
}

TEST_F(Shapefile, ProjectionRules) {
    engine::LogCapture log;
    // Projected without .prj: skipped with the warning; in longitude/latitude without .prj: as read.
    const auto projected = Package("a", {5, {GridSquare()}, {"x"}, std::nullopt, std::nullopt});
    // 637000 cannot be a longitude, so the layer is dropped. That is no error: the call returns an
    // empty list and does not throw.
    EXPECT_TRUE(ShapefilePackageLoader::LoadFromZip(projected.string()).empty());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "ShapefilePackageLoader: skipping 'a' - projected coordinates but no readable .prj"));
    const std::vector<GeoCoordinate> lonLat{{21, 52}, {21, 52.001}, {21.001, 52.001}, {21, 52}};
    const auto plain = Package("b", {5, {lonLat}, {"x"}, std::nullopt, std::nullopt});
    const auto layers = ShapefilePackageLoader::LoadFromZip(plain.string());
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_FALSE(layers[0].ProjectionWkt);
    // Exact equality, because no transformation may touch these numbers. Turning the ring round
    // keeps its first point, as a closed ring starts and ends on the same one.
    EXPECT_EQ(layers[0].Features[0].Geometry.members[0][0][0], (GeoCoordinate{21, 52}));
    // A .prj PROJ cannot read: its reason, then the same test as without one.
    log.Clear();
    const auto badPrj = Package("c", {5, {GridSquare()}, {"x"}, std::string("PROJCS[\"nonsense\""), std::nullopt});
    EXPECT_TRUE(ShapefilePackageLoader::LoadFromZip(badPrj.string()).empty());
    const auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].text.starts_with("Coordinate system not supported: "));
    EXPECT_EQ(lines[1].text, "ShapefilePackageLoader: skipping 'c' - projected coordinates but no readable .prj");
}

// Members in upper case, in a folder of the archive, several Shapefiles: each with the companions
// beside it, in archive order.
TEST_F(Shapefile, UpperCaseMembersInAFolder) {
    const fs::path folder = dir.Resolve("two");
    fs::create_directories(folder);
    geotest::WriteShapefile(folder / "pole", {5, {GridSquare()}, {"p"}, grid, std::string("UTF-8")});
    // An open line of two points, without a .cpg, while the polygon has one; mixing up the
    // companions of the two would show in the notes.
    geotest::WriteShapefile(folder / "road", {3, {{{637000, 487000}, {637100, 487100}}}, {"r"}, grid, std::nullopt});
    const fs::path zip = dir.Resolve("upper.zip");
    auto members = geotest::FolderMembers(folder, "Działki/", true);
    // An entry for the folder itself, with no bytes, put first: the loader has to pass over it and
    // still find the members behind it.
    members.insert(members.begin(), {"Działki/", {}});
    geotest::WriteZip(zip, members);
    const auto layers = ShapefilePackageLoader::LoadFromZip(zip.string());
    ASSERT_EQ(layers.size(), 2u);
    // The layer name keeps the case of the member name, without folder and extension.
    EXPECT_EQ(layers[0].Name, "POLE");
    EXPECT_EQ(layers[1].Name, "ROAD");
    EXPECT_EQ(layers[1].GeometryType, "LineString");
    EXPECT_EQ(layers[0].Notes[0], "text encoding: UTF-8 (from the .cpg)");
    EXPECT_TRUE(ProjectionHelper::LooksLikeWgs84(&layers[1].Features[0].Geometry));
}

TEST_F(Shapefile, CodePageFromTheCpg) {
    const fs::path folder = dir.Resolve("cp");
    fs::create_directories(folder);
    // In code page 1250, B3 is "ł" and B9 is "ą". The escape ends before "k" because that is no
    // hex digit; a letter from a to f there would be taken into it.
    geotest::WriteShapefile(folder / "cp", {5, {GridSquare()}, {"\xB3\xB9ka"}, grid, std::string("1250")});  // "łąka"
    geotest::WriteZip(dir.Resolve("cp.zip"), geotest::FolderMembers(folder));
    const auto layers = ShapefilePackageLoader::LoadFromZip(dir.Resolve("cp.zip").string());
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_EQ(layers[0].Features[0].Attributes.Find("NAME")->text, "łąka");
    EXPECT_EQ(layers[0].Notes[0], "text encoding: CP1250 (from the .cpg)");
    // Without a .cpg the same bytes are not UTF-8: they come out as replacement characters, never as invalid text.
    fs::remove(folder / "cp.cpg");
    geotest::WriteZip(dir.Resolve("nocp.zip"), geotest::FolderMembers(folder));
    const auto plain = ShapefilePackageLoader::LoadFromZip(dir.Resolve("nocp.zip").string());
    // EF BF BD is U+FFFD in UTF-8. Two unreadable bytes give two of them, and the plain "ka" after
    // them survives.
    EXPECT_EQ(plain[0].Features[0].Attributes.Find("NAME")->text, "\xEF\xBF\xBD\xEF\xBF\xBDka");
}

TEST_F(Shapefile, DamagedPackagesGiveOneErrorAndNoLayer) {
    // A good Shapefile first, so that a layer read before the damage is not given out either.
    const fs::path folder = dir.Resolve("bad");
    fs::create_directories(folder);
    geotest::WriteShapefile(folder / "good", {5, {GridSquare()}, {"g"}, grid, std::nullopt});
    // The last argument limits the .dbf to one record for two shapes. The second square starts at
    // 637200, 100 m clear of the first.
    geotest::WriteShapefile(folder / "short", {5, {GridSquare(), GridSquare(637200)}, {"a", "b"}, grid, std::nullopt, 1});
    geotest::WriteZip(dir.Resolve("fewer.zip"), geotest::FolderMembers(folder));
    EXPECT_NE(LoadError(dir.Resolve("fewer.zip")).find("has 1 records for 2 shapes"), std::string::npos)
        << LoadError(dir.Resolve("fewer.zip"));

    // Written again with matching records, so that the cut .shp is the only damage in the next
    // package.
    geotest::WriteShapefile(folder / "short", {5, {GridSquare(), GridSquare(637200)}, {"a", "b"}, grid, std::nullopt});
    auto shp = geotest::ReadBytes(folder / "short.shp");
    // A point takes 16 bytes, so 40 bytes remove two and a half points from the end of the second
    // shape, while the .shx still lists both shapes in full.
    shp.resize(shp.size() - 40);
    // Swaps the bytes in the member list alone; the files in the folder stay whole.
    geotest::WriteZip(dir.Resolve("cut.zip"), [&] {
        auto m = geotest::FolderMembers(folder);
        for (auto& [name, bytes] : m)
            if (name == "short.shp") bytes = shp;
        return m;
    }());
    EXPECT_NE(LoadError(dir.Resolve("cut.zip")).find("cannot be read (the .shp is damaged or cut short)"), std::string::npos)
        << LoadError(dir.Resolve("cut.zip"));

    geotest::WriteZip(dir.Resolve("nodbf.zip"), {{"x.shp", geotest::ReadBytes(folder / "good.shp")},
                                                 {"x.shx", geotest::ReadBytes(folder / "good.shx")}});
    EXPECT_NE(LoadError(dir.Resolve("nodbf.zip")).find("'x.shp' has no .dbf beside it"), std::string::npos);

    auto zipBytes = geotest::ReadBytes(dir.Resolve("fewer.zip"));
    // The directory of a ZIP archive stands at its end, so the first half has lost it. Building
    // the string from iterators keeps the zero bytes.
    zipBytes.resize(zipBytes.size() / 2);
    geotest::WriteText(dir.Resolve("half.zip"), std::string(zipBytes.begin(), zipBytes.end()));
    EXPECT_NE(LoadError(dir.Resolve("half.zip")).find("not a readable ZIP archive"), std::string::npos);
    // The checks above already rule out "no error" here, so this looks at four real messages, each
    // of which must fit on one line.
    for (const char* name : {"fewer.zip", "cut.zip", "nodbf.zip", "half.zip"})
        EXPECT_EQ(LoadError(dir.Resolve(name)).find('\n'), std::string::npos) << name;
}

// Member names never reach the file system: a member named to climb out of the scratch folder is
// read like any other and nothing appears beside the package.
TEST_F(Shapefile, MemberNamesStayInTheArchive) {
    const fs::path folder = dir.Resolve("slip");
    fs::create_directories(folder);
    const std::vector<GeoCoordinate> lonLat{{21, 52}, {21, 52.001}, {21.001, 52.001}, {21, 52}};
    geotest::WriteShapefile(folder / "s", {5, {lonLat}, {"x"}, std::nullopt, std::nullopt});
    geotest::WriteZip(dir.Resolve("slip.zip"), {{"../../escaped.shp", geotest::ReadBytes(folder / "s.shp")},
                                                {"../../escaped.shx", geotest::ReadBytes(folder / "s.shx")},
                                                {"../../escaped.dbf", geotest::ReadBytes(folder / "s.dbf")}});
    const auto layers = ShapefilePackageLoader::LoadFromZip(dir.Resolve("slip.zip").string());
    ASSERT_EQ(layers.size(), 1u);
    // The name comes from the last part of the member path; the "../" parts are dropped.
    EXPECT_EQ(layers[0].Name, "escaped");
    EXPECT_FALSE(fs::exists(dir.Path().parent_path() / "escaped.shp"));
    EXPECT_FALSE(fs::exists(fs::temp_directory_path() / "escaped.shp"));
}

TEST_F(Shapefile, ArchiveBounds) {
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> many;
    // Counts from 0 up to and including the limit, so there are 10001 members, one too many. They
    // are empty, so the number alone must cause the refusal.
    for (std::size_t i = 0; i <= ZipReader::kMaxMembers; ++i) many.emplace_back("m" + std::to_string(i) + ".txt", std::vector<std::uint8_t>{});
    geotest::WriteZip(dir.Resolve("many.zip"), many);
    EXPECT_NE(LoadError(dir.Resolve("many.zip")).find("holds more than 10000 members"), std::string::npos)
        << LoadError(dir.Resolve("many.zip"));

    // A member larger than its kind may be is refused by what it unpacks to, not by what its header says.
    const fs::path folder = dir.Resolve("big");
    fs::create_directories(folder);
    // One byte over the limit: 65537 spaces. A .prj of allowed size that cannot be read is merely
    // logged, as in ProjectionRules; one that is too large fails the whole package.
    geotest::WriteShapefile(folder / "b", {5, {GridSquare()}, {"x"}, std::string(ShapefilePackageLoader::kMaxPrjBytes + 1, ' '),
                                           std::nullopt});
    geotest::WriteZip(dir.Resolve("big.zip"), geotest::FolderMembers(folder));
    EXPECT_NE(LoadError(dir.Resolve("big.zip")).find("'b.prj' is larger than 65536 bytes"), std::string::npos)
        << LoadError(dir.Resolve("big.zip"));
}

TEST(ShapefileTextCut, NeverInsideALetter) {
    // 256 bytes. A cut at 254 would fall between the two bytes of "ł", so the result goes back to
    // 253. The "b" is a literal of its own because "\x82b" would be read as one escape.
    const std::string name = std::string(253, 'a') + "\xC5\x82" + "b";  // 253 + "ł" + "b"
    EXPECT_EQ(ShapefileText::CutUtf8(name, 254), std::string(253, 'a'));
    // 252 + 2 is exactly 254: a letter that just fits is kept.
    EXPECT_EQ(ShapefileText::CutUtf8(std::string(252, 'a') + "\xC5\x82", 254), std::string(252, 'a') + "\xC5\x82");
    // Two of the four bytes of this letter would fit, so it goes as a whole and 252 remain.
    EXPECT_EQ(ShapefileText::CutUtf8(std::string(252, 'a') + "\xF0\x9F\x9A\x9C", 254), std::string(252, 'a'));
    EXPECT_EQ(ShapefileText::CutUtf8("short", 254), "short");
}

class ShapefileExport : public ::testing::Test {
protected:
    void SetUp() override { engine::Log::SetConsoleEnabled(false); }
    engine::TempDirectory dir;
    GeoFrame frame{geotest::WarsawOrigin()};
};

TEST_F(ShapefileExport, OnlyPointsGiveThePointsMembers) {
    ExportItem point(ExportItem::ItemType::Point, std::nullopt);
    point.PointData = SerializablePointObject{{5, 0, 5}, {}};
    const std::vector<ExportItem> items{point};
    const fs::path out = dir.Resolve("p.zip");
    // The export has to replace a file already at the target, whatever it holds.
    geotest::WriteText(out, "an older file");
    engine::LogCapture log;
    ASSERT_EQ(ShapefileExporter::ExportToZip(out.string(), &items, &frame), out.string());
    EXPECT_TRUE(log.Contains(LogLevel::Info, "ShapefileExporter: exported to " + out.string()));
    // Compares order as well as names: kinds without objects leave no members behind.
    EXPECT_EQ(geotest::ZipNames(out),
              (std::vector<std::string>{"points.shp", "points.shx", "points.dbf", "points.prj", "points.cpg"}));
    const auto layers = ShapefilePackageLoader::LoadFromZip(out.string());
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_EQ(layers[0].ProjectionWkt, std::string(ShapefileExporter::PrjText));
    const auto* name = layers[0].Features[0].Attributes.Find("NAME");
    ASSERT_TRUE(name);
    // The item has no name, yet the attribute comes back as empty text, not as a missing or null
    // value.
    EXPECT_EQ(name->kind, GeoAttributeValue::Kind::Text);
    EXPECT_EQ(name->text, "");
}

TEST_F(ShapefileExport, AreasPathsAndTheirRules) {
    // 255 bytes, one over the 254 at which names are cut. The cut would split the "ł", so 253
    // letters come back below.
    const std::string longName = std::string(253, 'x') + "\xC5\x82";
    ExportItem area(ExportItem::ItemType::Area, longName);
    // Counter-clockwise in the work and already closed: written clockwise, not closed twice.
    area.AreaData = SerializableAreaObject{
        std::vector<engine::Vector3>{{0, 0, 0}, {100, 0, 0}, {100, 0, 100}, {0, 0, 100}, {0, 0, 0}}, 10000.25f, 0, {}};
    // Two points enclose nothing and one point makes no line: this item and onePoint must be left
    // out without failing the export.
    ExportItem twoPoints(ExportItem::ItemType::Area, "tiny");
    twoPoints.AreaData = SerializableAreaObject{std::vector<engine::Vector3>{{0, 0, 0}, {1, 0, 0}}, 0, 0, {}};
    ExportItem path(ExportItem::ItemType::Path, "ab");
    path.PathData = SerializableReferencePath{std::vector<engine::Vector3>{{0, 0, 0}, {0, 0, 300}}, {}, {}, -2.5f, {}};
    ExportItem onePoint(ExportItem::ItemType::Path, "one");
    onePoint.PathData = SerializableReferencePath{std::vector<engine::Vector3>{{0, 0, 0}}, {}, {}, 0, {}};
    const std::vector<ExportItem> items{area, twoPoints, path, onePoint};
    const fs::path out = dir.Resolve("ap.zip");
    ASSERT_TRUE(ShapefileExporter::ExportToZip(out.string(), &items, &frame));
    // Two layers, areas and paths, of five members each; no points layer.
    EXPECT_EQ(geotest::ZipNames(out).size(), 10u);

    // The outer ring as written: clockwise, five points.
    const fs::path unpacked = dir.Resolve("u");
    fs::create_directories(unpacked);
    geotest::WriteText(unpacked / "x.zip", geotest::ReadText(out));
    ASSERT_EQ(std::system(("cd " + geotest::Quote(unpacked) + " && python3 -c \"import zipfile; zipfile.ZipFile('x.zip').extractall()\"").c_str()), 0);
    // Read with shapelib directly, since the loader turns outer rings counter-clockwise and would
    // hide the direction in the file. SHPOpen takes the path without extension and needs real
    // files, hence the unpacking with python3.
    SHPHandle shp = SHPOpen((unpacked / "areas").c_str(), "rb");
    ASSERT_TRUE(shp);
    SHPObject* obj = SHPReadObject(shp, 0);
    ASSERT_TRUE(obj);
    GeoPath ring;
    // Copied out before SHPDestroyObject frees the coordinate arrays.
    for (int i = 0; i < obj->nVertices; ++i) ring.push_back({obj->padfX[i], obj->padfY[i]});
    SHPDestroyObject(obj);
    int count = 0;
    SHPGetInfo(shp, &count, nullptr, nullptr, nullptr);
    SHPClose(shp);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(ring.size(), 5u);
    EXPECT_LT(SignedRingArea(ring), 0.0);

    const auto layers = ShapefilePackageLoader::LoadFromZip(out.string());
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers[0].Name, "areas");
    EXPECT_EQ(layers[0].Features.size(), 1u);
    EXPECT_EQ(layers[0].Features[0].Attributes.Find("NAME")->text, std::string(253, 'x'));
    // The stored area is written, not one computed from the ring, which would be 10000. A float
    // holds 10000.25 exactly, so the tight tolerance tests the decimals of the field.
    EXPECT_NEAR(layers[0].Features[0].Attributes.Find("AREA_M2")->number, 10000.25, 1e-6);
    EXPECT_GT(SignedRingArea(layers[0].Features[0].Geometry.members[0][0]), 0.0);
    ASSERT_EQ(layers[1].Features.size(), 1u);
    EXPECT_DOUBLE_EQ(layers[1].Features[0].Attributes.Find("OFFSET")->number, -2.5);
    EXPECT_EQ(layers[1].GeometryType, "LineString");
}

TEST_F(ShapefileExport, NothingWritableGivesAnEmptyArchive) {
    ExportItem twoPoints(ExportItem::ItemType::Area, "tiny");
    twoPoints.AreaData = SerializableAreaObject{std::vector<engine::Vector3>{{0, 0, 0}, {1, 0, 0}}, 0, 0, {}};
    const std::vector<ExportItem> items{twoPoints};
    const fs::path out = dir.Resolve("e.zip");
    // A selected item that cannot be written is no failure: the archive is made with no members,
    // and the loader reads it as an empty list.
    ASSERT_TRUE(ShapefileExporter::ExportToZip(out.string(), &items, &frame));
    EXPECT_TRUE(geotest::ZipNames(out).empty());
    EXPECT_TRUE(ShapefilePackageLoader::LoadFromZip(out.string()).empty());

    engine::LogCapture log;
    EXPECT_FALSE(ShapefileExporter::ExportToZip(out.string(), nullptr, &frame));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "ShapefileExporter: items or UTM object is null"));
    std::vector<ExportItem> none{twoPoints};
    // With nothing selected the export does fail, unlike the case above where the selected item
    // merely had too few points.
    none[0].Selected = false;
    EXPECT_FALSE(ShapefileExporter::ExportToZip(out.string(), &none, &frame));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "ShapefileExporter: no items selected for export"));
    // The missing parent folder is not created; the failure comes back as a false result and a log
    // line, not as an exception.
    EXPECT_FALSE(ShapefileExporter::ExportToZip(dir.Resolve("no/such/dir.zip").string(), &items, &frame));
    EXPECT_TRUE(log.ContainsSubstring(LogLevel::Error, "ShapefileExporter: export failed: "));
}

}  // namespace
}  // namespace tarvisk
