/*
 * Checks named points on the field from the dialog, from the manager's own calls and from loaded
 * records. The dialog's path is: New starts the placing, a tap on the ground or the vehicle's
 * position gives the place, and Accept stores the point while Back drops it. The labels on the map
 * serve as evidence of what is shown, next to the names and states in the manager. The last test
 * looks at a single point object without manager or panel.
 */
#include "FieldFixture.h"

#include "engine/controls/Button.h"
#include "engine/controls/ControlTree.h"
#include "engine/controls/InputField.h"
#include "engine/controls/Image.h"
#include "engine/controls/Panel.h"
#include "engine/controls/Text.h"
#include "engine/log/LogCapture.h"
#include "field/SimplePoint.h"
#include "field/panels/PointsPanel.h"
#include "guidance/Utils.h"
#include "mapview/IGeometryClickHandler.h"
#include "mapview/UIMarker.h"
#include "ui/SimpleList.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace tarvisk::testing {
namespace {

using Problem = PointsPanel::Problem;
using PointError = PointsManager::PointError;
using engine::Vector3;

// Compares unequal to everything, so a place containing it can only be refused by an explicit
// check.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
const std::string panelPath = "Canvas/PointsPanel/";
const std::string modalPath = "Canvas/PointCreateModal/";

class PointsTest : public FieldFixture {
protected:
    void SetUp() override {
        // The base SetUp creates `root` and `points`, which the panel needs.
        FieldFixture::SetUp();
        engine::Node& panels = eng.scene().CreateNode("PointsPanels", root);
        // A bare panel in the role of the main bar; tests look only at whether it is visible while
        // the dialog is open.
        bar = &eng.controls().root().Add<engine::Panel>("MainBar");
        panel = &panels.AddComponent<PointsPanel>(eng.controls().root(), *points);
        panel->mainBar = bar;
        // Asked again at each use, so a test can move the vehicle or take its position away after
        // SetUp.
        panel->vehiclePosition = [this] { return vehicleAt; };
        Frame();
    }

    void Press(const std::string& path) { ASSERT_TRUE(eng.controls().Get<engine::Button>(path).Press()) << path; }
    void Type(const std::string& path, const std::string& text) {
        ASSERT_TRUE(eng.controls().Get<engine::InputField>(path).Type(text)) << path;
    }
    bool Enabled(const std::string& path) { return eng.controls().Get(path).IsInteractableInHierarchy(); }
    std::string TextOf(const std::string& path) { return eng.controls().Get<engine::Text>(path).text(); }
    std::string NameTyped() { return eng.controls().Get<engine::InputField>(modalPath + "NameInput").text(); }
    // The texts of the labels on the map.
    std::vector<std::string> Labels() {
        std::vector<std::string> texts;
        for (const auto& marker : labels->uiMarkers) texts.push_back(marker->GetText());
        // Sorted so that the comparisons do not depend on the order in which labels were made.
        std::sort(texts.begin(), texts.end());
        return texts;
    }
    // Returns null when no label has the text. The marker stays owned by the label manager, so the
    // pointer is good only as long as that label exists.
    const UIMarker* Label(const std::string& text) {
        for (const auto& marker : labels->uiMarkers)
            if (marker->GetText() == text) return marker.get();
        return nullptr;
    }
    // A press on the ground at the screen point that shows the world point (x, 0, z).
    void TapGround(float x, float z) {
        // PlaneHit takes no coordinates: the place comes from the pointer, which therefore has to
        // be moved first, with a frame in between. Going through the camera also tests the way
        // back from screen to ground.
        const Vector3 screen = camera->WorldToScreenPoint({x, 0, z});
        eng.input().PointerMove({screen.x, screen.y});
        Frame();
        points->PlaneHit();
    }

