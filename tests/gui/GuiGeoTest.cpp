/*
 * Drives the geodata panels of a new work through the real interface, from picking a file to
 * seeing the result in the work. A GeoJSON file is generated from coordinates around the work's
 * own origin, and a prepared picker takes the place of the application's, so no system dialog
 * opens. The test then follows one chain: the file's tree, the attributes of a chosen row, the
 * import window, a point stored in the work and finally that point in the export panel. Each step
 * relies on the state the one before it left, so their order matters.
 */
#include "GuiFixture.h"

#include "engine/services/IFilePicker.h"
#include "engine/services/Services.h"
#include "geo/GeoFrame.h"
#include "geo/panels/ExportPanel.h"
#include "geo/panels/ImportPanel.h"
#include "field/PointsManager.h"

#include <QTimer>

#include <fstream>
#include <sstream>

namespace tarvisk::frontend {
namespace {

// The file picker of the run, answered by the test: each dialog gets the paths prepared for it, from the
// main loop after the call has returned, as the real picker does.
class PreparedFilePicker : public engine::IFilePicker {
public:
    std::vector<std::string> answer;
    int loads = 0;
    int saves = 0;

    // The paths are copied into the timer's callback when the dialog is asked for, so changing
    // `answer` afterwards affects only later dialogs. The zero timeout fires once control is back
    // in the event loop, which is why callers have to wait for the result.
    void ShowLoadDialog(const engine::FileDialogOptions&, SuccessCallback onSuccess, CancelCallback) override {
        ++loads;
        QTimer::singleShot(0, [paths = answer, onSuccess = std::move(onSuccess)] { onSuccess(paths); });
    }
    // Saving is answered with a cancel whatever `answer` holds, so no path is handed over for
    // writing.
    void ShowSaveDialog(const engine::FileDialogOptions&, SuccessCallback, CancelCallback onCancel) override {
        ++saves;
        QTimer::singleShot(0, [onCancel = std::move(onCancel)] { onCancel(); });
    }
};

// The path of the list row showing `text` under `content`, empty when there is none.
QString RowShowing(ControlsBridge& bridge, const QString& content, const QString& text) {
    // Rows are found by their text because their names under `content` are not known beforehand.
    // With duplicate texts the first in the bridge's order wins.
    for (const QString& row : bridge.children(content))
        if (bridge.text(content + "/" + row + "/ContentHolder/ItemText") == text) return content + "/" + row;
    return {};
}

// A GeoJSON with a headland line, a parcel with a pond and a well, around the work's origin.
std::string FieldFile(const GeoFrame& frame) {
    // Joins the points as "[longitude,latitude]" pairs, the order GeoJSON requires, without an
    // enclosing bracket. A Point can use the single pair as it is, while the line and the rings
    // add their own brackets in the text around the call.
    const auto coords = [&](std::initializer_list<engine::Vector3> points) {
        std::ostringstream s;
        // Twelve significant digits keep at least nine decimals of a degree, about 0.1 mm. The
        // stream's default of six would leave four decimals for 52.1234, which is steps of about
        // 11 m.
        s.precision(12);
        bool first = true;
        for (const auto& p : points) {
            const LatLon ll = frame.WorldToLatLon(p);
            s << (first ? "" : ",") << "[" << ll.longitude << "," << ll.latitude << "]";
            first = false;
        }
        return s.str();
    };
    std::ostringstream doc;
    // Each ring repeats its first point at the end, as a GeoJSON polygon must. The second ring is
    // the pond, a 10 by 10 hole in the middle of the 60 by 60 parcel, and runs in the opposite
    // direction to the outer one.
    doc << R"({"type":"FeatureCollection","features":[)"
        << R"({"type":"Feature","properties":{"name":"well","depth":"12 m"},"geometry":{"type":"Point","coordinates":)"
        << coords({{15, 0, 25}}) << "}},"
        << R"({"type":"Feature","properties":{"name":"headland"},"geometry":{"type":"LineString","coordinates":[)"
        << coords({{-60, 0, 40}, {0, 0, 45}, {60, 0, 40}}) << "]}},"
        << R"({"type":"Feature","properties":{"name":"parcel","crop":"wheat"},"geometry":{"type":"Polygon","coordinates":[[)"
        << coords({{-30, 0, -30}, {30, 0, -30}, {30, 0, 30}, {-30, 0, 30}, {-30, 0, -30}}) << "],["
        << coords({{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}, {-5, 0, -5}}) << "]]}}]}";
    return doc.str();
}

// The import panel opened from the main bar on a new work reads a prepared file: its tree is drawn with
// the layers' colours and the chosen object's attributes beside it; then the export panel.
TEST_F(GuiFlow, AFileImportedFromTheMainBarShowsItsTreeAndTheExportPanelOpens) {
    WorkScreen* work = OpenNewWork();
    ASSERT_NE(work, nullptr);
    // The optional is dereferenced just below, so the work must have its UTM frame first.
    ASSERT_TRUE(WaitFor([&] { return work->GetWorkControl()->GetUtmObject().has_value(); }));
    const GeoFrame frame(*work->GetWorkControl()->GetUtmObject());
    const std::filesystem::path file = data.Path() / "picked" / "field.geojson";
    std::filesystem::create_directories(file.parent_path());
    {
        // The inner scope closes the stream, so the whole file is on disk before the panel reads
        // it.
        std::ofstream out(file);
        out << FieldFile(frame);
    }
    PreparedFilePicker picker;
    picker.answer = {file.string()};
    engine::Services& services = app->Host().GetEngine().services;
    engine::IFilePicker* const ownPicker = services.filePicker;
    services.filePicker = &picker;

    Tap("Canvas/MainBar/ImportButton");
    ASSERT_TRUE(WaitFor([&] { return Item("Canvas/ImportPanel/Drawer") != nullptr; }));
    Tap("Canvas/ImportPanel/ListTools/AddFileButton");
    const QString content = QStringLiteral("Canvas/ImportPanel/List/Content");
    ControlsBridge& bridge = app->Bridge();
    ASSERT_TRUE(WaitFor([&] { return !RowShowing(bridge, content, "polygon_#1").isEmpty(); }))
        << "the file's tree is not listed";
    EXPECT_EQ(picker.loads, 1);
    EXPECT_FALSE(RowShowing(bridge, content, "field.geojson").isEmpty());
    EXPECT_FALSE(RowShowing(bridge, content, "field_lines").isEmpty());
    const QString parcelRow = RowShowing(bridge, content, "polygon_#1");
    ASSERT_TRUE(WaitFor([&] { return Item(parcelRow) != nullptr; })) << "the row is not drawn";
    // The layer's swatch in its colour.
    const QString layerRow = RowShowing(bridge, content, "field_polygons");
    const QColor swatch = bridge.color(layerRow + "/ContentHolder/Icon2");
    EXPECT_GT(swatch.alphaF(), 0.9);
    EXPECT_NE(swatch, QColor(Qt::white));

    Tap(parcelRow);
    ASSERT_TRUE(WaitFor([&] { return Item("Canvas/AttributeList/Card") != nullptr; })) << "no attributes shown";
    // The row is labelled "polygon_#1", so "parcel" can only come from the name property written
    // in the file.
    EXPECT_EQ(bridge.text("Canvas/AttributeList/List/Content/AttributeListItem/ValueText"), QStringLiteral("parcel"));
    EXPECT_TRUE(bridge.interactable("Canvas/ImportPanel/ListTools/ImportButton"));
    Shot("geo-import");
    ExpectAllControlsBound("MainScene, import panel with a file");

    Tap("Canvas/ImportPanel/ListTools/ImportButton");
    ASSERT_TRUE(WaitFor([&] { return Item("Canvas/ImportWindow/Buttons/CancelButton") != nullptr; }));
    EXPECT_TRUE(bridge.interactable("Canvas/ImportWindow/AreaPart/AreaTypeButtons/OutlineButton"))
        << "an imported area can become a field boundary";
    Shot("geo-import-window");
    ExpectAllControlsBound("MainScene, import window");
    Tap("Canvas/ImportWindow/Buttons/CancelButton");
    ASSERT_TRUE(WaitFor([&] { return Item("Canvas/ImportWindow/Buttons/CancelButton") == nullptr; }));

    // The well becomes a point of the work.
    Tap(RowShowing(bridge, content, "point_#1"));
    ASSERT_TRUE(WaitFor([&] { return bridge.interactable("Canvas/ImportPanel/ListTools/ImportButton"); }));
    Tap("Canvas/ImportPanel/ListTools/ImportButton");
    ASSERT_TRUE(WaitFor([&] { return Item("Canvas/ImportWindow/NameInput") != nullptr; }));
    ASSERT_TRUE(bridge.type("Canvas/ImportWindow/NameInput", "well"));
    ASSERT_TRUE(WaitFor([&] { return bridge.interactable("Canvas/ImportWindow/Buttons/AcceptButton"); }))
        << bridge.text("Canvas/ImportWindow/ReasonError").toStdString();
    Tap("Canvas/ImportWindow/Buttons/AcceptButton");
    ASSERT_TRUE(WaitFor([&] { return Item("Canvas/ImportWindow/Buttons/AcceptButton") == nullptr; }));
    // Comparing the whole list also shows that the cancelled parcel import left no point behind.
    EXPECT_EQ(work->Exclusions().pointsManager->GetAllNames(), std::vector<std::string>{"well"});

    // The export panel takes the import panel's place.
    Tap("Canvas/MainBar/ExportButton");
    ASSERT_TRUE(WaitFor([&] { return Item("Canvas/ExportPanel/Drawer") != nullptr; }));
    EXPECT_EQ(Item("Canvas/ImportPanel/Drawer"), nullptr);
    EXPECT_EQ(bridge.options("Canvas/ExportPanel/FormatList").size(), 3);
    EXPECT_FALSE(RowShowing(bridge, "Canvas/ExportPanel/List/Content", "[Point] well").isEmpty());
    EXPECT_TRUE(bridge.interactable("Canvas/ExportPanel/Buttons/ExportButton"));
    Shot("geo-export");
    ExpectAllControlsBound("MainScene, export panel open");
    Tap("Canvas/ExportPanel/Buttons/CloseButton");
    ASSERT_TRUE(WaitFor([&] { return Item("Canvas/ExportPanel/Drawer") == nullptr; }));

    services.filePicker = ownPicker;
}

}  // namespace
}  // namespace tarvisk::frontend
