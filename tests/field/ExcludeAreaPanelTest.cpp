/*
 * Works the exclusion area panel as a user would, pressing, clicking and typing on controls found
 * by path, and then checks what the controls show against what the manager stores and what rays
 * from above meet. SetUp adds a vehicle, an actuator, a guidance line and the panel to the scene
 * of the base fixture. A test opens the panel first, then the dialog, chooses a source and ends
 * with Accept or Back. The panel reads the field areas through a callback, so a test can change
 * them while the panel is open.
 */
#include "FieldFixture.h"

#include "coverage/Actuator.h"
#include "engine/controls/Button.h"
#include "engine/controls/ControlTree.h"
#include "engine/controls/InputField.h"
#include "engine/controls/Text.h"
#include "engine/controls/Toggle.h"
#include "engine/io/DataDirectory.h"
#include "engine/io/TempDirectory.h"
#include "field/panels/ExcludeAreaPanel.h"
#include "guidance/PathManager.h"
#include "settings/Settings.h"
#include "ui/SimpleList.h"
#include "ui/SimpleListItem.h"
#include "vehicle/Vehicle.h"

#include <cmath>
#include <limits>

namespace tarvisk::testing {
namespace {

using Problem = ExcludeAreaPanel::Problem;
using engine::Vector3;

// Both paths end in a slash so that a control's name can be appended directly; a test that needs
// the dialog itself has to cut the slash off.
const std::string panelPath = "Canvas/ExcludeAreaPanel/";
const std::string modalPath = "Canvas/ExcludeAreaCreateModal/";

// The panel with a guidance line "north" from (0, 0) to (0, 100), a 6 m implement and two field areas
// behind the outline seam: a square and one that is only two points.
class ExcludeAreaPanelTest : public FieldFixture {
protected:
    // The base SetUp has to run first, because it creates `root` and `excludes`, which the steps
    // below use.
    void SetUp() override {
        FieldFixture::SetUp();
        vehicle = Vehicle::Create(*root, settings);
        actuator = Actuator::Create(*root, *vehicle, settings, [](const std::vector<std::int32_t>&) {});
        Frame();
        // Half of this width, 3 m, is where the bands beside the implement begin; the expected
        // edges of 3.01 and -3.01 further down depend on it.
        actuator->workingWidth = 6.0f;
        lines = &eng.scene().CreateNode("PathManager", root).AddComponent<PathManager>();
        const std::vector<Vector3> ab{{0, 0, 0}, {0, 0, 100}};
        // A fatal failure here ends SetUp before the panel exists, and GoogleTest then skips the
        // test body, so no test meets a null `panel`.
        ASSERT_EQ(lines->CreateReferenceLine(ab, "north"), PathManager::LineError::none);
        panel = &eng.scene().CreateNode("ExclusionPanels", root).AddComponent<ExcludeAreaPanel>(eng.controls().root(), *excludes);
        panel->pathManager = lines;
        panel->actuator = actuator;
        panel->settings = &settings;
        // The lambda returns a copy of the vector as it is at the time of the call, so a later
        // change to `outlines` shows only when the panel asks again.
        panel->areaOutlines = [this] { return outlines; };
        // "field" spans 100 to 120 in x and z, well away from the line at x = 0. "sliver" has a
        // name like any other area but only two points, so it can be chosen and is refused only
        // when its outline is checked.
        outlines = {{"field", Square(100, 100, 20), {}}, {"sliver", {{0, 0, 0}, {5, 0, 0}}, {}}};
        Frame();
    }

    // A fatal assertion inside a helper leaves only the helper: a missed press is reported with
    // its path, and the calling test carries on.
    void Press(const std::string& path) { ASSERT_TRUE(eng.controls().Get<engine::Button>(path).Press()) << path; }
    void Click(const std::string& path) { ASSERT_TRUE(eng.controls().Get<engine::Toggle>(path).Click()) << path; }
    void Type(const std::string& path, const std::string& text) {
        ASSERT_TRUE(eng.controls().Get<engine::InputField>(path).Type(text)) << path;
    }
    bool Enabled(const std::string& path) { return eng.controls().Get(path).IsInteractableInHierarchy(); }
    bool Shown(const std::string& path) { return eng.controls().Get(path).IsVisibleInHierarchy(); }
    std::string TextOf(const std::string& path) { return eng.controls().Get<engine::Text>(path).text(); }
    void ChooseSource(const std::string& name) { panel->sourceList().SelectItem(name); }
    void ChooseArea(const std::string& name) { panel->list().SelectItem(name); }

