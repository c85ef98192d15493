#include "PathManagerFixture.h"

#include "engine/controls/Button.h"
#include "engine/controls/ControlTree.h"
#include "engine/controls/InputField.h"
#include "engine/controls/Panel.h"
#include "engine/controls/Text.h"
#include "engine/controls/Toggle.h"
#include "guidance/Utils.h"
#include "guidance/panels/DistanceMeter.h"
#include "guidance/panels/RefLinePanel.h"
#include "ui/NumberField.h"
#include "ui/SimpleList.h"
#include "ui/SimpleListItem.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace tarvisk::testing {
namespace {

using GeoProblem = RefLinePanel::GeoProblem;
using ParallelType = PathManager::ParallelType;

// The panel on a work whose frame origin lies at 52.2° N, 21° E (UTM zone 34).
class RefLinePanelTest : public PathManagerFixture {
protected:
    static constexpr double originLat = 52.2;
    static constexpr double originLon = 21.0;

    void SetUp() override {
        PathManagerFixture::SetUp();
        const UtmCoordinates o = Utils::LatLonToUtm(originLat, originLon, 34);
        utm = SerializableUtmObject{34, o.easting, o.northing};
        engine::Node& node = eng.scene().CreateNode("GuidancePanels", &manager->node());
        meter = &node.AddComponent<DistanceMeter>(eng.controls().root());
        meter->pathManager = manager;
        panel = &node.AddComponent<RefLinePanel>(eng.controls().root(), *manager);
        panel->distanceMeter = meter;
        panel->utmSource = [this] { return origin; };
        Frame();
    }

    void Press(const std::string& path) { ASSERT_TRUE(eng.controls().Get<engine::Button>(path).Press()) << path; }
    void Type(const std::string& path, const std::string& text) {
        ASSERT_TRUE(eng.controls().Get<engine::InputField>(path).Type(text)) << path;
    }
    // A path may end in "/": the dialog itself.
    bool Shown(std::string path) {
        if (path.ends_with('/')) path.pop_back();
        return eng.controls().Get(path).IsVisibleInHierarchy();
    }
    bool Enabled(const std::string& path) { return eng.controls().Get(path).IsInteractableInHierarchy(); }
    std::string TextOf(const std::string& path) { return eng.controls().Get<engine::Text>(path).text(); }

    void TypeGeoLine(const std::string& name, const std::string& aLat, const std::string& aLon,
                     const std::string& bLat, const std::string& bLon) {
        const std::string modal = std::string("Canvas/") + RefLinePanel::geoModalName + "/";
        Type(modal + "NameInput", name);
        Type(modal + "ALat", aLat);
        Type(modal + "ALon", aLon);
        Type(modal + "BLat", bLat);
        Type(modal + "BLon", bLon);
    }

    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        for (const auto& item : panel->list().itemsList) rows.push_back(item->GetText());
        return rows;
    }
    std::vector<std::string> MarkedRows() { return panel->list().GetMarkedItems(); }

    // A straight line through (x, 0)–(x, 100).
    void AddLine(const std::string& name, float x = 0.0f) {
        const std::vector<Vector3> ab{{x, 0, 0}, {x, 0, 100}};
        ASSERT_EQ(manager->CreateReferenceLine(ab, name), PathManager::LineError::none);
    }

    SerializableUtmObject utm;
    std::optional<SerializableUtmObject> origin;
    DistanceMeter* meter = nullptr;
    RefLinePanel* panel = nullptr;
};

const std::string kPanel = "Canvas/RefLinePanel/";
const std::string kGeo = std::string("Canvas/") + RefLinePanel::geoModalName + "/";
const std::string kNew = std::string("Canvas/") + RefLinePanel::newModalName + "/";

