/*
 * Opens, touches and closes the section panel over a real implement, and checks that tiles, switch
 * and sections agree. The fixture builds vehicle, actuator and panel in an engine stepped by a
 * manual clock, and field surfaces laid under the implement decide what the sections measure.
 * Control runs both ways: a press on a tile or the switch changes the modes and manual states of
 * the sections, and the panel's updates bring their efficiency and state back as text and colour.
 * Mode and manual state change within the press, while tile colours and percentages are read after
 * frames have run.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "coverage/Actuator.h"
#include "coverage/SectionObject.h"
#include "coverage/panels/SectionInfoItem.h"
#include "coverage/panels/SectionInfoPanel.h"
#include "engine/Engine.h"
#include "engine/controls/Button.h"
#include "engine/controls/Image.h"
#include "engine/controls/Panel.h"
#include "engine/controls/Text.h"
#include "engine/controls/Toggle.h"
#include "engine/io/DataDirectory.h"
#include "engine/log/Log.h"
#include "engine/physics/MeshCollider.h"
#include "engine/scene/Mesh.h"
#include "engine/scene/Node.h"
#include "engine/time/ManualClock.h"
#include "guidance/Utils.h"
#include "settings/Settings.h"
#include "support/FrameLoopDriver.h"
#include "vehicle/Vehicle.h"

namespace tarvisk {
namespace {

using engine::Vector3;
using testing::FrameLoopDriver;

class SectionInfoPanelTest : public ::testing::Test {
protected:
    engine::ManualClock clock;
    engine::Engine engine{clock, 1};
    Settings settings{engine::DataDirectory("/nonexistent/tarvisk-section-info-test")};
    Vehicle* vehicle = nullptr;
    Actuator* actuator = nullptr;
    SectionInfoPanel* panel = nullptr;
    bool consoleWasEnabled = true;

    void SetUp() override {
        // Remembered so that teardown restores the setting it found instead of forcing the console
        // on.
        consoleWasEnabled = engine::Log::IsConsoleEnabled();
        engine::Log::SetConsoleEnabled(false);
        engine.RunFrame();
        vehicle = Vehicle::Create(engine.scene().root(), settings);
        actuator = Actuator::Create(engine.scene().root(), *vehicle, settings, [](const auto&) {});
        panel = &engine.scene().CreateNode("Panels").AddComponent<SectionInfoPanel>(engine.controls().root());
        panel->SetActuator(actuator);
        Frames(2);
    }
    void TearDown() override { engine::Log::SetConsoleEnabled(consoleWasEnabled); }

    void Frames(int count) { FrameLoopDriver::RunFrames(engine.loop(), clock, count, 0.02); }
    // Long enough for a section round, the evaluation and its report.
    void Settle() { FrameLoopDriver::RunFor(engine.loop(), clock, 0.4, 0.02); }

    // A field surface over x ≤ maxX (all of z), at the field boundary's height.
    void FieldUpTo(float maxX) {
        auto mesh = std::make_shared<engine::Mesh>();
        const float y = -0.05f;
        mesh->SetVertices({{-100.0f, y, -100.0f}, {-100.0f, y, 100.0f}, {maxX, y, 100.0f}, {maxX, y, -100.0f}});
        mesh->SetTriangles({0, 1, 2, 0, 2, 3});
        engine::Node& node = engine.scene().CreateNode("Field");
        node.SetTag(std::string(Utils::tagFieldBoundary));
        node.AddComponent<engine::MeshCollider>(mesh);
    }

    std::string Path(const std::string& rest) const { return std::string(SectionInfoPanel::rootName) + "/" + rest; }
    engine::Control* Find(const std::string& rest) { return engine.controls().root().Find(Path(rest)); }
    // Tile numbers start at 1, while the section and tile lists are indexed from 0: Tile(3)
    // belongs to element 2.
    engine::Button& Tile(int number) {
        return engine.controls().root().Get<engine::Button>(Path("Content/Item" + std::to_string(number)));
    }
    std::string Value(int number) { return Tile(number).Get<engine::Text>("Value").text(); }
    engine::Color TileColor(int number) { return Tile(number).Get<engine::Image>("Image").color(); }
    std::vector<ControlMode> Modes() const {
        std::vector<ControlMode> out;
        for (const SectionObject* s : actuator->sectionObjList) out.push_back(s->controlMode);
        return out;
    }
    std::vector<ManualState> ManualStates() const {
        std::vector<ManualState> out;
        for (const SectionObject* s : actuator->sectionObjList) out.push_back(s->manualState);
        return out;
    }
};

constexpr auto kAuto = ControlMode::automatic;
constexpr auto kManual = ControlMode::manual;
constexpr auto kOn = ManualState::active;
constexpr auto kOff = ManualState::inactive;

TEST_F(SectionInfoPanelTest, TilesExistOnlyWhileShownAndFollowTheSectionsOfEachOpening) {
    EXPECT_FALSE(panel->IsActive());
    EXPECT_EQ(panel->content->ChildCount(), 0);

    panel->SetActive(true);
    ASSERT_TRUE(panel->IsActive());
    ASSERT_EQ(panel->sectionInfoList.size(), 8u);
    for (int n = 1; n <= 8; ++n) {
        EXPECT_EQ(Tile(n).Get<engine::Text>("Label").text(), std::to_string(n) + ":");
        EXPECT_EQ(panel->sectionInfoList[n - 1]->sectionId, n);
    }

    panel->SetActive(false);
    EXPECT_FALSE(panel->root->IsVisible());
    EXPECT_EQ(panel->content->ChildCount(), 0);
    EXPECT_TRUE(panel->sectionInfoList.empty());

    // A rebuilt implement with another count of sections shows on the next opening.
    actuator->sectionList = {2.0f, 2.0f, 2.0f};
    // A new sectionList takes effect only through a rebuild, so the old sections are destroyed
    // before the new ones are built. The panel is closed meanwhile and makes its tiles afresh on
    // opening: three now, not eight.
    actuator->DestroyActuator();
    actuator->BuildActuator();
    panel->SetActive(true);
    EXPECT_EQ(panel->sectionInfoList.size(), 3u);
    EXPECT_EQ(panel->content->ChildCount(), 3);
}

TEST_F(SectionInfoPanelTest, TouchingATileSwitchesThatSectionOffByHandAndFreezesTheOthersOn) {
    FieldUpTo(100.0f);
    Settle();
    // Starting with all eight sections on makes the later pattern unambiguous: a single off entry
    // must come from the press.
    ASSERT_EQ(actuator->GetSectionsState(), std::vector<bool>(8, true));
    panel->SetActive(true);
    EXPECT_EQ(Value(3), "100%");
    EXPECT_EQ(TileColor(3), SectionInfoItem::colorActive);
    ASSERT_TRUE(panel->autoToggle->isOn());

    ASSERT_TRUE(Tile(3).Press());
    // One press takes the whole implement out of automatic. The seven untouched sections get their
    // present state, on, as manual state, so nothing but section 3 changes.
    EXPECT_FALSE(panel->autoToggle->isOn());
    EXPECT_EQ(Modes(), std::vector<ControlMode>(8, kManual));
    EXPECT_EQ(ManualStates(), (std::vector<ManualState>{kOn, kOn, kOff, kOn, kOn, kOn, kOn, kOn}));
    std::vector<bool> expected(8, true);
    expected[2] = false;
    // No frame has run since the press, so the actuator answers from the manual states at once.
    // The tile colours are checked only after settling.
    EXPECT_EQ(actuator->GetSectionsState(), expected);

    Settle();
    EXPECT_EQ(TileColor(3), SectionInfoItem::colorInactive);
    EXPECT_EQ(TileColor(4), SectionInfoItem::colorActive);
    // The share of workable ground is still measured while the section is held off.
    EXPECT_EQ(Value(3), "100%");

    // Touched again, it comes back on and stays manual.
    ASSERT_TRUE(Tile(3).Press());
    EXPECT_EQ(ManualStates(), std::vector<ManualState>(8, kOn));
    EXPECT_EQ(Modes(), std::vector<ControlMode>(8, kManual));
}

TEST_F(SectionInfoPanelTest, TheSwitchOnHandsEverySectionBackAndTheTilesFollowTheFieldAgain) {
    FieldUpTo(100.0f);
    Settle();
    panel->SetActive(true);
    // The first press freezes the others on and turns section 1 off, and each later press flips
    // only its own section. After eight presses all are off by hand, over ground that would keep
    // them on in automatic.
    for (int n = 1; n <= 8; ++n) ASSERT_TRUE(Tile(n).Press());
    Settle();
    for (int n = 1; n <= 8; ++n) ASSERT_EQ(TileColor(n), SectionInfoItem::colorInactive) << n;

    ASSERT_TRUE(panel->autoToggle->Click());
    ASSERT_TRUE(panel->autoToggle->isOn());
    EXPECT_EQ(Modes(), std::vector<ControlMode>(8, kAuto));
    // Each keeps its present (off) state as its manual state for later.
    EXPECT_EQ(ManualStates(), std::vector<ManualState>(8, kOff));
    // Long enough for one round of casts, which come every 0.1 s, and the frame that evaluates it.
    // The field then turns the sections on despite the manual state of off.
    FrameLoopDriver::RunFor(engine.loop(), clock, 0.12, 0.02);
    for (int n = 1; n <= 8; ++n) {
        EXPECT_EQ(TileColor(n), SectionInfoItem::colorActive) << n;
        EXPECT_EQ(Value(n), "100%") << n;
    }
}

TEST_F(SectionInfoPanelTest, TheSwitchOffFreezesEverySectionInItsPresentState) {
    // Field under the left half: sections 1-4 on, 5-8 off.
    FieldUpTo(actuator->GetActuatorLeftEdge().x + actuator->GetWorkingWidth() / 2.0f);
    Settle();
    ASSERT_EQ(actuator->GetSectionsState(), (std::vector<bool>{true, true, true, true, false, false, false, false}));
    panel->SetActive(true);

    ASSERT_TRUE(panel->autoToggle->Click());
    EXPECT_EQ(Modes(), std::vector<ControlMode>(8, kManual));
    // Manual states are copied from what each section was doing, so the result is four on and four
    // off and not one common value.
    EXPECT_EQ(ManualStates(), (std::vector<ManualState>{kOn, kOn, kOn, kOn, kOff, kOff, kOff, kOff}));
    // The field under the right half now: the frozen sections do not follow it.
    FieldUpTo(100.0f);
    Settle();
    EXPECT_EQ(actuator->GetSectionsState(), (std::vector<bool>{true, true, true, true, false, false, false, false}));
    EXPECT_EQ(TileColor(5), SectionInfoItem::colorInactive);
    // Tile 5 shows both sides of a frozen section: it measures 100% now that field lies under it,
    // yet it stays inactive.
    EXPECT_EQ(Value(5), "100%");
}

TEST_F(SectionInfoPanelTest, ATileShowsTheShareOfItsLookAheadLineOverWorkableGround) {
    // 57 of the first section's 100 rays over the field.
    Vector3 e1, e2;
    actuator->sectionObjList[0]->GetLookAheadLine(e1, e2);
    // The field is cut off at a largest x, so it covers the start of the line only if the line
    // runs towards larger x. With the ends the other way round the share would come out wrong.
    ASSERT_LT(e1.x, e2.x) << "the test expects the implement across the x axis";
    FieldUpTo(e1.x + (e2.x - e1.x) * 0.57f);
    Settle();
    panel->SetActive(true);
    EXPECT_EQ(Value(1), "57%");
    EXPECT_EQ(TileColor(1), SectionInfoItem::colorInactive) << "57 is below the sensitivity of 100";
    // Section 2 starts where section 1 ends, past the edge of the field, so none of its rays meets
    // it.
    EXPECT_EQ(Value(2), "0%");
}

TEST_F(SectionInfoPanelTest, ValuesAreRoundedToTheNearestWholeNumberHalvesToEven) {
    panel->SetActive(true);
    struct Case {
        float efficiency;
        const char* shown;
    };
    // The pair 56.5 and 57.5 tells the rounding rules apart: halves to even gives 56 and 58, while
    // halves away from zero would give 57 and 58.
    for (const Case c : {Case{57.0f, "57%"}, Case{56.5f, "56%"}, Case{57.5f, "58%"}, Case{0.49f, "0%"},
                         Case{99.6f, "100%"}}) {
        // The efficiency is written directly and the panel updated by hand. No frame runs between,
        // so no evaluation can overwrite the value before it is shown.
        actuator->sectionObjList[0]->sectionEfficiency = c.efficiency;
        panel->Update();
        EXPECT_EQ(Value(1), c.shown) << c.efficiency;
    }
}

TEST_F(SectionInfoPanelTest, TheSwitchShowsTheSectionsAsTheyAreAfterARebuild) {
    panel->SetActive(true);
    ASSERT_TRUE(Tile(2).Press());
    panel->SetActive(false);
    // The switch is derived from the modes of the sections on each opening. The press had set them
    // to manual, and closing the panel does not undo that.
    panel->SetActive(true);
    EXPECT_FALSE(panel->autoToggle->isOn()) << "the sections are still manual";
    panel->SetActive(false);
    // A new width rebuilds the sections, which start automatic again.
    actuator->ModifyWorkingWidth(4.0f);
    panel->SetActive(true);
    EXPECT_TRUE(panel->autoToggle->isOn());
    EXPECT_EQ(Modes(), std::vector<ControlMode>(8, kAuto)) << "opening changes no section";

    // The same while the panel is open.
    ASSERT_TRUE(Tile(2).Press());
    ASSERT_FALSE(panel->autoToggle->isOn());
    // A rebuild replaces the sections behind an open panel. One frame is enough for the switch to
    // follow the new, automatic ones without reopening.
    actuator->ModifyShift(0.5f);
    Frames(1);
    EXPECT_TRUE(panel->autoToggle->isOn());
    EXPECT_EQ(Modes(), std::vector<ControlMode>(8, kAuto));
}

TEST_F(SectionInfoPanelTest, TheOpeningButtonStandsRaisedWhileThePanelIsShown) {
    auto& button = engine.controls().root().Add<engine::Button>("Opener");
    panel->SetToggleButton(&button);
    panel->TogglePanel();
    EXPECT_TRUE(panel->IsActive());
    EXPECT_NE(button.localPosition().y, 0.0f);
    // Closes through the panel's own button instead of the opener, so the opener has to follow the
    // panel's state and not its own presses.
    ASSERT_TRUE(engine.controls().root().Get<engine::Button>(Path("CloseButton")).Press());
    EXPECT_FALSE(panel->IsActive());
    EXPECT_EQ(button.localPosition().y, 0.0f);
}

TEST_F(SectionInfoPanelTest, WithoutAnImplementThePanelOpensEmptyAndTouchesNothing) {
    panel->SetActive(true);
    ASSERT_EQ(panel->sectionInfoList.size(), 8u);
    // The implement goes while eight tiles are still shown. Updating, pressing a tile and clicking
    // the switch must all get by without sections, and the tiles stay until the panel is closed.
    vehicle->node().DestroyImmediate();
    actuator->node().DestroyImmediate();
    EXPECT_EQ(panel->GetActuator(), nullptr);
    panel->Update();
    ASSERT_TRUE(Tile(1).Press());
    EXPECT_TRUE(panel->autoToggle->Click());
    panel->SetActive(false);
    panel->SetActive(true);
    // The next opening finds no actuator and so makes no tiles.
    EXPECT_TRUE(panel->sectionInfoList.empty());
    EXPECT_EQ(Find("Content/Item1"), nullptr);
}

}  // namespace
}  // namespace tarvisk
