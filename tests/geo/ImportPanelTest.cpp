/*
 * Drives the import panel through its controls and checks the row tree, the drawn objects and what
 * the managers hold afterwards. The tests follow the user's path: pick files, fold, hide or choose
 * rows, then take an object over through the import window. Most of the state checked sits in the
 * panel's `geoItems`, a tree of files, layers and objects, with one drawn node per visible object.
 * Further tests cover refused objects, unreadable files, a viewed work, a missing work position
 * and records of several parts. Choosing a chosen row again unchooses it, which several tests rely
 * on between steps.
 */
#include "GeoPanelsFixture.h"

#include "coverage/PolygonObject.h"
#include "engine/log/LogCapture.h"
#include "field/SimplePoint.h"
#include "geo/panels/AttributeList.h"
#include "ui/SimpleList.h"
#include "ui/SimpleListItem.h"

#include <filesystem>
#include <set>

namespace tarvisk::testing {
namespace {

using Problem = ImportPanel::Problem;
using engine::Vector3;
namespace fs = std::filesystem;

// Both prefixes end in a slash, so a control's relative path is simply appended.
const std::string panelPath = "Canvas/ImportPanel/";
const std::string windowPath = "Canvas/ImportWindow/";

class ImportPanelTest : public GeoPanelsFixture {};

// The rows of an unfolded field.kml: two spaces of indent per level, one layer per kind of
// geometry named after the file, and objects numbered from 1 within their layer.
const std::vector<std::string> kFieldTree{"field.kml",       "  field_points", "    point_#1",   "  field_lines",
                                          "    line_#1",     "  field_polygons", "    polygon_#1"};

TEST_F(ImportPanelTest, AKmlWithPointsLinesAndPolygonsGivesOneFileWithThreeLayersEachInItsOwnColour) {
    Import({Write("field.kml", kFieldKml)});
    EXPECT_EQ(importPanel->ShownRows(), kFieldTree);
    ASSERT_EQ(importPanel->geoItems.size(), 1u);
    // A set keeps equal colours once, so its size counts the different ones. Alpha is left out
    // because it tells chosen from dimmed, not one layer from another.
    std::set<std::tuple<float, float, float>> colours;
    for (const auto& layer : importPanel->geoItems[0].children) {
        colours.insert({layer.color.r, layer.color.g, layer.color.b});
        // The file holds one placemark of each kind, so each layer has exactly one object.
        ASSERT_EQ(layer.children.size(), 1u) << layer.text;
        const auto& object = layer.children[0];
        ASSERT_TRUE(object.geoObject) << object.text;
        // Drawn in the layer's colour, dimmed until chosen.
        const engine::Color c = object.geoObject->Object->GetColor();
        EXPECT_FLOAT_EQ(c.r, layer.color.r);
        EXPECT_FLOAT_EQ(c.a, ImportPanel::dimmedAlpha);
    }
    EXPECT_EQ(colours.size(), 3u);
    // The parcel is drawn with its pond as a hole; the well and the line lie where the file puts them.
    const auto* parcel = dynamic_cast<PolygonObject*>(ItemNamed("polygon_#1")->geoObject->Object);
    ASSERT_NE(parcel, nullptr);
    // Ring one is the outline, ring two the pond.
    EXPECT_EQ(parcel->GetPolygon().size(), 2u);
    const auto* well = dynamic_cast<SimplePoint*>(ItemNamed("point_#1")->geoObject->Object);
    ASSERT_NE(well, nullptr);
    // The well is 0.0005 degrees of latitude north of the origin. At about 111.2 m per thousandth
    // of a degree that is 0.5 * 111.2 = 55.6 m along z, with 1 m allowed for the projection.
    EXPECT_NEAR(well->GetPosition().z, 0.5 * 111.2, 1.0) << "21.005° E 52.2035° N: 55 m north of the origin";
    // The well shares the origin's longitude, 21.005, so it has next to no offset to the east.
    EXPECT_NEAR(well->GetPosition().x, 0.0, 1.0);
}

TEST_F(ImportPanelTest, TwoFilesOneAfterTheOtherNeverShareALayerColour) {
    Import({Write("field.kml", kFieldKml)});
    Import({Write("points.geojson", kTwoPointsGeoJson)});
    ASSERT_EQ(importPanel->geoItems.size(), 2u);
    // The counter runs on across imports: three layers from the KML and one from the GeoJSON make
    // 4.
    EXPECT_EQ(importPanel->colorId, 4);
    std::set<std::tuple<float, float, float>> colours;
    for (const auto& file : importPanel->geoItems)
        for (const auto& layer : file.children) colours.insert({layer.color.r, layer.color.g, layer.color.b});
    EXPECT_EQ(colours.size(), 4u);
    // The later file is appended below the earlier one, so its last point ends the list.
    EXPECT_EQ(importPanel->ShownRows().back(), "    point_#2");
}

// Rows tapped in order, and the rows shown afterwards.
TEST_F(ImportPanelTest, FoldingLayersAndFiles) {
    struct Case {
        std::vector<std::string> taps;
        std::vector<std::string> shown;
    };
    // Folding field_lines hides line_#1 only, leaving six of the seven rows. Folding the file
    // leaves one. Folding the file and opening it again must keep the layer's own fold, so the
    // third case ends like the first, and two taps on a layer cancel out.
    const std::vector<Case> cases{
        {{"field_lines"},
         {"field.kml", "  field_points", "    point_#1", "  field_lines", "  field_polygons", "    polygon_#1"}},
        {{"field.kml"}, {"field.kml"}},
        {{"field_lines", "field.kml", "field.kml"},
         {"field.kml", "  field_points", "    point_#1", "  field_lines", "  field_polygons", "    polygon_#1"}},
        {{"field_lines", "field_lines"}, kFieldTree},
    };
    for (const Case& c : cases) {
        // Hiding destroys the drawn objects, so it comes before the items are cleared. Each case
        // then starts from an empty tree and map.
        for (auto& file : importPanel->geoItems) importPanel->SetObjectVisabilityRecursively(file, false);
        importPanel->geoItems.clear();
        Import({Write("field.kml", kFieldKml)});
        for (const std::string& tap : c.taps) Choose(tap);
        EXPECT_EQ(importPanel->ShownRows(), c.shown) << c.taps.size() << " taps, first " << c.taps.front();
    }
    // A folded row shows the closed folder, an open one the open folder; object rows have none.
    Choose("field_lines");
    // The last case left field_lines open, so the tap above has folded it. Rows are looked up by
    // the item's `listGuid` instead of its text.
    const auto* lineLayer = importPanel->list().FindItem(ItemNamed("field_lines")->listGuid);
    EXPECT_EQ(lineLayer->frontIconText->text(), ImportPanel::ICON_FOLDER_CLOSED);
    EXPECT_EQ(importPanel->list().FindItem(ItemNamed("field.kml")->listGuid)->frontIconText->text(),
              ImportPanel::ICON_FOLDER_OPEN);
    EXPECT_FALSE(importPanel->list().FindItem(ItemNamed("point_#1")->listGuid)->frontIconText->IsVisible());
}

// The padlock button acts on the chosen row. The layer stays chosen after the first press, so the
// second press shows the same layer again.
TEST_F(ImportPanelTest, HidingALayerDestroysItsObjectsAndShowingItAgainDrawsThemInTheSameColour) {
    Import({Write("points.geojson", kTwoPointsGeoJson)});
    // The pointer may be kept here because no later step in this test adds or removes items.
    ImportPanel::GeoItem* layer = ItemNamed("points_points");
    ASSERT_NE(layer, nullptr);
    // A copy taken before hiding, since the objects that carry the colour are about to be
    // destroyed.
    const engine::Color colour = layer->color;
    EXPECT_EQ(drawn->childCount(), 2);
    Choose("points_points");
    Press(panelPath + "ListTools/PadlockButton");
    Frame();
    EXPECT_FALSE(layer->visible);
    // The items survive without their drawn objects, which is what allows them to be drawn anew.
    for (const auto& object : layer->children) EXPECT_FALSE(object.geoObject) << object.text;
    EXPECT_EQ(drawn->childCount(), 0) << "hidden objects cost nothing";
    EXPECT_FALSE(importPanel->list().FindItem(layer->listGuid)->GetIconVisible());

    Press(panelPath + "ListTools/PadlockButton");
    Frame();
    EXPECT_EQ(drawn->childCount(), 2);
    for (const auto& object : layer->children) {
        ASSERT_TRUE(object.geoObject) << object.text;
        const engine::Color c = object.geoObject->Object->GetColor();
        EXPECT_FLOAT_EQ(c.r, colour.r);
        EXPECT_FLOAT_EQ(c.g, colour.g);
        EXPECT_FLOAT_EQ(c.b, colour.b);
        // The layer is chosen, not the points themselves, so the new objects come back dimmed.
        EXPECT_FLOAT_EQ(c.a, ImportPanel::dimmedAlpha);
    }
    EXPECT_TRUE(importPanel->list().FindItem(layer->listGuid)->GetIconVisible());
}

TEST_F(ImportPanelTest, ChoosingAnObjectShowsItsAttributesAndHighlightsItTappingItInTheViewChoosesItsRow) {
    Import({Write("points.geojson", kTwoPointsGeoJson)});
    Choose("point_#1");
    EXPECT_TRUE(Shown("Canvas/AttributeList"));
    // The pairs are compared in order, so the attributes must be listed as the file gives them.
    const std::vector<std::pair<std::string, std::string>> gate{{"name", "gate"}, {"kind", "entry"}};
    EXPECT_EQ(importPanel->attributes().Rows(), gate);
    EXPECT_FLOAT_EQ(ItemNamed("point_#1")->geoObject->Object->GetColor().a, 1.0f);
    // An object can be taken over but not removed by itself; the remove button is for a file's
    // row, as the removal test below shows.
    EXPECT_TRUE(Enabled(panelPath + "ListTools/ImportButton"));
    EXPECT_FALSE(Enabled(panelPath + "ListTools/RemoveButton"));

    // The other point tapped on the map: its row is chosen, the first point dimmed again.
    ItemNamed("point_#2")->geoObject->Object->OnGeometryObjectClick();
    // No frame is run after the tap, so the row, the colours and the attributes must change within
    // the click call itself.
    EXPECT_EQ(importPanel->list().GetSelectedItem(), std::optional<std::string>("point_#2"));
    EXPECT_FLOAT_EQ(ItemNamed("point_#1")->geoObject->Object->GetColor().a, ImportPanel::dimmedAlpha);
    const std::vector<std::pair<std::string, std::string>> stone{{"name", "stone"}};
    EXPECT_EQ(importPanel->attributes().Rows(), stone);
    // Tapped again while chosen: nothing changes.
    ItemNamed("point_#2")->geoObject->Object->OnGeometryObjectClick();
    // This differs from a second tap on the row in the list, which would unchoose it.
    EXPECT_EQ(importPanel->list().GetSelectedItem(), std::optional<std::string>("point_#2"));

    Press("Canvas/AttributeList/CloseButton");
    EXPECT_FALSE(Shown("Canvas/AttributeList"));
    // Closing the attributes also drops the choice, and with it the point's highlight and the
    // buttons that need a chosen row.
    EXPECT_EQ(importPanel->list().GetSelectedItem(), std::nullopt);
    EXPECT_FLOAT_EQ(ItemNamed("point_#2")->geoObject->Object->GetColor().a, ImportPanel::dimmedAlpha);
    for (const char* button : {"ImportButton", "RemoveButton", "PadlockButton"})
        EXPECT_FALSE(Enabled(panelPath + "ListTools/" + button)) << button;
}

TEST_F(ImportPanelTest, RemovingAFileTakesItsObjectsFromTheMap) {
    // Both files go in with a single pick, so the panel has to handle several paths in one answer.
    Import({Write("field.kml", kFieldKml), Write("points.geojson", kTwoPointsGeoJson)});
    // Three objects from the KML and two from the GeoJSON. Removing the KML must leave exactly the
    // latter two.
    EXPECT_EQ(drawn->childCount(), 5);
    Choose("field.kml");
    EXPECT_TRUE(Enabled(panelPath + "ListTools/RemoveButton"));
    Press(panelPath + "ListTools/RemoveButton");
    Frame();
    EXPECT_EQ(drawn->childCount(), 2);
    const std::vector<std::string> left{"points.geojson", "  points_points", "    point_#1", "    point_#2"};
    EXPECT_EQ(importPanel->ShownRows(), left);
}

// The import window's accept button, by the object's kind, the area kind chosen, the boundary seam and
// the name typed.
TEST_F(ImportPanelTest, AcceptStaysGreyedUntilTheKindAndAFreeNameAreGiven) {
    // This area and the point below occupy one name in each manager, so the cases can meet a taken
    // name in either.
    const ExcludeManager::Ring pond{{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};
    ASSERT_EQ(excludes->AddArea(&pond, "pond"), ExcludeManager::OutlineError::none);
    ASSERT_EQ(points->AddPoint("well", {1, 0, 1}), PointsManager::PointError::none);
    Import({Write("field.kml", kFieldKml)});
    struct Case {
        const char* object;
        // Whether the panel is given the boundary callbacks; without them no outline can be
        // stored.
        bool seam;
        const char* kind;  // "", "outline", "excluded"
        const char* name;
        Problem problem;
    };
    // Names are compared with their case: Pole is taken as a boundary while pole is free. Each
    // target has its own names, so Pole is still free for an exclusion area. Blanks alone count as
    // no name, and a polygon without a chosen kind is reported as such even though its name would
    // do.
    const std::vector<Case> cases{
        {"polygon_#1", true, "", "parcel", Problem::noAreaType},
        {"polygon_#1", false, "outline", "parcel", Problem::noBoundaries},
        {"polygon_#1", true, "outline", "Pole", Problem::nameTaken},
        {"polygon_#1", true, "outline", "pole", Problem::none},
        {"polygon_#1", true, "excluded", "pond", Problem::nameTaken},
        {"polygon_#1", true, "excluded", "Pole", Problem::none},
        {"polygon_#1", true, "excluded", "   ", Problem::nameEmpty},
        {"point_#1", false, "", "well", Problem::nameTaken},
        {"point_#1", false, "", "Well", Problem::none},
        {"point_#1", false, "", "", Problem::nameEmpty},
        {"line_#1", false, "", "headland", Problem::none},
    };
    for (const Case& c : cases) {
        // Cleared first, so that a case without the seam does not inherit the callbacks of the one
        // before.
        importPanel->boundaries = {};
        if (c.seam)
            importPanel->boundaries = {[] { return std::vector<std::string>{"Pole"}; },
                                       [](const std::string&, const std::vector<Vector3>&,
                                          const std::vector<std::vector<Vector3>>&) { return true; }};
        Choose(c.object);
        // Checks that the tap did choose the row. Had the previous case left it chosen, the tap
        // would have unchosen it and the import button would have nothing to open.
        ASSERT_EQ(importPanel->list().GetSelectedItem(), std::optional<std::string>(c.object));
        Press(panelPath + "ListTools/ImportButton");
        ASSERT_TRUE(Shown("Canvas/ImportWindow"));
        EXPECT_EQ(Shown(windowPath + "AreaPart"), std::string(c.object) == "polygon_#1");
        EXPECT_EQ(Shown(windowPath + "PointPart"), std::string(c.object) == "point_#1");
        EXPECT_EQ(Enabled(windowPath + "AreaPart/AreaTypeButtons/OutlineButton"), c.seam) << "offered greyed";
        if (std::string(c.kind) == "outline" && c.seam) Click(windowPath + "AreaPart/AreaTypeButtons/OutlineButton");
        // The button is greyed without the callbacks and cannot be clicked, so its handler is
        // called directly to reach the noBoundaries answer.
        if (std::string(c.kind) == "outline" && !c.seam) importPanel->OnImportPolygonTypeOutline();
        if (std::string(c.kind) == "excluded") Click(windowPath + "AreaPart/AreaTypeButtons/ExcludedButton");
        // An empty name types nothing and leaves the field as the window opened it.
        if (*c.name) Type(windowPath + "NameInput", c.name);
        // The same verdict is checked three ways: the returned problem, the accept button and the
        // reason shown on screen.
        EXPECT_EQ(importPanel->CheckImport(), c.problem) << c.object << " " << c.kind << " '" << c.name << "'";
        EXPECT_EQ(Enabled(windowPath + "Buttons/AcceptButton"), c.problem == Problem::none)
            << c.object << " " << c.kind << " '" << c.name << "'";
        EXPECT_EQ(TextOf(windowPath + "ReasonError"), ImportPanel::BuiltInText(c.problem));
        Press(windowPath + "Buttons/CancelButton");
        EXPECT_FALSE(Shown("Canvas/ImportWindow"));
        // Cancelling must forget the area kind, otherwise the next polygon case would start with
        // one already chosen.
        EXPECT_EQ(importPanel->importAreaType, ImportPanel::ImportAreaType::none);
        // Unchosen again, so that the next case's tap chooses it.
        Choose(c.object);
    }
}

// Each kind taken over: what its target holds afterwards. The imported object stays in the tree.
TEST_F(ImportPanelTest, AcceptedObjectsBecomeAPointALineAnExclusionAreaAndABoundary) {
    struct Added {
        std::string name;
        std::vector<Vector3> outer;
        std::size_t holes = 0;
    };
    // Stands in for the store of boundaries: the first callback lists its names, the second adds
    // an entry and returns true for accepted.
    std::vector<Added> boundaries;
    importPanel->boundaries = {[&] {
                                   std::vector<std::string> names;
                                   for (const auto& b : boundaries) names.push_back(b.name);
                                   return names;
                               },
                               [&](const std::string& name, const std::vector<Vector3>& outer,
                                   const std::vector<std::vector<Vector3>>& holes) {
                                   boundaries.push_back({name, outer, holes.size()});
                                   return true;
                               }};
    Import({Write("field.kml", kFieldKml)});
    // Takes one object through the whole window. A failed take shows as a window still open, and
    // its reason is put into the message. The second Choose unchooses the row, so the next call
    // may choose the same object again.
    const auto take = [&](const std::string& object, const char* kind, const std::string& name) {
        Choose(object);
        Press(panelPath + "ListTools/ImportButton");
        if (std::string(kind) == "outline") Click(windowPath + "AreaPart/AreaTypeButtons/OutlineButton");
        if (std::string(kind) == "excluded") Click(windowPath + "AreaPart/AreaTypeButtons/ExcludedButton");
        Type(windowPath + "NameInput", name);
        Press(windowPath + "Buttons/AcceptButton");
        EXPECT_FALSE(Shown("Canvas/ImportWindow")) << name << ": " << TextOf(windowPath + "ReasonError");
        Choose(object);
    };
    take("point_#1", "", "well");
    take("line_#1", "", "headland");
    // The same polygon is taken over twice, as an exclusion area and then as a boundary. This
    // works because an import leaves the object in the tree.
    take("polygon_#1", "excluded", "pond");
    take("polygon_#1", "outline", "parcel");

    ASSERT_EQ(points->GetAllNames(), std::vector<std::string>{"well"});
    const Vector3 well = points->GetPointPosition("well");
    // Compared exactly, without a tolerance: the stored point must have the very position that was
    // drawn.
    EXPECT_EQ(well, dynamic_cast<SimplePoint*>(ItemNamed("point_#1")->geoObject->Object)->GetPosition());
    ASSERT_EQ(lines->GetAllNames(), std::vector<std::string>{"headland"});
    ASSERT_EQ(excludes->GetAllNames(), std::vector<std::string>{"pond"});
    const auto areas = excludes->SerializeExcludedAreas();
    ASSERT_EQ(areas.size(), 1u);
    ASSERT_EQ(boundaries.size(), 1u);
    EXPECT_EQ(boundaries[0].name, "parcel");
    // The pond travels with the boundary as its one hole.
    EXPECT_EQ(boundaries[0].holes, 1u);
    // The parcel has four different corners, so fewer than four positions would mean that some
    // were lost.
    ASSERT_GE(boundaries[0].outer.size(), 4u);
    EXPECT_EQ(boundaries[0].outer.front(), boundaries[0].outer.back()) << "the outer ring closed";
    EXPECT_EQ(importPanel->ShownRows(), kFieldTree) << "the tree keeps its objects";
}

// A target that refuses the object: the window stays open with the reason and nothing is stored.
TEST_F(ImportPanelTest, ARefusedLineKeepsTheWindowOpenWithTheReason) {
    // The origin 150 km away: the line lies beyond what a guidance line may reach.
    utm->NZero -= 150000.0;
    // The panel asks for the origin through its callback, so the shifted northing counts although
    // the panel was built before the change. The file itself loads as usual; the distance matters
    // only when the line is taken over.
    Import({Write("field.kml", kFieldKml)});
    Choose("line_#1");
    Press(panelPath + "ListTools/ImportButton");
    Type(windowPath + "NameInput", "headland");
    // Press requires a working button, so before this attempt the window had no objection. The
    // refusal comes from accepting, and the panel then holds on to it.
    Press(windowPath + "Buttons/AcceptButton");
    EXPECT_TRUE(Shown("Canvas/ImportWindow"));
    EXPECT_EQ(importPanel->CheckImport(), Problem::tooFar);
    EXPECT_FALSE(Enabled(windowPath + "Buttons/AcceptButton"));
    EXPECT_TRUE(lines->GetAllNames().empty());
    // The line is as far away as before. Only the remembered refusal is dropped, so that the user
    // can try again.
    Type(windowPath + "NameInput", "headland 2");
    EXPECT_TRUE(Enabled(windowPath + "Buttons/AcceptButton")) << "a change of the window asks again";
}

// Files that cannot be read: no row, no drawing, the reason on screen, the other picked files loaded,
// and every private copy gone.
TEST_F(ImportPanelTest, AnUnreadableFileAddsNothingSaysWhyAndTheOthersStillLoad) {
    struct Case {
        std::string name;
        std::string content;
    };
    // Two documents cut off in the middle, one file that is no archive despite its name, and one
    // that is sound JSON but whose ring ends at 21.0, 52.21 instead of its first position 21.0,
    // 52.2.
    const std::vector<Case> cases{
        {"broken.kml", "<kml><Document><Placemark>"},
        {"broken.geojson", "{\"type\": \"FeatureCollection\", \"features\": ["},
        {"parcels.zip", "this is no archive"},
        {"open-ring.geojson",
         R"({"type":"Polygon","coordinates":[[[21.0,52.2],[21.01,52.2],[21.01,52.21],[21.0,52.21]]]})"},
    };
    for (const Case& c : cases) {
        // Undraws and drops what the previous case loaded, so the counts below belong to this case
        // alone.
        for (auto& file : importPanel->geoItems) importPanel->SetObjectVisabilityRecursively(file, false);
        importPanel->geoItems.clear();
        Frame();
        const std::string bad = Write(c.name, c.content);
        // The bad file comes first, so the good one loads only if the panel carries on after a
        // failure.
        Import({bad, Write("points.geojson", kTwoPointsGeoJson)});
        EXPECT_EQ(importPanel->ShownRows().front(), "points.geojson") << c.name;
        EXPECT_EQ(importPanel->geoItems.size(), 1u) << c.name;
        EXPECT_EQ(drawn->childCount(), 2) << c.name;
        EXPECT_TRUE(Shown(panelPath + "FileError")) << c.name;
        EXPECT_NE(TextOf(panelPath + "FileError").find(c.name + " cannot be read:"), std::string::npos)
            << TextOf(panelPath + "FileError");
        // Both files were copied, the unreadable one too, so the clean-up has to cover the failed
        // path as well.
        ASSERT_EQ(importPanel->lastCopies.size(), 2u);
        for (const std::string& copy : importPanel->lastCopies) {
            EXPECT_FALSE(fs::exists(copy)) << copy;
            EXPECT_FALSE(fs::exists(fs::path(copy).parent_path())) << "the scratch folder is gone";
        }
        EXPECT_TRUE(fs::exists(bad)) << "the picked file itself stays";
    }
    // A good pick clears the message.
    Import({Write("field.kml", kFieldKml)});
    // The message belongs to the latest pick, not to the panel's whole history.
    EXPECT_FALSE(Shown(panelPath + "FileError"));
}

// Picked files are copied under their last name only, into a folder of their own: a file named like
// the settings never reaches the data folder, and the picked file is left as it was.
TEST_F(ImportPanelTest, PickedFilesAreCopiedUnderTheirLastNameIntoAFolderOfTheirOwn) {
    // Two files of the same name with different contents, one in the data folder and one to be
    // picked. If the copy landed in either folder, the texts compared at the end would show it or
    // the folder checks would fail.
    const fs::path data = files.Resolve("data");
    fs::create_directories(data);
    geotest::WriteText(data / "settings.dat", "the settings");
    const fs::path picked = files.Resolve("picked");
    fs::create_directories(picked);
    geotest::WriteText(picked / "settings.dat", "not settings");
    // The second path ends in '..' and the third in '.', so neither has a last name that a copy
    // could be given.
    Import({(picked / "settings.dat").string(), (picked / "..").string(), files.Resolve(".").string()});
    ASSERT_EQ(importPanel->lastCopies.size(), 1u) << "'.' and '..' name no file";
    EXPECT_EQ(fs::path(importPanel->lastCopies[0]).filename(), "settings.dat");
    EXPECT_NE(fs::path(importPanel->lastCopies[0]).parent_path(), data);
    EXPECT_NE(fs::path(importPanel->lastCopies[0]).parent_path(), picked);
    // The copy is already gone when Import returns; `lastCopies` only records where it was.
    EXPECT_FALSE(fs::exists(importPanel->lastCopies[0]));
    EXPECT_EQ(geotest::ReadText(data / "settings.dat"), "the settings");
    EXPECT_EQ(geotest::ReadText(picked / "settings.dat"), "not settings");
    EXPECT_TRUE(importPanel->geoItems.empty());
    // The file gets through copying and fails at reading, which is why its name appears in the
    // message and no row is added.
    EXPECT_NE(TextOf(panelPath + "FileError").find("settings.dat cannot be read:"), std::string::npos);
}

TEST_F(ImportPanelTest, AViewedWorkShowsImportedFilesButTakesNothingOver) {
    // Set before Import, which opens the panel, so the panel is already in this mode when it first
    // appears.
    importPanel->archiveMode = true;
    Import({Write("points.geojson", kTwoPointsGeoJson)});
    EXPECT_EQ(drawn->childCount(), 2);
    EXPECT_FALSE(Shown(panelPath + "ListTools/ImportButton"));
    Choose("point_#1");
    // The button is hidden, so the handler is called directly. It must refuse by itself and not
    // depend on the button being out of reach.
    importPanel->OnImportClick();
    EXPECT_FALSE(Shown("Canvas/ImportWindow"));
    EXPECT_TRUE(points->GetAllNames().empty());
}

TEST_F(ImportPanelTest, WithoutAWorkPositionNothingIsImportedAndThePanelSaysSo) {
    // From here on the origin callback returns an empty optional.
    utm.reset();
    Import({Write("field.kml", kFieldKml)});
    EXPECT_TRUE(importPanel->geoItems.empty());
    EXPECT_EQ(drawn->childCount(), 0);
    // The wording differs from the one for unreadable files: nothing is wrong with the file, there
    // is just no origin to place it by.
    EXPECT_NE(TextOf(panelPath + "FileError").find("field.kml was not imported"), std::string::npos);
}

// A record of several parts is drawn part by part, each its own row named after the record.
TEST_F(ImportPanelTest, AMultiPartRecordIsDrawnPartByPart) {
    const fs::path shapes = files.Resolve("shapes");
    fs::create_directories(shapes);
    geotest::ShapeRecipe recipe;
    // Two separate records of one ring each. The rings are closed, with the first position
    // repeated at the end, and run clockwise, as a Shapefile expects of outer rings.
    recipe.shapes = {{{21.000, 52.200}, {21.000, 52.201}, {21.001, 52.201}, {21.001, 52.200}, {21.000, 52.200}},
                   {{21.004, 52.200}, {21.004, 52.201}, {21.005, 52.201}, {21.005, 52.200}, {21.004, 52.200}}};
    recipe.names = {"north", "south"};
    geotest::WriteShapefile(shapes / "pole", recipe);
    const std::string zip = files.Resolve("pole.zip").string();
    // Packs the parts that WriteShapefile left in the folder, so the panel receives them as a
    // single picked file.
    geotest::WriteZip(zip, geotest::FolderMembers(shapes));
    Import({zip});
    // Two records of one part each are numbered plainly, with no part number.
    const std::vector<std::string> tree{"pole.zip", "  pole", "    polygon_#1", "    polygon_#2"};
    EXPECT_EQ(importPanel->ShownRows(), tree);

    // The same two squares as one record of two parts.
    Feature record;
    // The outer list holds the parts and each part is a list of rings, here a single outer ring
    // without holes.
    record.Geometry = {GeoGeometryType::MultiPolygon, {{recipe.shapes[0]}, {recipe.shapes[1]}}};
    record.Attributes.Set("NAME", GeoAttributeValue::Text("both"));
    GeoFile file;
    // Nothing is read from this path; its last name becomes the text of the file's row.
    file.FilePath = "/elsewhere/multi.zip";
    file.Layers.push_back({"multi", std::nullopt, std::string("MultiPolygon"), {record}, {}});
    // The file is made in memory, so the panel's steps are called directly in place of a pick:
    // create the objects, rebuild the list, then refresh its rows.
    importPanel->BuildObjects(file);
    importPanel->RegenerateList(importPanel->geoItems);
    importPanel->RefreshListElementsRecursively(importPanel->geoItems, true);
    const auto rows = importPanel->ShownRows();
    // The archive's four rows are still on top, so only the last four belong to the new file.
    const std::vector<std::string> tail(rows.end() - 4, rows.end());
    // Record number, a dot, then part number: both rows come from record 1.
    const std::vector<std::string> parts{"multi.zip", "  multi", "    polygon_#1.1", "    polygon_#1.2"};
    EXPECT_EQ(tail, parts);
    Choose("polygon_#1.2");
    const std::vector<std::pair<std::string, std::string>> both{{"NAME", "both"}};
    // A part has no attributes of its own and shows those of its record.
    EXPECT_EQ(importPanel->attributes().Rows(), both);
}

}  // namespace
}  // namespace tarvisk::testing