    // Opens the panel and the dialog for a band beside "north".
    void StartBand(const std::string& width, int type) {
        // Toggling an open panel would close it, and this helper runs once per case in a loop, so
        // it opens the panel only when needed.
        if (!panel->featureActive) panel->TogglePanel();
        Press(panelPath + "CreateButtons/FromLineButton");
        ChooseSource("north");
        Type(modalPath + "FromLinePart/WidthInput", width);
        // Types 1 to 4 become ButtonA to ButtonD: type 2 gives 'A' + 2 - 1 = 'B'. Type 0 clicks
        // nothing and leaves the side unchosen.
        if (type > 0) Click(modalPath + "FromLinePart/WidthTypes/Button" + std::string(1, static_cast<char>('A' + type - 1)));
    }
    // The x range the area covers across z = 50.
    std::pair<float, float> CoveredAcross(float z) {
        // The limits start the wrong way round, so a line of rays that meets no area returns lo >
        // hi and fails the comparisons of the caller.
        float lo = std::numeric_limits<float>::max(), hi = -lo;
        // Samples lie 5 cm apart, so an edge is found to within 0.05 m; the callers' tolerance of
        // 0.06 allows for that. Only the outermost hits are kept, so a gap inside the band would
        // not show.
        for (float x = -10.0f; x <= 10.0f; x += 0.05f)
            if (ExcludedAt(x, z)) {
                lo = std::min(lo, x);
                hi = std::max(hi, x);
            }
        return {lo, hi};
    }

