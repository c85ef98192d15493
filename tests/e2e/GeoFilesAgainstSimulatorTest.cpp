#include "WorkScreenRig.h"

#include "app/WorkControl.h"
#include "app/WorkScreenGeo.h"
#include "engine/controls/Button.h"
#include "engine/controls/ControlTree.h"
#include "engine/controls/Dropdown.h"
#include "engine/controls/InputField.h"
#include "engine/controls/Toggle.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "field/ExcludeManager.h"
#include "field/PointsManager.h"
#include "geo/ExportHelper.h"
#include "geo/GeoFileManager.h"
#include "geo/GeoFrame.h"
#include "geo/GeoJsonExporter.h"
#include "geo/panels/ExportPanel.h"
#include "geo/panels/ImportPanel.h"
#include "guidance/PathManager.h"
#include "support/FakeFilePicker.h"
#include "ui/SimpleList.h"

#include <cmath>
#include <cstdio>
#include <sys/wait.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tarvisk::testing {
namespace {

using engine::Vector3;

std::string Shell(const std::string& command, int& status) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        status = -1;
        return out;
    }
    char buffer[4096];
    while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    const int raw = pclose(pipe);
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
}

bool HaveGdal() {
    int status = 0;
    Shell("command -v ogr2ogr >/dev/null 2>&1 && command -v ogrinfo >/dev/null 2>&1", status);
    return status == 0;
}

// The whole work screen against the simulator: a GeoJSON made by GDAL (by the project's own exporter
// where GDAL is not installed) with a line, a polygon with a hole and a point near the work's origin is
// imported through the main bar's import panel, its objects are taken over as a guidance line, an
// exclusion area and a point, and the export panel writes the work's line and point again, read back
// by the importer (and by GDAL where it is there).
class GeoFilesAgainstSimulator : public WorkScreenRig {
protected:
    void Press(const std::string& path) { ASSERT_TRUE(eng.controls().Get<engine::Button>(path).Press()) << path; }

    // World points of the file's objects, in metres east and north of the origin.
    const std::vector<Vector3> line{{-40, 0, 30}, {0, 0, 35}, {40, 0, 30}};
    const std::vector<Vector3> outer{{-20, 0, -20}, {20, 0, -20}, {20, 0, 20}, {-20, 0, 20}, {-20, 0, -20}};
    const std::vector<Vector3> hole{{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}, {-5, 0, -5}};
    const Vector3 well{12, 0, -8};

    std::string Wkt(const GeoFrame& frame, const std::vector<Vector3>& points) {
        std::ostringstream s;
        s.precision(12);
        for (std::size_t i = 0; i < points.size(); ++i) {
            const LatLon ll = frame.WorldToLatLon(points[i]);
            s << (i ? ", " : "") << ll.longitude << " " << ll.latitude;
        }
        return s.str();
    }

    std::string MakeFile(const GeoFrame& frame, bool& byGdal) {
        const std::string target = (folder.Path() / "from-gdal.geojson").string();
        byGdal = HaveGdal();
        if (byGdal) {
            const std::string csv = (folder.Path() / "objects.csv").string();
            std::ofstream out(csv);
            out << "WKT,name\n";
            out << "\"LINESTRING (" << Wkt(frame, line) << ")\",headland\n";
            out << "\"POLYGON ((" << Wkt(frame, outer) << "), (" << Wkt(frame, hole) << "))\",pond\n";
            out << "\"POINT (" << Wkt(frame, {well}) << ")\",well\n";
            out.close();
            int status = 0;
            const std::string log = Shell("ogr2ogr -f GeoJSON -a_srs EPSG:4326 -oo GEOM_POSSIBLE_NAMES=WKT "
                                        "-oo KEEP_GEOM_COLUMNS=NO '" + target + "' '" + csv + "' 2>&1",
                                        status);
            EXPECT_EQ(status, 0) << log;
            return target;
        }
        // The project's own export of the same objects (no holes there: the pond as its outline).
        std::vector<ExportItem> items;
        ExportItem path(ExportItem::ItemType::Path, std::string("headland"));
        path.PathData = SerializableReferencePath{};
        path.PathData->pathName = "headland";
        path.PathData->mainPath = line;
        items.push_back(path);
        ExportItem area(ExportItem::ItemType::Area, std::string("pond"));
        area.AreaData = SerializableAreaObject{};
        area.AreaData->name = "pond";
        area.AreaData->outlinePoints = std::vector<Vector3>(outer.begin(), outer.end() - 1);
        items.push_back(area);
        ExportItem point(ExportItem::ItemType::Point, std::string("well"));
        point.PointData = SerializablePointObject{};
        point.PointData->name = "well";
        point.PointData->position = well;
        items.push_back(point);
        EXPECT_TRUE(GeoJsonExporter::Export(target, &items, &frame));
        return target;
    }

    // Chooses a row, opens the import window, picks the area kind, names it and accepts.
    void TakeOver(ImportPanel& panel, const std::string& row, const char* areaButton, const std::string& name) {
        panel.list().SelectItem(row);
        Press("Canvas/ImportPanel/ListTools/ImportButton");
        if (areaButton) {
            ASSERT_TRUE(eng.controls()
                            .Get<engine::Toggle>(std::string("Canvas/ImportWindow/AreaPart/AreaTypeButtons/") + areaButton)
                            .Click());
        }
        ASSERT_TRUE(eng.controls().Get<engine::InputField>("Canvas/ImportWindow/NameInput").Type(name));
        Press("Canvas/ImportWindow/Buttons/AcceptButton");
        ASSERT_FALSE(eng.controls().Get("Canvas/ImportWindow").IsVisible()) << name;
        panel.list().SelectItem(row);
        Tick();
    }
};

