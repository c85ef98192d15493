/*
 * Builds a small engine scene for each test and offers helpers that work the panels as a user
 * would: press, type, choose a row, pick files. SetUp creates the managers first, then both
 * panels, and wires the panels to those managers and to callbacks that read the fixture's own
 * `utm`. An import runs from the add button through the fake picker to one driven frame, after
 * which a test reads the panel's tree, the nodes under `drawn` or the managers. TearDown removes
 * the scene while the fixture's members still exist. Two constant documents supply the geometry.
 */
#pragma once

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/controls/Button.h"
#include "engine/controls/ControlTree.h"
#include "engine/controls/InputField.h"
#include "engine/controls/Text.h"
#include "engine/controls/Toggle.h"
#include "engine/io/TempDirectory.h"
#include "engine/log/Log.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Node.h"
#include "engine/time/ManualClock.h"
#include "field/ExcludeManager.h"
#include "field/ExcludedArea.h"
#include "field/PointsManager.h"
#include "geo/GeoTestSupport.h"
#include "geo/panels/ExportPanel.h"
#include "geo/panels/ImportPanel.h"
#include "guidance/PathManager.h"
#include "guidance/PathObject.h"
#include "guidance/Utils.h"
#include "support/FakeFilePicker.h"
#include "support/FrameLoopDriver.h"
#include "ui/SimpleList.h"

#include <string>
#include <vector>

namespace tarvisk::testing {

// The import and export panels on a test clock over the work's lines, exclusion areas and points, with
// the fake file picker as the engine's picker and a work origin in the middle of the test files' fields
// (zone 34, 21.005° E 52.203° N).
class GeoPanelsFixture : public ::testing::Test {
protected:
    // The grid position is computed from the latitude and longitude, so a feature's place in the
    // scene follows by subtraction: the KML well at 52.2035 lies 0.0005 degrees north of 52.203,
    // about 55.6 m.
    static SerializableUtmObject FieldOrigin() {
        const UtmCoordinates grid = Utils::LatLonToUtm(52.203, 21.005, 34);
        SerializableUtmObject utm;
        utm.UtmZone = 34;
        utm.EZero = grid.easting;
        utm.NZero = grid.northing;
        return utm;
    }

    // The managers must exist before the panels, which are handed plain pointers to them. The
    // closing Frame() gives the new components one run of the loop before a test body starts.
    void SetUp() override {
        // The console switch is shared by the whole process, so its old value is kept for TearDown
        // to restore.
        consoleWasEnabled = engine::Log::IsConsoleEnabled();
        engine::Log::SetConsoleEnabled(false);
        eng.controls().SetScreen(1280, 800, 1);
        eng.services.filePicker = &picker;
        PathObject::RegisterTemplate(eng.templates());
        ExcludedArea::RegisterTemplate(eng.templates());
        root = &eng.scene().CreateNode("WorkScreen");
        engine::Node& cameraNode = eng.scene().CreateNode("MainCamera", root);
        cameraNode.SetTag("MainCamera");
        cameraNode.SetPosition({0, 300, 0});
        cameraNode.SetRotation(engine::Quaternion::Euler(90, 0, 0));
        cameraNode.AddComponent<engine::Camera>();
        lines = &eng.scene().CreateNode("PathManager", root).AddComponent<PathManager>();
        excludes = &eng.scene().CreateNode("ExcludeManager", root).AddComponent<ExcludeManager>();
        points = &eng.scene().CreateNode("PointsManager", root).AddComponent<PointsManager>();
        drawn = &eng.scene().CreateNode("ImportedObjects", root);
        engine::Node& panels = eng.scene().CreateNode("GeoPanels", root);
        importPanel = &panels.AddComponent<ImportPanel>(eng.controls().root());
        importPanel->pathManager = lines;
        importPanel->excludeManager = excludes;
        importPanel->pointsManager = points;
        importPanel->displayParent = drawn;
        // The callback reads `utm` when it is called, not now, so a test can move the origin or
        // reset it after SetUp and the panel sees the change.
        importPanel->utmSource = [this] { return utm; };
        exportPanel = &panels.AddComponent<ExportPanel>(eng.controls().root());
        exportPanel->pathManager = lines;
        exportPanel->pointsManager = points;
        exportPanel->utmSource = [this] { return utm; };
        // A fixed stamp keeps whatever the export panel derives from it the same in each run.
        exportPanel->timestamp = [] { return std::string("20270101_041500"); };
        Frame();
    }
    // `root` is null if SetUp stopped early, and a test may have destroyed it already, so both are
    // checked. The scene goes here, before the members that the panel callbacks reach through
    // `this` are destructed.
    void TearDown() override {
        if (root && !root->destroyed()) root->DestroyImmediate();
        engine::Log::SetConsoleEnabled(consoleWasEnabled);
    }

    // Time moves only when a test asks for it: one frame of 0.02 on the manual clock.
    void Frame() { FrameLoopDriver::RunFrames(eng.loop(), clock, 1, 0.02); }