    // The next three members build on each other and are initialised in the order of declaration:
    // the folder, the data directory in it, then the settings read through that directory.
    engine::TempDirectory folder{"tarvisk-field-"};
    engine::DataDirectory data{folder.Path()};
    Settings settings{data};
    // These point into the scene and are not deleted here; the base TearDown destroys the nodes
    // under `root` while `settings`, which the panel points to, still exists.
    Vehicle* vehicle = nullptr;
    Actuator* actuator = nullptr;
    PathManager* lines = nullptr;
    ExcludeAreaPanel* panel = nullptr;
    std::vector<ExcludeAreaPanel::NamedOutline> outlines;
};

// Each refused case has one fault and is otherwise complete, so the reason reported can only come
// from that fault. The cases share one panel, and reopening the dialog must drop earlier choices:
// "no line chosen" follows cases that chose "north".
TEST_F(ExcludeAreaPanelTest, TheDialogSaysWhatKeepsItFromMakingTheArea) {
    struct Case {
        const char* what;
        std::string name;
        bool chooseSource;
        std::string width;
        int type;
        Problem expected;
    };
    // The whole text has to be a number, so "3m" is refused just like an empty field. "-3" passes
    // because a width counts by its size, while 0 has a reason of its own.
    const Case cases[] = {
        {"a blank name", "  ", true, "3", 2, Problem::nameEmpty},
        {"a taken name", "taken", true, "3", 2, Problem::nameTaken},
        {"no line chosen", "band", false, "3", 2, Problem::noSource},
        {"a width that is no number", "band", true, "3m", 2, Problem::widthNotANumber},
        {"an empty width", "band", true, "", 2, Problem::widthNotANumber},
        {"a width of 0", "band", true, "0", 2, Problem::widthZero},
        {"no side chosen", "band", true, "3", 0, Problem::noWidthType},
        {"all given", "band", true, "3", 2, Problem::none},
        {"a negative width", "band", true, "-3", 2, Problem::none},
    };
    const Ring taken = Square(50, 50, 5);
    // Stored before the loop, this area gives the "taken" case something to clash with and is also
    // the complete list expected after each refusal.
    excludes->AddArea(&taken, "taken");
    panel->TogglePanel();
    for (const Case& c : cases) {
        Press(panelPath + "CreateButtons/FromLineButton");
        if (c.chooseSource) ChooseSource("north");
        Type(modalPath + "FromLinePart/WidthInput", c.width);
        if (c.type) Click(modalPath + "FromLinePart/WidthTypes/ButtonB");
        Type(modalPath + "NameInput", c.name);
        EXPECT_EQ(panel->CheckDialog(), c.expected) << c.what;
        EXPECT_EQ(Enabled(modalPath + "Buttons/AcceptButton"), c.expected == Problem::none) << c.what;
        EXPECT_EQ(TextOf(modalPath + "ReasonError"), ExcludeAreaPanel::BuiltInText(c.expected)) << c.what;
        if (c.expected != Problem::none) {
            // Calls the creation directly, past the disabled button, to show that the method
            // itself refuses as well.
            EXPECT_FALSE(panel->CreateExcludedArea()) << c.what;
            EXPECT_EQ(excludes->GetAllNames(), std::vector<std::string>{"taken"}) << c.what << ": nothing stored";
        }
        // The accepted cases leave through Back too, so nothing is stored; otherwise "band" would
        // be a taken name in the case after "all given".
        Press(modalPath + "Buttons/BackButton");
    }
}

// Follows a band from the dialog to the surface on the ground: the area must be active and
// selected at once, and its edges are measured with rays.
TEST_F(ExcludeAreaPanelTest, ABandIsMadeActiveOnTheChosenSideAndSelected) {
    struct Case {
        const char* what;
        std::string width;
        int type;
        float from, to;  // x across the line
    };
    // Types 1 and 2 lie left and right of the line, 3 and 4 left and right of the implement. For
    // type 4 with width 2 the band starts at 6 / 2 + 0.01 = 3.01 and ends at 3.01 + 2 = 5.01.
    const Case cases[] = {
        {"right of the line, width 3", "3", 2, 0.01f, 3.01f},
        {"left of the line, width 3", "3", 1, -3.01f, -0.01f},
        {"right of a 6 m implement, width 2", "2", 4, 3.01f, 5.01f},
        {"left of a 6 m implement, width 2,5", "2.5", 3, -5.51f, -3.01f},
        {"a negative width as its size", "-3", 2, 0.01f, 3.01f},
    };
    for (const Case& c : cases) {
        StartBand(c.width, c.type);
        // The dialog proposes a name and the test keeps it, so it is read before Accept closes the
        // dialog.
        const std::string name = eng.controls().Get<engine::InputField>(modalPath + "NameInput").text();
        Press(modalPath + "Buttons/AcceptButton");
        EXPECT_FALSE(Shown(modalPath.substr(0, modalPath.size() - 1))) << c.what;
        EXPECT_TRUE(excludes->GetAreaState(name)) << c.what << ": made active";
        EXPECT_EQ(panel->list().GetSelectedItem(), name) << c.what;
        // z = 50 is halfway along the line, far from the ends of the band.
        const auto [lo, hi] = CoveredAcross(50.0f);
        EXPECT_NEAR(lo, c.from, 0.06f) << c.what;
        EXPECT_NEAR(hi, c.to, 0.06f) << c.what;
        // Without the removal the next case would measure two bands together.
        excludes->RemoveArea(name);
        Frame();
    }
}

// An outline is checked on Accept and not when it is chosen, so the button is enabled for "sliver"
// and turns off only after the refused attempt. Choosing another source clears that state.
TEST_F(ExcludeAreaPanelTest, AFieldAreaWithTooFewPointsStoresNothingAndSaysWhy) {
    panel->TogglePanel();
    Press(panelPath + "CreateButtons/FromAreaButton");
    EXPECT_FALSE(Shown(modalPath + "FromLinePart"));
    ChooseSource("sliver");
    EXPECT_TRUE(Enabled(modalPath + "Buttons/AcceptButton")) << "the outline is checked when it is taken";
    Press(modalPath + "Buttons/AcceptButton");
    EXPECT_TRUE(excludes->GetAllNames().empty());
    EXPECT_EQ(TextOf(modalPath + "ReasonError"), ExcludeAreaPanel::BuiltInText(Problem::tooFewPoints));
    EXPECT_FALSE(Enabled(modalPath + "Buttons/AcceptButton"));

    ChooseSource("field");
    ASSERT_TRUE(Enabled(modalPath + "Buttons/AcceptButton"));
    Press(modalPath + "Buttons/AcceptButton");
    // The refused attempt used up no number, so the first name is still free.
    EXPECT_EQ(excludes->GetAllNames(), std::vector<std::string>{"excluded_#1"});
    EXPECT_TRUE(ExcludedAt(110, 110));
    outlines.clear();  // the field area goes; the exclusion area keeps its copy
    Frame();
    EXPECT_TRUE(ExcludedAt(110, 110));
}

// Numbers 1 and 3 are taken, so the proposal fills the gap with 2 and does not continue with 4.
TEST_F(ExcludeAreaPanelTest, TheFirstFreeNameIsProposed) {
    const Ring a = Square(0, 0, 5), b = Square(10, 0, 5);
    excludes->AddArea(&a, "excluded_#1");
    excludes->AddArea(&b, "excluded_#3");
    panel->TogglePanel();
    Press(panelPath + "CreateButtons/FromLineButton");
    EXPECT_EQ(eng.controls().Get<engine::InputField>(modalPath + "NameInput").text(), "excluded_#2");
}

TEST_F(ExcludeAreaPanelTest, ClosingThePanelDeactivatesEveryAreaThatIsNotPadlocked) {
    // The squares start 10 m apart and are 5 m wide, so a ray at x = 2 can only meet "a" and one
    // at x = 12 only "b".
    const Ring a = Square(0, 0, 5), b = Square(10, 0, 5), c = Square(20, 0, 5);
    excludes->AddArea(&a, "a");
    excludes->AddArea(&b, "b");
    excludes->AddArea(&c, "c");
    panel->TogglePanel();
    ChooseArea("a");
    EXPECT_TRUE(excludes->GetAreaState("a")) << "chosen, it is shown on the map";
    EXPECT_TRUE(Enabled(panelPath + "ListTools/PadlockButton"));
    Press(panelPath + "ListTools/PadlockButton");
    ChooseArea("b");
    EXPECT_TRUE(excludes->GetAreaState("a")) << "padlocked: stays";
    // Areas are kept in the order they were added, so index 0 is "a".
    EXPECT_FALSE(excludes->Areas()[0]->BorderlineShown()) << "only its outline hides";
    EXPECT_TRUE(excludes->GetAreaState("b"));
    panel->TogglePanel();
    EXPECT_FALSE(panel->featureActive);
    EXPECT_TRUE(excludes->GetAreaState("a"));
    EXPECT_FALSE(excludes->GetAreaState("b"));
    EXPECT_FALSE(excludes->GetAreaState("c"));
    Frame();
    EXPECT_TRUE(ExcludedAt(2, 2));
    EXPECT_FALSE(ExcludedAt(12, 2));

    // Opened again, the active area is listed padlocked.
    panel->TogglePanel();
    // The padlock mark follows from the area being active: "a" stayed active while the panel was
    // closed, "b" did not.
    EXPECT_TRUE(panel->list().IsItemMarked("a", 0));
    EXPECT_FALSE(panel->list().IsItemMarked("b", 0));
    // Nothing has been chosen since the panel was reopened, so there is nothing to remove.
    EXPECT_FALSE(Enabled(panelPath + "ListTools/RemoveButton"));
}

TEST_F(ExcludeAreaPanelTest, RemovingAsksFirst) {
    const Ring a = Square(0, 0, 5);
    excludes->AddArea(&a, "a");
    panel->TogglePanel();
    ChooseArea("a");
    Press(panelPath + "ListTools/RemoveButton");
    EXPECT_EQ(excludes->GetAllNames(), std::vector<std::string>{"a"}) << "not before the answer";
    Press("Canvas/YesNoWindow/YesButton");
    EXPECT_TRUE(excludes->GetAllNames().empty());
    // Gives the engine a frame after the removal before the ray looks for the surface.
    Frame();
    EXPECT_FALSE(ExcludedAt(2, 2));
}

TEST_F(ExcludeAreaPanelTest, AViewedWorkHasNoCreationAndNoRemoval) {
    // Set before the panel opens; the panel sees it through its `settings` pointer. The list stays
    // visible, and only the controls that change the areas are hidden.
    settings.SetArchiveMode(true);
    panel->TogglePanel();
    EXPECT_TRUE(Shown(panelPath + "List"));
    EXPECT_FALSE(Shown(panelPath + "CreateButtons"));
    EXPECT_FALSE(Shown(panelPath + "ListTools/RemoveButton"));
}

}  // namespace
}  // namespace tarvisk::testing