    PointsPanel* panel = nullptr;
    engine::Panel* bar = nullptr;
    // An empty value means the vehicle has no position yet.
    std::optional<Vector3> vehicleAt = Vector3{12.5f, 0.3f, -4.0f};
};

// With 1 and 3 taken the gap at 2 is proposed, not 4.
TEST_F(PointsTest, TheFirstFreeNameIsProposed) {
    points->AddPoint("point_#1", {0, 0, 0});
    points->AddPoint("point_#3", {1, 0, 0});
    panel->TogglePanel();
    Press(panelPath + "NewButton");
    EXPECT_EQ(NameTyped(), "point_#2");
}

TEST_F(PointsTest, TheDialogSaysWhatKeepsThePointFromBeingSaved) {
    struct Case {
        const char* what;
        std::string name;
        bool placed;
        Problem expected;
    };
    // Each refused case lacks one thing only, so the reason shown can be traced to it. "well" is
    // taken because it is stored before the loop.
    const Case cases[] = {
        {"a valid name but no place yet", "stone", false, Problem::notPlaced},
        {"a blank name", " ", true, Problem::nameEmpty},
        {"a taken name", "well", true, Problem::nameTaken},
        {"placed and named", "stone", true, Problem::none},
    };
    points->AddPoint("well", {3, 0, 3});
    panel->TogglePanel();
    for (const Case& c : cases) {
        Press(panelPath + "NewButton");
        EXPECT_FALSE(bar->IsVisible()) << c.what << ": the bar steps aside";
        // Typed before the tap on purpose: placing the point must leave the typed text alone, or
        // the blank name would no longer be reported.
        Type(modalPath + "NameInput", c.name);
        if (c.placed) TapGround(5, 5);
        EXPECT_EQ(panel->CheckDialog(), c.expected) << c.what;
        EXPECT_EQ(Enabled(modalPath + "Buttons/AcceptButton"), c.expected == Problem::none) << c.what;
        EXPECT_EQ(TextOf(modalPath + "ReasonError"), PointsPanel::BuiltInText(c.expected)) << c.what;
        // Even the complete case leaves through Back, so "well" stays the only stored point
        // throughout.
        Press(modalPath + "Buttons/BackButton");
        EXPECT_TRUE(bar->IsVisible()) << c.what;
        EXPECT_EQ(points->GetAllNames(), std::vector<std::string>{"well"}) << c.what << ": nothing stored";
        // Back also ends the placing, so later presses on the ground do not place a point.
        EXPECT_FALSE(points->IsCatching());
    }
}

// Follows one point through the whole dialog: placed, moved, renamed and saved, with its label
// keeping up at each step.
TEST_F(PointsTest, ATapOnTheGroundPlacesThePointWhereItShowsAndAcceptSavesIt) {
    panel->TogglePanel();
    Press(panelPath + "NewButton");
    TapGround(20, -7);
    ASSERT_TRUE(points->IsPointCought());
    // The place went from the ground to the screen and back, hence a tolerance and no exact
    // comparison.
    EXPECT_NEAR(points->newPoint.position.x, 20.0f, 0.05f);
    EXPECT_NEAR(points->newPoint.position.z, -7.0f, 0.05f);
    EXPECT_EQ(Labels(), std::vector<std::string>{"point_#1"}) << "the point being placed is labelled";
    TapGround(-3, 8);  // a second tap moves it
    EXPECT_NEAR(points->newPoint.position.x, -3.0f, 0.05f);
    Type(modalPath + "NameInput", "drain");
    // The label follows the text while it is being typed, before anything is stored.
    EXPECT_EQ(Labels(), std::vector<std::string>{"drain"});
    Press(modalPath + "Buttons/AcceptButton");
    ASSERT_EQ(points->GetAllNames(), std::vector<std::string>{"drain"});
    // 8 is the z of the second tap, so the place saved is the last one chosen.
    EXPECT_NEAR(points->GetPointPosition("drain").z, 8.0f, 0.05f);
    EXPECT_TRUE(points->GetPointState("drain"));
    EXPECT_EQ(panel->list().GetSelectedItem(), "drain");
    // The label of the point being placed must give way to that of the saved one; if it stayed,
    // "drain" would be listed twice.
    EXPECT_EQ(Labels(), std::vector<std::string>{"drain"}) << "one label: the saved point's";
}

TEST_F(PointsTest, APointCanBeTakenAtTheVehicle) {
    panel->TogglePanel();
    Press(panelPath + "NewButton");
    Press(modalPath + "Buttons/VehicleButton");
    Press(modalPath + "Buttons/AcceptButton");
    ASSERT_EQ(points->GetAllNames(), std::vector<std::string>{"point_#1"});
    const Vector3 at = points->GetPointPosition("point_#1");
    // No trip through the screen here, so x and z must match up to float rounding.
    EXPECT_FLOAT_EQ(at.x, 12.5f);
    EXPECT_FLOAT_EQ(at.z, -4.0f);

    // Without a position the button places nothing: the dialog gives the reason, and Accept stays
    // disabled although a name is proposed.
    vehicleAt.reset();
    Press(panelPath + "NewButton");
    Press(modalPath + "Buttons/VehicleButton");
    EXPECT_EQ(TextOf(modalPath + "ReasonError"), "The vehicle has no position yet");
    EXPECT_FALSE(Enabled(modalPath + "Buttons/AcceptButton"));
}

TEST_F(PointsTest, ClosingThePanelHidesEveryPointThatIsNotPinned) {
    points->AddPoint("a", {0, 0, 0});
    points->AddPoint("b", {1, 0, 0});
    panel->TogglePanel();
    // Choosing a point shows it. "a" is then pinned, so it stays on the map when the choice moves
    // to "b", and both labels are visible until the panel closes.
    panel->list().SelectItem("a");
    Press(panelPath + "ListTools/PadlockButton");
    panel->list().SelectItem("b");
    EXPECT_EQ(Labels(), (std::vector<std::string>{"a", "b"}));
    panel->TogglePanel();
    EXPECT_EQ(Labels(), std::vector<std::string>{"a"});
    EXPECT_TRUE(points->GetPointState("a"));
    EXPECT_FALSE(points->GetPointState("b"));
    panel->TogglePanel();
    // The pin mark is derived from the point still being shown when the panel opens again.
    EXPECT_TRUE(panel->list().IsItemMarked("a", 0)) << "a shown point is listed pinned";
}

// These rules hold in the manager itself, whichever way a point arrives. A refused repeat must not
// move the point that already has the name: "stone" stays at (1, 0, 1).
TEST_F(PointsTest, TheManagerRefusesARepeatedNameOrAPlaceThatIsNoNumber) {
    EXPECT_EQ(points->AddPoint("stone", {1, 0, 1}), PointError::none);
    EXPECT_EQ(points->AddPoint("stone", {2, 0, 2}), PointError::nameTaken);
    EXPECT_EQ(points->AddPoint("nowhere", {nan, 0, 0}), PointError::notFinite);
    EXPECT_EQ(points->GetAllNames(), std::vector<std::string>{"stone"});
    EXPECT_EQ(points->GetPointPosition("stone"), (Vector3{1, 0, 1}));
    // An unknown name gives the origin, which looks the same as a point stored there; a caller
    // that needs the difference has to check the name.
    EXPECT_EQ(points->GetPointPosition("missing"), Vector3::zero());
    points->StartCatching();
    points->ShowCoughtPoint({nan, 0, 0});
    EXPECT_FALSE(points->IsPointCought()) << "a place that is no number is not taken";
    // Nothing was placed, so accepting must report an error and store nothing.
    EXPECT_NE(points->AcceptCoughtPoint(), PointError::none);
    EXPECT_EQ(points->GetAllNames(), std::vector<std::string>{"stone"});
}

TEST_F(PointsTest, LoadedPointsComeBackHiddenAndUnusableRecordsAreLeftOut) {
    points->AddPoint("a", {1, 0, 2});
    // The point is shown when its record is taken, yet it must come back hidden.
    points->SetPointState("a", true);
    std::vector<SerializablePointObject> records = points->SerializePointObjects();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].name, "a");
    EXPECT_EQ(records[0].position, (Vector3{1, 0, 2}));
    // Of the three added records the first repeats a name and the second has a NaN coordinate;
    // both are left out. The third has no name and is kept under an empty one.
    records.push_back({{3, 0, 3}, std::string("a")});
    records.push_back({{nan, 0, 3}, std::string("b")});
    records.push_back({{4, 0, 4}, std::nullopt});
    // Created before the load so that it catches the warnings.
    engine::LogCapture log;
    points->DeserializePointObjects(records);
    // "a" appears once: the load replaces the points that were there before.
    EXPECT_EQ(points->GetAllNames(), (std::vector<std::string>{"a", ""}));
    EXPECT_FALSE(points->GetPointState("a"));
    EXPECT_TRUE(Labels().empty());
    EXPECT_TRUE(log.ContainsSubstring(engine::LogLevel::Warning, "PointsManager: the stored point 'a'"));
    EXPECT_TRUE(log.ContainsSubstring(engine::LogLevel::Warning, "PointsManager: the stored point 'b'"));
}