    // The driver adds files: the panel's add button, then the picker answers with `paths`.
    void Import(const std::vector<std::string>& paths) {
        // TogglePanel would switch an active panel off again, so it is called only when needed.
        // This lets a test import several times in a row.
        if (!importPanel->featureActive) importPanel->TogglePanel();
        Press("Canvas/ImportPanel/ListTools/AddFileButton");
        // Pick must report success, otherwise the test would go on to inspect a panel that
        // received no files.
        ASSERT_TRUE(picker.Pick(paths));
        Frame();
    }
    // Writing the same name again replaces the earlier content. The returned path is the one to
    // hand to Import.
    std::string Write(const std::string& name, std::string_view text) {
        const auto path = files.Resolve(name);
        geotest::WriteText(path, text);
        return path.string();
    }

    // A failed ASSERT in this helper and the two below returns from the helper only. The test is
    // marked failed but its body goes on, so the streamed path tells which control was at fault.
    void Press(const std::string& path) { ASSERT_TRUE(eng.controls().Get<engine::Button>(path).Press()) << path; }
    void Click(const std::string& path) { ASSERT_TRUE(eng.controls().Get<engine::Toggle>(path).Click()) << path; }
    void Type(const std::string& path, const std::string& text) {
        ASSERT_TRUE(eng.controls().Get<engine::InputField>(path).Type(text)) << path;
    }
    bool Enabled(const std::string& path) { return eng.controls().Get(path).IsInteractableInHierarchy(); }
    bool Shown(const std::string& path) { return eng.controls().Get(path).IsVisibleInHierarchy(); }
    std::string TextOf(const std::string& path) { return eng.controls().Get<engine::Text>(path).text(); }

    // The tree row of that text (the first), chosen as the driver taps it.
    void Choose(const std::string& text) {
        importPanel->list().SelectItem(text);
        Frame();
    }
    // Searches depth first, a parent before its children, and gives null when nothing matches.
    // With two files that both hold a point_#1, the first file's item is returned. The pointer
    // leads into the panel's vectors, so it must not be kept across an import or a clear.
    ImportPanel::GeoItem* ItemNamed(const std::string& text) {
        // A std::function, since the lambda has to call itself by name.
        std::function<ImportPanel::GeoItem*(std::vector<ImportPanel::GeoItem>&)> find =
            [&](std::vector<ImportPanel::GeoItem>& items) -> ImportPanel::GeoItem* {
            for (auto& item : items) {
                if (item.text == text) return &item;
                if (auto* found = find(item.children)) return found;
            }
            return nullptr;
        };
        return find(importPanel->geoItems);
    }

    bool consoleWasEnabled = true;
    engine::ManualClock clock;
    // Built from `clock`, which must therefore stay declared above it: members are initialised in
    // declaration order.
    engine::Engine eng{clock, 1};
    FakeFilePicker picker;
    engine::TempDirectory files{"tarvisk-geo-panels-"};
    // Empty means that the work has no position.
    std::optional<SerializableUtmObject> utm = FieldOrigin();
    // This and the pointers below own nothing. SetUp fills them, and they are valid until `root`
    // is destroyed.
    engine::Node* root = nullptr;
    engine::Node* drawn = nullptr;
    PathManager* lines = nullptr;
    ExcludeManager* excludes = nullptr;
    PointsManager* points = nullptr;
    ImportPanel* importPanel = nullptr;
    ExportPanel* exportPanel = nullptr;
};

// A KML field: a well, a headland line and a parcel with a pond, each a placemark with attributes.
constexpr const char* kFieldKml = R"(<?xml version="1.0" encoding="UTF-8"?>
<kml xmlns="http://www.opengis.net/kml/2.2"><Document>
<Placemark><name>well</name><description>deep</description><Point><coordinates>21.005,52.2035</coordinates></Point></Placemark>
<Placemark><name>headland</name><LineString><coordinates>21.001,52.201 21.009,52.201 21.009,52.205</coordinates></LineString></Placemark>
<Placemark><name>parcel</name><Polygon>
 <outerBoundaryIs><LinearRing><coordinates>21.000,52.200 21.010,52.200 21.010,52.206 21.000,52.206 21.000,52.200</coordinates></LinearRing></outerBoundaryIs>
 <innerBoundaryIs><LinearRing><coordinates>21.004,52.202 21.004,52.204 21.006,52.204 21.006,52.202 21.004,52.202</coordinates></LinearRing></innerBoundaryIs>
</Polygon></Placemark>
</Document></kml>)";

// The two points differ in their attributes: the gate has a kind, the stone only a name. A test
// can thus tell whose attributes are on show.
constexpr const char* kTwoPointsGeoJson = R"({"type": "FeatureCollection", "features": [
 {"type": "Feature", "properties": {"name": "gate", "kind": "entry"}, "geometry": {"type": "Point", "coordinates": [21.003, 52.2031]}},
 {"type": "Feature", "properties": {"name": "stone"}, "geometry": {"type": "Point", "coordinates": [21.007, 52.2033]}}]})";

}  // namespace tarvisk::testing