TEST_F(RefLinePanelTest, CoordinatesWaitForTheWorksOriginAndBothDialogsProposeTheFirstFreeName) {
    panel->TogglePanel();
    EXPECT_FALSE(Enabled(kPanel + "TabA/NewLineButtons/GeoLineButton")) << "no frame origin yet";
    origin = utm;
    Frame();
    EXPECT_TRUE(Enabled(kPanel + "TabA/NewLineButtons/GeoLineButton"));

    AddLine("ref_line_#1");
    AddLine("ref_line_#2", 10.0f);
    Press(kPanel + "TabA/NewLineButtons/GeoLineButton");
    EXPECT_EQ(eng.controls().Get<engine::InputField>(kGeo + "NameInput").text(), "ref_line_#3");
    EXPECT_FALSE(Enabled(kGeo + "Buttons/AcceptButton"));
    Press(kGeo + "Buttons/BackButton");

    Place(0.0f, 0.0f);
    Press(kPanel + "TabA/NewLineButtons/PointAButton");
    Press(kPanel + "TabB/RecordButtons/PointBButton");
    EXPECT_EQ(eng.controls().Get<engine::InputField>(kNew + "NameInput").text(), "ref_line_#3");
}

struct GeoCase {
    const char* what;
    std::string name;
    std::string aLat, aLon, bLat, bLon;
    GeoProblem problem;
    // The lines' own rules answer when the line is offered: the button is pressable, the reason comes then.
    bool refusedOnAccept;
};

class RefLinePanelGeoTest : public RefLinePanelTest, public ::testing::WithParamInterface<GeoCase> {};