TEST_F(PointsTest, RemovingAsksFirstAndTakesTheLabel) {
    points->AddPoint("a", {0, 0, 0});
    panel->TogglePanel();
    panel->list().SelectItem("a");
    // This only opens the question; the point stays until Yes is pressed, and then its label goes
    // with it.
    Press(panelPath + "ListTools/RemoveButton");
    EXPECT_EQ(points->GetAllNames(), std::vector<std::string>{"a"});
    Press("Canvas/YesNoWindow/YesButton");
    EXPECT_TRUE(points->GetAllNames().empty());
    EXPECT_TRUE(Labels().empty());
}

TEST_F(PointsTest, LabelColoursFollowSelection) {
    points->AddPoint("a", {0, 0, 0});
    // The point has to be shown first, because the lambda below uses its label without checking
    // for null.
    points->SetPointState("a", true);
    // Looks the label up on each call, so it reads the current one and holds no pointer across the
    // change.
    auto colourOf = [&] { return Label("a")->markerImage->color(); };
    EXPECT_EQ(colourOf(), Utils::pointUnselectedColor);
    points->UpdatePointColor("a", true);
    EXPECT_EQ(colourOf(), Utils::pointSelectedColor);
}

// --- SimplePoint ------------------------------------------------------------------------------------

class RecordingClicks : public IGeometryClickHandler {
public:
    // Keeps the address of each object clicked, in order, so a test can compare both the number of
    // clicks and the object.
    void HandleGeometryObjectClick(IGeometryObject& obj) override { clicked.push_back(&obj); }
    std::vector<IGeometryObject*> clicked;
};