TEST_F(GeoFilesAgainstSimulator, AGdalFileBecomesALineAnExclusionAreaAndAPointAndIsExportedAgain) {
    FakeFilePicker picker;
    eng.services.filePicker = &picker;
    ASSERT_TRUE(Launch());
    WorkControl& control = *screen->GetWorkControl();
    ASSERT_TRUE(RunUntil([&] { return control.GetUtmObject().has_value(); }, 5.0));
    const GeoFrame frame(*control.GetUtmObject());
    bool byGdal = false;
    const std::string file = MakeFile(frame, byGdal);
    RecordProperty("made_by", byGdal ? "ogr2ogr" : "GeoJsonExporter");

    // The driver opens the import panel from the main bar and adds the file.
    Press("Canvas/MainBar/ImportButton");
    ImportPanel& importPanel = *screen->Geo().importPanel;
    ASSERT_TRUE(importPanel.featureActive);
    Press("Canvas/ImportPanel/ListTools/AddFileButton");
    ASSERT_TRUE(picker.Pick({file}));
    Tick();
    const std::vector<std::string> tree{"from-gdal.geojson", "  from-gdal_points", "    point_#1",
                                        "  from-gdal_lines",  "    line_#1",         "  from-gdal_polygons",
                                        "    polygon_#1"};
    ASSERT_EQ(importPanel.ShownRows(), tree);

    TakeOver(importPanel, "line_#1", nullptr, "headland");
    TakeOver(importPanel, "polygon_#1", "ExcludedButton", "pond");
    TakeOver(importPanel, "point_#1", nullptr, "well");

    // The work holds them where the file put them.
    PathManager& lines = *screen->GetPathManager();
    ASSERT_EQ(lines.GetAllNames(), std::vector<std::string>{"headland"});
    ExcludeManager& excludes = *screen->Exclusions().excludeManager;
    ASSERT_EQ(excludes.GetAllNames(), std::vector<std::string>{"pond"});
    const auto areas = excludes.SerializeExcludedAreas();
    ASSERT_EQ(areas.size(), 1u);
    PointsManager& points = *screen->Exclusions().pointsManager;
    ASSERT_EQ(points.GetAllNames(), std::vector<std::string>{"well"});
    const Vector3 placed = points.GetPointPosition("well");
    EXPECT_NEAR(placed.x, well.x, 0.01);
    EXPECT_NEAR(placed.z, well.z, 0.01);
    // The pond works as an exclusion area once active: its middle is excluded, its hole is not.
    excludes.SetAreaState("pond", true);
    Tick();
    const auto excludedAt = [&](float x, float z) {
        for (const auto& hit : eng.physics().RaycastAll(engine::Ray({x, 10.0f, z}, Vector3::down()), 100.0f,
                                                        engine::PhysicsWorld::DefaultRaycastLayers))
            if (hit.collider && hit.collider->tag() == "ExcludedArea") return true;
        return false;
    };
    EXPECT_TRUE(excludedAt(15, 15));
    EXPECT_EQ(excludedAt(0, 0), !byGdal ? true : false) << "the hole (GDAL's file has one)";
    EXPECT_FALSE(excludedAt(30, 30));

    // The export panel writes the work's line and point as GeoJSON.
    Press("Canvas/MainBar/ExportButton");
    ExportPanel& exportPanel = *screen->Geo().exportPanel;
    ASSERT_TRUE(exportPanel.featureActive);
    ASSERT_TRUE(eng.controls().Get<engine::Dropdown>("Canvas/ExportPanel/FormatList").Choose(2));
    Press("Canvas/ExportPanel/Buttons/ExportButton");
    ASSERT_EQ(picker.saveRequests.size(), 1u);
    const std::string exported = (folder.Path() / "work.geojson").string();
    ASSERT_TRUE(picker.Pick({exported}));
    Tick();
    EXPECT_FALSE(exportPanel.featureActive);

    const std::optional<GeoFile> back = GeoFileManager::LoadFile(exported);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->Layers.size(), 2u);
    ASSERT_EQ(back->Layers[0].Features.size(), 1u);
    ASSERT_EQ(back->Layers[1].Features.size(), 1u);
    const GeoPath& backLine = back->Layers[1].Features[0].Geometry.members[0][0];
    // A guidance line is stored extended at both ends (PathManager::lineExtrapolation), and so written:
    // the file's points lie inside it, in order.
    ASSERT_EQ(backLine.size(), line.size() + 2);
    for (std::size_t i = 0; i < line.size(); ++i) {
        const LatLon ll = frame.WorldToLatLon(line[i]);
        EXPECT_NEAR(backLine[i + 1].x, ll.longitude, 1e-6) << i;
        EXPECT_NEAR(backLine[i + 1].y, ll.latitude, 1e-6) << i;
    }
    const GeoCoordinate backWell = back->Layers[0].Features[0].Geometry.members[0][0][0];
    const LatLon wellLl = frame.WorldToLatLon(well);
    EXPECT_NEAR(backWell.x, wellLl.longitude, 1e-6);
    EXPECT_NEAR(backWell.y, wellLl.latitude, 1e-6);

    if (byGdal) {
        int status = 0;
        const std::string info = Shell("ogrinfo -ro -al '" + exported + "' 2>&1", status);
        EXPECT_EQ(status, 0) << info;
        EXPECT_NE(info.find("Feature Count: 2"), std::string::npos) << info;
        EXPECT_NE(info.find("LINESTRING"), std::string::npos) << info;
        EXPECT_NE(info.find("POINT"), std::string::npos) << info;
    }
}

}  // namespace
}  // namespace tarvisk::testing