TEST_P(RefLinePanelGeoTest, RefusesWithItsReasonAndKeepsTheDialog) {
    const GeoCase& c = GetParam();
    origin = utm;
    Frame();
    AddLine("taken", 50.0f);
    panel->TogglePanel();
    Press(kPanel + "TabA/NewLineButtons/GeoLineButton");
    TypeGeoLine(c.name, c.aLat, c.aLon, c.bLat, c.bLon);

    EXPECT_EQ(Enabled(kGeo + "Buttons/AcceptButton"), c.problem == GeoProblem::none || c.refusedOnAccept) << c.what;
    if (c.refusedOnAccept) {
        EXPECT_EQ(TextOf(kGeo + "ReasonError"), "") << c.what;
        Press(kGeo + "Buttons/AcceptButton");
    }
    panel->NewGeoLineAcceptClick();  // Enter in a field, pressable or not
    EXPECT_EQ(TextOf(kGeo + "ReasonError"), RefLinePanel::BuiltInText(c.problem)) << c.what;
    if (c.problem == GeoProblem::none) {
        EXPECT_FALSE(Shown(kGeo)) << c.what;
        EXPECT_EQ(manager->GetReferenceLinesCount(), 2) << c.what;
        return;
    }
    EXPECT_TRUE(Shown(kGeo)) << c.what;
    EXPECT_FALSE(Enabled(kGeo + "Buttons/AcceptButton")) << c.what;
    EXPECT_EQ(manager->GetReferenceLinesCount(), 1) << c.what << ": nothing is made";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefLinePanelGeoTest,
    ::testing::Values(
        GeoCase{"a line 111 m long", "new", "52.2", "21.0", "52.201", "21.0", GeoProblem::none, false},
        GeoCase{"a blank name", "  ", "52.2", "21.0", "52.201", "21.0", GeoProblem::nameEmpty, false},
        GeoCase{"a name a line has", "taken", "52.2", "21.0", "52.201", "21.0", GeoProblem::nameTaken, false},
        GeoCase{"an empty field", "new", "52.2", "", "52.201", "21.0", GeoProblem::notANumber, false},
        GeoCase{"an exponent", "new", "52.2", "21.0", "5.2201e1", "21.0", GeoProblem::notANumber, false},
        GeoCase{"a comma where the language writes a point", "new", "52,2", "21.0", "52.201", "21.0",
                GeoProblem::notANumber, false},
        GeoCase{"latitude 91", "new", "91", "21.0", "52.201", "21.0", GeoProblem::latitudeRange, false},
        GeoCase{"longitude -180.5", "new", "52.2", "21.0", "52.201", "-180.5", GeoProblem::longitudeRange, false},
        GeoCase{"A and B the same", "new", "52.2", "21.0", "52.2", "21.0", GeoProblem::samePoints, true},
        GeoCase{"B 111 km away", "new", "52.2", "21.0", "53.2", "21.0", GeoProblem::tooFar, true},
        GeoCase{"latitude 90, in range but at the pole", "new", "52.2", "21.0", "90", "21.0", GeoProblem::tooFar,
                true}),
    [](const ::testing::TestParamInfo<GeoCase>& info) {
        std::string name;
        for (const char* p = info.param.what; *p; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
        return name;
    });

TEST_F(RefLinePanelTest, ATypedLineKeepsItsCoordinatesToTheMillimetre) {
    origin = utm;
    Frame();
    panel->TogglePanel();
    Press(kPanel + "TabA/NewLineButtons/GeoLineButton");
    TypeGeoLine("typed", "52.20012345", "21.00054321", "52.20112345", "21.00154321");
    Press(kGeo + "Buttons/AcceptButton");

    // Made, followed, and the panel open again on it.
    EXPECT_EQ(manager->GetCurrentRefLineName(), "typed");
    EXPECT_TRUE(meter->IsShown());
    EXPECT_TRUE(Shown(kPanel));
    EXPECT_EQ(MarkedRows(), std::vector<std::string>{"typed"});
    EXPECT_EQ(panel->list().GetSelectedItem(), "typed");
    EXPECT_TRUE(manager->GetRefLines().front()->state) << "the selected line is shown";
    EXPECT_EQ(TextOf(kPanel + "TabA/ACoordinatesText"), "52.20012345, 21.00054321");
    EXPECT_EQ(TextOf(kPanel + "TabA/BCoordinatesText"), "52.20112345, 21.00154321");
    // 0.0001° of latitude is about 11 m: A lies that far from the origin, not a float's step away.
    const auto ab = manager->GetReferenceLineABPoints("typed");
    EXPECT_NEAR(ab->at(0).z, 13.7f, 0.2f);
}

TEST_F(RefLinePanelTest, RecordingThroughThePanelMakesAFollowedLine) {
    panel->mainBarButton = &eng.controls().root().Add<engine::Button>("LineButton");
    Place(0.0f, 0.0f);
    panel->TogglePanel();
    EXPECT_NE(eng.controls().Get("Canvas/LineButton").localPosition().y, 0.0f) << "the bar's button stands raised";
    Press(kPanel + "TabA/NewLineButtons/PointAButton");
    EXPECT_TRUE(Shown(kPanel + "TabB"));
    EXPECT_FALSE(Shown(kPanel + "TabA"));
    for (float z = 1.0f; z <= 30.0f; z += 1.0f) Place(0.0f, z);
    Press(kPanel + "TabB/RecordButtons/PointBButton");
    EXPECT_TRUE(Shown(kNew));
    EXPECT_FALSE(Enabled(kNew + "Buttons/AcceptButton")) << "no type chosen";
    EXPECT_EQ(TextOf(kNew + "ReasonError"), "Choose a straight or a curved line");

    // The type buttons exclude each other.
    ASSERT_TRUE(eng.controls().Get<engine::Toggle>(kNew + "TypeRow/CurvedToggle").Click());
    ASSERT_TRUE(eng.controls().Get<engine::Toggle>(kNew + "TypeRow/StraightToggle").Click());
    EXPECT_FALSE(eng.controls().Get<engine::Toggle>(kNew + "TypeRow/CurvedToggle").isOn());
    EXPECT_EQ(panel->newLineType, ParallelType::straight);
    Type(kNew + "NameInput", " ");
    EXPECT_FALSE(Enabled(kNew + "Buttons/AcceptButton"));
    Type(kNew + "NameInput", "driven");
    ASSERT_TRUE(Enabled(kNew + "Buttons/AcceptButton"));
    Press(kNew + "Buttons/AcceptButton");

    EXPECT_FALSE(Shown(kNew));
    EXPECT_FALSE(Shown(kPanel)) << "the panel closes on a new line";
    EXPECT_EQ(eng.controls().Get("Canvas/LineButton").localPosition().y, 0.0f);
    EXPECT_EQ(manager->GetCurrentRefLineName(), "driven");
    EXPECT_TRUE(meter->IsShown());
    EXPECT_EQ(manager->GetReferenceLine("driven")->size(), 4u) << "straight: A and B, extended";
}

TEST_F(RefLinePanelTest, ALineTooShortIsToldAndTheListStaysAsItWas) {
    AddLine("kept");
    Place(0.0f, 0.0f);
    panel->TogglePanel();
    Press(kPanel + "TabA/NewLineButtons/PointAButton");
    Place(0.0f, 1.0f);  // B at the second point
    Press(kPanel + "TabB/RecordButtons/PointBButton");
    panel->LineCurvedSelected();
    Press(kNew + "Buttons/AcceptButton");

    EXPECT_TRUE(Shown(kPanel));
    EXPECT_TRUE(Shown(kPanel + "TabA"));
    EXPECT_EQ(Rows(), std::vector<std::string>{"kept"});
    EXPECT_EQ(TextOf(kPanel + "LineError"), "The line was too short and was not kept: mark B farther from A");
    EXPECT_FALSE(meter->IsShown());
}

TEST_F(RefLinePanelTest, BackFromTheNameGoesOnRecordingAndDiscardingAsksFirst) {
    Place(0.0f, 0.0f);
    panel->TogglePanel();
    Press(kPanel + "TabA/NewLineButtons/PointAButton");
    for (float z = 1.0f; z <= 5.0f; z += 1.0f) Place(0.0f, z);
    Press(kPanel + "TabB/RecordButtons/PointBButton");
    Press(kNew + "Buttons/BackButton");
    EXPECT_FALSE(manager->IsPathMarked());
    EXPECT_TRUE(manager->PathCreationState());
    EXPECT_TRUE(Shown(kPanel + "TabB"));

    Press(kPanel + "TabB/RecordButtons/DiscardButton");
    const std::string discard = std::string("Canvas/") + RefLinePanel::discardModalName + "/";
    ASSERT_TRUE(Shown(discard));
    Press(discard + "NoButton");
    EXPECT_TRUE(manager->IsRecording()) << "no: recording goes on";
    Press(kPanel + "TabB/RecordButtons/DiscardButton");
    Press(discard + "DiscardButton");
    EXPECT_FALSE(manager->IsRecording());
    EXPECT_TRUE(Shown(kPanel + "TabA"));
    EXPECT_EQ(manager->GetReferenceLinesCount(), 0);
}

TEST_F(RefLinePanelTest, FollowCentreAndRemoveUpdateTheList) {
    AddLine("west", -20.0f);
    AddLine("east", 20.0f);
    SetImplement(3.0f, 0.0f);
    Place(21.2f, 0.0f);
    panel->TogglePanel();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"west", "east"}));
    EXPECT_FALSE(Enabled(kPanel + "TabA/LineButtons/FollowButton")) << "nothing selected";

    // Selecting shows that line only and gives its A and B; following marks it.
    panel->list().SelectItem(std::string("east"));
    EXPECT_TRUE(manager->GetRefLines()[1]->state);
    EXPECT_FALSE(manager->GetRefLines()[0]->state);
    EXPECT_TRUE(Enabled(kPanel + "TabA/LineButtons/FollowButton"));
    EXPECT_FALSE(Enabled(kPanel + "TabA/LineButtons/CenterButton")) << "only the followed line is centred";
    Press(kPanel + "TabA/LineButtons/FollowButton");
    EXPECT_EQ(manager->GetCurrentRefLineName(), "east");
    EXPECT_EQ(MarkedRows(), std::vector<std::string>{"east"});
    EXPECT_EQ(eng.controls().Get<engine::Button>(kPanel + "TabA/LineButtons/FollowButton").sprite(), RefLinePanel::glassX);
    EXPECT_TRUE(meter->IsShown());

    // Centring asks, shifts the grid under the implement, and the button then offers to undo it.
    ASSERT_TRUE(Enabled(kPanel + "TabA/LineButtons/CenterButton"));
    Press(kPanel + "TabA/LineButtons/CenterButton");
    const std::string center = std::string("Canvas/") + RefLinePanel::centerModalName + "/";
    EXPECT_EQ(TextOf(center + "LineNameText"), "east");
    Press(center + "YesButton");
    EXPECT_NEAR(manager->GetRefLineOffset(), 1.2f, 1e-3f);
    EXPECT_EQ(eng.controls().Get<engine::Button>(kPanel + "TabA/LineButtons/CenterButton").sprite(),
              RefLinePanel::uncenterLine);
    Press(kPanel + "TabA/LineButtons/CenterButton");
    Press(center + "YesButton");
    EXPECT_EQ(manager->GetRefLineOffset(), 0.0f);

    // Following the followed line again stops following; the row stays selected.
    Press(kPanel + "TabA/LineButtons/FollowButton");
    EXPECT_EQ(manager->GetCurrentRefLineName(), std::nullopt);
    EXPECT_TRUE(MarkedRows().empty());
    EXPECT_EQ(panel->list().GetSelectedItem(), "east");
    EXPECT_FALSE(meter->IsShown());

    // Removing the followed line asks, in the warning colour's button, and stops following.
    Press(kPanel + "TabA/LineButtons/FollowButton");
    Press(kPanel + "TabA/LineButtons/RemoveButton");
    const std::string remove = std::string("Canvas/") + RefLinePanel::removeModalName + "/";
    EXPECT_EQ(TextOf(remove + "QuestionText"), "Remove this guidance line?");
    Press(remove + "NoButton");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"west", "east"}));
    Press(kPanel + "TabA/LineButtons/RemoveButton");
    Press(remove + "RemoveButton");
    EXPECT_EQ(Rows(), std::vector<std::string>{"west"});
    EXPECT_EQ(manager->GetCurrentRefLineName(), std::nullopt);
    EXPECT_FALSE(meter->IsShown());
    EXPECT_FALSE(Enabled(kPanel + "TabA/LineButtons/RemoveButton"));

    // Closing hides every line.
    panel->list().SelectItem(std::string("west"));
    EXPECT_TRUE(manager->GetRefLines()[0]->state);
    Press(kPanel + "CloseButton");
    EXPECT_FALSE(manager->GetRefLines()[0]->state);
}

TEST_F(RefLinePanelTest, TheOpenListFollowsLinesMadeElsewhere) {
    panel->TogglePanel();
    AddLine("imported");
    EXPECT_EQ(Rows(), std::vector<std::string>{"imported"});
    manager->RemoveRefLine("imported");
    EXPECT_TRUE(Rows().empty());
}

TEST_F(RefLinePanelTest, AViewedWorkShowsItsLinesButChangesNone) {
    settings.SetArchiveMode(true);
    panel->settings = &settings;
    AddLine("stored");
    panel->TogglePanel();
    EXPECT_TRUE(Shown(kPanel + "TabA/List"));
    EXPECT_FALSE(Shown(kPanel + "TabA/NewLineButtons"));
    EXPECT_FALSE(Shown(kPanel + "TabA/LineButtons/FollowButton"));
    EXPECT_FALSE(Shown(kPanel + "TabA/LineButtons/RemoveButton"));
    panel->list().SelectItem(std::string("stored"));
    EXPECT_TRUE(manager->GetRefLines()[0]->state);
}

}  // namespace
}  // namespace tarvisk::testing
