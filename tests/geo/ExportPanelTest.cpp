/*
 * Drives the export panel from opening to a file on disk. The set-up gives the managers and the
 * boundary seam four items; opening the panel turns them into ticked rows, the ticks decide
 * whether the export button is live, and pressing it sends a request to the fake picker. The
 * picker's answer starts the write, and the result is read back with GeoFileManager. The panel has
 * to be open before rows are ticked or a format is chosen, because closing it drops the item list.
 */
#include "GeoPanelsFixture.h"

#include "engine/controls/Dropdown.h"
#include "engine/log/LogCapture.h"
#include "geo/GeoFileManager.h"
#include "storage/SerializableAreaObject.h"
#include "ui/SimpleListItem.h"

#include <filesystem>

namespace tarvisk::testing {
namespace {

using engine::Vector3;
using Format = ExportPanel::ExportFormat;
namespace fs = std::filesystem;

// Ends in a slash so that a child name can be appended directly; the panel itself is looked up
// without it.
const std::string panelPath = "Canvas/ExportPanel/";

// The work: a guidance line, two points, and (through the seam) one field boundary.
class ExportPanelTest : public GeoPanelsFixture {
protected:
    // The base set-up goes first because the steps below use managers and a panel that come from
    // the fixture. The order of adding matters too: "well" before "stone" is the order the row
    // checks expect.
    void SetUp() override {
        GeoPanelsFixture::SetUp();
        const std::vector<Vector3> ab{{-100, 0, -50}, {100, 0, -50}};
        ASSERT_EQ(lines->CreateReferenceLine(ab, "headland"), PathManager::LineError::none);
        ASSERT_EQ(points->AddPoint("well", {10, 0, 20}), PointsManager::PointError::none);
        ASSERT_EQ(points->AddPoint("stone", {-30, 0, 5}), PointsManager::PointError::none);
        SerializableAreaObject field;
        field.name = "parcel";
        field.outlinePoints = std::vector<Vector3>{{-200, 0, -100}, {200, 0, -100}, {200, 0, 100}, {-200, 0, 100}};
        boundaryRecords = {field};
        // The lambda reads the member when it is called, not now, and hands out a copy, so the
        // panel sees whatever boundaryRecords holds at that moment.
        exportPanel->areaRecords = [this] { return boundaryRecords; };
    }
    // Folds tick state and label into one string per row, so that a single vector comparison
    // checks order, text and ticks together.
    std::vector<std::string> Rows() const {
        std::vector<std::string> rows;
        for (const auto& row : exportPanel->list().itemsList)
            rows.push_back((row->GetIconVisible() ? "[x] " : "[ ] ") + row->GetText());
        return rows;
    }
    // Selecting a row flips its tick, so a second call with the same label restores it. The label
    // is the row's own text, without the "[x] " that Rows() puts in front.
    void Tick(const std::string& label) { exportPanel->list().SelectItem(label); }