TEST_F(PointsTest, ASimplePointStandsWhereItIsPutAndKeepsItsSizeOnScreenWhenAsked) {
    SimplePoint* point = SimplePoint::Init({10, 0, 5}, *root);
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->GetPosition(), (Vector3{10, 0, 5}));
    // The height is a fifth of the width: size 1 gives 0.2, size 2 gives 0.4.
    EXPECT_EQ(point->node().localScale(), (Vector3{1, 0.2f, 1}));
    point->SetSize(2);
    EXPECT_EQ(point->node().localScale(), (Vector3{2, 0.4f, 2}));
    point->SetColor(Utils::pointSelectedColor);
    EXPECT_EQ(point->GetColor(), Utils::pointSelectedColor);

    // The scale is adapted while a frame runs, not by this call, so the frame has to come before
    // the check.
    point->SetAutoScale(true);
    Frame();
    // The camera looks down from 100 m: scale = 100 · 0.04 · initial scale.
    EXPECT_NEAR(point->node().localScale().x, 8.0f, 1e-3f);

    RecordingClicks clicks;
    // Made before a handler is set; the count of one below also shows that this click is not
    // delivered later.
    point->OnGeometryObjectClick();  // no handler: nothing happens
    point->SetClickHandler(&clicks);
    point->OnGeometryObjectClick();
    ASSERT_EQ(clicks.clicked.size(), 1u);
    EXPECT_EQ(clicks.clicked[0], point);
}

}  // namespace
}  // namespace tarvisk::testing