    std::vector<SerializableAreaObject> boundaryRecords;
};

TEST_F(ExportPanelTest, OpeningListsBoundariesLinesAndPointsAllTicked) {
    exportPanel->TogglePanel();
    EXPECT_TRUE(exportPanel->featureActive);
    EXPECT_TRUE(Shown("Canvas/ExportPanel"));
    const std::vector<std::string> rows{"[x] [Area] parcel", "[x] [Path] headland", "[x] [Point] well",
                                        "[x] [Point] stone"};
    EXPECT_EQ(Rows(), rows);
    const std::vector<std::string> glyphs{ExportPanel::ICON_AREA, ExportPanel::ICON_PATH, ExportPanel::ICON_POINT,
                                          ExportPanel::ICON_POINT};
    for (std::size_t i = 0; i < glyphs.size(); ++i)
        EXPECT_EQ(exportPanel->list().itemsList[i]->frontIconText->text(), glyphs[i]) << i;
    // The first format in the list is also the one selected before anybody chooses.
    const std::vector<std::string> formats{"Shapefile (.zip)", "KML (.kml)", "GeoJSON (.geojson)"};
    EXPECT_EQ(exportPanel->formatList->options(), formats);
    EXPECT_EQ(exportPanel->GetSelectedFormat(), Format::Shapefile);
    EXPECT_TRUE(Enabled(panelPath + "Buttons/ExportButton"));

    // Without the boundary seam the boundaries are not listed; an unnamed item is called so.
    exportPanel->TogglePanel();
    // Because closing empties the items, the next opening has to collect them again, and that is
    // how the removed seam below takes effect.
    EXPECT_TRUE(exportPanel->exportItems.empty()) << "forgotten on closing";
    exportPanel->areaRecords = {};
    ExportItem unnamed(ExportItem::ItemType::Path, std::nullopt);
    EXPECT_EQ(ExportPanel::FormatItemLabel(unnamed), "[Path] unnamed");
    exportPanel->TogglePanel();
    // With the boundary gone the guidance line moves up to the first row, still ticked.
    EXPECT_EQ(Rows().front(), "[x] [Path] headland");
}

// Ticks flipped in order, and whether the export button can be pressed afterwards.
TEST_F(ExportPanelTest, TheExportButtonFollowsTheTicks) {
    struct Case {
        std::vector<std::string> taps;
        bool enabled;
    };
    // The fourth case unticks the four rows and then ticks "well" again: one of four is selected,
    // which is enough to make the button live.
    const std::vector<Case> cases{
        {{}, true},
        {{"[Path] headland"}, true},
        {{"[Area] parcel", "[Path] headland", "[Point] well", "[Point] stone"}, false},
        {{"[Area] parcel", "[Path] headland", "[Point] well", "[Point] stone", "[Point] well"}, true},
        {{"[Point] well", "[Point] well"}, true},
    };
    for (const Case& c : cases) {
        // Opening and closing inside the loop gives each case a fresh, fully ticked list, so taps
        // do not carry over to the next case.
        exportPanel->PanelOpen();
        for (const std::string& tap : c.taps) Tick(tap);
        EXPECT_EQ(Enabled(panelPath + "Buttons/ExportButton"), c.enabled) << c.taps.size() << " taps";
        // Counts the Selected flags in the data as well, so the button is held to what would be
        // exported and not just to what the rows show.
        std::size_t ticked = 0;
        for (const auto& item : exportPanel->exportItems) ticked += item.Selected ? 1 : 0;
        EXPECT_EQ(ticked > 0, c.enabled);
        exportPanel->PanelClose();
    }
    // Unticked rows show no tick.
    exportPanel->PanelOpen();
    Tick("[Point] well");
    const std::vector<std::string> rows{"[x] [Area] parcel", "[x] [Path] headland", "[ ] [Point] well",
                                        "[x] [Point] stone"};
    EXPECT_EQ(Rows(), rows);
}

TEST_F(ExportPanelTest, TheSaveDialogProposesANameAndAFilterByFormat) {
    struct Case {
        Format format;
        const char* extension;
        const char* filter;
        const char* title;
    };
    const std::vector<Case> cases{{Format::Shapefile, ".zip", "ZIP Files", "Export Shapefile"},
                                  {Format::KML, ".kml", "KML Files", "Export KML"},
                                  {Format::GeoJSON, ".geojson", "GeoJSON Files", "Export GeoJSON"}};
    exportPanel->TogglePanel();
    for (const Case& c : cases) {
        // The enum value doubles as the index in the dropdown, so the order of ExportFormat and
        // the order of the options must stay the same.
        ASSERT_TRUE(exportPanel->formatList->Choose(static_cast<int>(c.format)));
        Press(panelPath + "Buttons/ExportButton");
        ASSERT_FALSE(picker.saveRequests.empty());
        // Requests pile up over the loop, so the newest one is the one just made.
        const engine::FileDialogOptions& o = picker.saveRequests.back();
        ASSERT_EQ(o.filters.size(), 1u);
        EXPECT_EQ(o.filters[0].name, c.filter);
        EXPECT_EQ(o.filters[0].extensions, std::vector<std::string>{c.extension});
        EXPECT_TRUE(o.showAllFilesFilter);
        EXPECT_EQ(o.defaultFilter, c.extension);
        EXPECT_FALSE(o.allowMultiple);
        EXPECT_TRUE(o.initialFolder.empty());
        // The name is a fixed prefix and time stamp plus the extension of the chosen format, so it
        // matches only while the clock stands still.
        EXPECT_EQ(o.initialFileName, std::string("tarvisk_export_20270101_041500") + c.extension);
        EXPECT_EQ(o.title, c.title);
        EXPECT_EQ(o.confirmButton, "Export");
        // Cancelling leaves the panel open.
        ASSERT_TRUE(picker.Cancel());
        EXPECT_TRUE(exportPanel->featureActive);
        EXPECT_TRUE(Shown("Canvas/ExportPanel"));
    }
}

// A written export closes the panel; a failed one keeps it open and says so; the file reads back.
TEST_F(ExportPanelTest, AnExportIsWrittenAndReadsBackAFailedOneStaysOnScreen) {
    struct Case {
        Format format;
        const char* name;
    };
    for (const Case& c : {Case{Format::GeoJSON, "work.geojson"}, Case{Format::KML, "work.kml"},
                          Case{Format::Shapefile, "work.zip"}}) {
        exportPanel->PanelOpen();
        // Done in each round, since reopening the panel ticks "stone" again.
        Tick("[Point] stone");
        ASSERT_TRUE(exportPanel->formatList->Choose(static_cast<int>(c.format)));
        Press(panelPath + "Buttons/ExportButton");
        const std::string target = files.Resolve(c.name).string();
        // Capturing has to start before the pick, because the export runs inside Pick and logs
        // there.
        engine::LogCapture log;
        ASSERT_TRUE(picker.Pick({target}));
        EXPECT_FALSE(exportPanel->featureActive) << c.name;
        EXPECT_TRUE(log.ContainsSubstring(engine::LogLevel::Info, "ExportPanel: export complete \xE2\x80\x94 ")) << c.name;
        const std::optional<GeoFile> back = GeoFileManager::LoadFile(target);
        ASSERT_TRUE(back) << c.name;
        std::vector<std::string> names;
        std::size_t features = 0;
        // Features are summed over the layers, because a format may spread areas, lines and points
        // over several of them.
        for (const Layer& layer : back->Layers) {
            features += layer.Features.size();
            // Both spellings of the key are accepted so that one count serves the three formats.
            for (const Feature& f : layer.Features)
                for (const auto& [key, value] : f.Attributes.Entries())
                    if (key == "name" || key == "NAME") names.push_back(value.Display().value_or(""));
        }
        // Four items less the unticked "stone" leave parcel, headland and well.
        EXPECT_EQ(features, 3u) << c.name << ": the unticked point is left out";
        EXPECT_EQ(std::count(names.begin(), names.end(), "stone"), 0) << c.name;
        EXPECT_EQ(std::count(names.begin(), names.end(), "well"), 1) << c.name;
    }

    exportPanel->PanelOpen();
    ASSERT_TRUE(exportPanel->formatList->Choose(static_cast<int>(Format::GeoJSON)));
    Press(panelPath + "Buttons/ExportButton");
    // The missing parent folder makes the write fail. Pick still returns true, as it reports that
    // the dialog was answered and not how the export went.
    ASSERT_TRUE(picker.Pick({files.Resolve("no-such-folder/work.geojson").string()}));
    EXPECT_TRUE(exportPanel->featureActive);
    EXPECT_TRUE(Shown(panelPath + "ExportError"));
    EXPECT_EQ(TextOf(panelPath + "ExportError"), "The file could not be written");
    // The next opening starts clean.
    exportPanel->PanelClose();
    exportPanel->PanelOpen();
    EXPECT_FALSE(Shown(panelPath + "ExportError"));
}

TEST_F(ExportPanelTest, WithoutAWorkPositionNoDialogOpens) {
    // The position is removed before the panel opens. Opening still works; the check comes with
    // the button press, which logs a warning and returns without asking the picker.
    utm.reset();
    exportPanel->TogglePanel();
    engine::LogCapture log;
    Press(panelPath + "Buttons/ExportButton");
    EXPECT_TRUE(picker.saveRequests.empty());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "ExportPanel: no UTM reference available"));
    EXPECT_TRUE(exportPanel->featureActive);
}

}  // namespace
}  // namespace tarvisk::testing
