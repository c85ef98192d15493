/*
 * Drives the automatic turn panel by its click handlers and simulated frames, and checks what it
 * picks, draws and hands to the steering. A click chooses a target line, a worker computes the
 * turn path and a later frame draws it. Accepting the turn makes the steering follow that path
 * until the front axle reaches or passes its end, and then the target line. Steering has to be
 * active before a click can choose a target, and a preview has to be ready before it is accepted.
 */
#include "guidance/PathManagerFixture.h"

#include <cmath>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/controls/Button.h"
#include "engine/controls/Panel.h"
#include "engine/controls/Text.h"
#include "guidance/Utils.h"
#include "steering/IWheelMotor.h"
#include "steering/Steering.h"
#include "turns/panels/AutoTurnPanel.h"

namespace tarvisk::testing {
namespace {

using engine::Vector3;
using TurnPhase = AutoTurnPanel::TurnPhase;

// Swallows the wheel commands, so that steering can become active with no hardware behind it. The
// tests judge the followed path and the steering state, not what goes to the motor.
class SilentMotor final : public IWheelMotor {
public:
    void SendWheelAngle(float, std::int32_t) override {}
    void SendWheelMotorStatus(std::uint32_t) override {}
};

// The turn panel on the guidance lines and the steering, wired as the work screen wires them: a
// straight reference line north along x = 0, lines 3 m apart, the tractor on line 0 heading north
// with auto-steer engaged.
class AutoTurnPanelTest : public PathManagerFixture {
protected:
    void SetUp() override {
        PathManagerFixture::SetUp();
        engine::Node& root = *eng.scene().Find("WorkScreen");
        steering = &eng.scene().CreateNode("Steering", &root).AddComponent<Steering>();
        steering->backend = &motor;
        steering->vehicle = vehicle;
        steering->settings = &settings;
        // Steering and path manager are linked both ways: steering asks for the closest path
        // through this callback, and the manager gets the steering on the next line.
        steering->closestPathSource = [this] { return manager->GetClosestPath(); };
        manager->steering = steering;
        panel = &eng.scene().CreateNode("AutoTurn", &root).AddComponent<AutoTurnPanel>(eng.controls().root());
        panel->pathManager = manager;
        panel->steeringModule = steering;
        panel->vehicle = vehicle;
        panel->settings = &settings;
        // The hardware flag, the selected line and the settled position all come before the start,
        // which is asserted to reach active at once.
        steering->SetHardwareAvailable(true);
        Frame();
        SelectNorthLine();
        Place(0.0f, 50.0f);
        Settle();
        ASSERT_EQ(steering->SteeringStart(nullptr), SteeringState::active);
        // Gives the panel a frame with steering active, since a test body may read its visibility
        // straight away.
        Frame();
    }

    // Frames until the preview for the present target has been computed and drawn.
    void Preview() {
        // The first wait ends a run that may still belong to an older target. The next frame
        // starts the one for the present target, the second wait ends it and the last frame draws
        // it.
        panel->WaitForWorker();
        Frame();
        panel->WaitForWorker();
        Frame();
    }
    // The pivot placed so that the front axle stands at (east, north).
    void PlaceFront(float east, float north, float heading) {
        // Headings run clockwise from north, so sine gives the east part and cosine the north
        // part. At heading 0 the pivot goes one wheel base south of the axle, at 180 one wheel
        // base north of it.
        const float h = heading * engine::Mathf::Deg2Rad;
        Place(east - vehicle->wheelBase * std::sin(h), north - vehicle->wheelBase * std::cos(h), heading);
    }
    // Plays clicks in order: L and R choose the side, T switches between U-turn and lane change.
    // Other letters do nothing.
    void Keys(const std::string& keys) {
        for (char key : keys) {
            if (key == 'L') panel->OnLeftClick();
            if (key == 'R') panel->OnRightClick();
            if (key == 'T') panel->OnToggleDirection();
        }
    }

    SilentMotor motor;
    // Both pointers are set in SetUp to components on scene nodes; the tests never delete them.
    Steering* steering = nullptr;
    AutoTurnPanel* panel = nullptr;
};

// The U-turn tests below build on this radius: a vehicle must first get further than this from the
// end of the turn before a hand-over counts.
TEST_F(AutoTurnPanelTest, TheRadiusComesFromTheWheelBase) {
    EXPECT_NEAR(panel->turningRadius, 7.69f, 0.005f);
}

TEST_F(AutoTurnPanelTest, TargetChoices) {
    // A side shift tells the target's direction apart: line 1 lies at x = 2.5 for a vehicle driving the
    // reference direction and at 3.5 for one coming back.
    SetImplement(3.0f, 0.5f);
    // The lines depend on width and shift, so the reference line is selected again after the
    // implement changes.
    manager->SelectReferenceLine("north");
    Settle();
    // The expected x is 3 m times the order, plus 0.5 m for a U-turn and minus 0.5 m for a lane
    // change: order 2 gives 6.5 or 5.5, order -1 gives -2.5 or -3.5.
    struct Case {
        const char* keys;
        bool hasTarget;
        std::int32_t order;
        bool forward;
        float x;
    };
    // RL comes back to order 0, because a U-turn may return along the own line, while TRL goes
    // from 1 straight to -1, because a lane change can't end on it. RLT turns that order 0 into a
    // lane change, which leaves no target at all.
    const std::vector<Case> cases{
        {"R", true, 1, false, 3.5f},
        {"RR", true, 2, false, 6.5f},
        {"RRL", true, 1, false, 3.5f},
        {"L", true, -1, false, -2.5f},
        {"RL", true, 0, false, 0.5f},
        {"TR", true, 1, true, 2.5f},
        {"TRT", true, 1, false, 3.5f},
        {"TRR", true, 2, true, 5.5f},
        {"TRL", true, -1, true, -3.5f},
        {"RT", true, 1, true, 2.5f},
        {"RTR", true, 2, true, 5.5f},
        {"RLT", false, 0, false, 0.0f},
    };
    for (const Case& c : cases) {
        // Each case has to begin with no target and in U-turn mode. TR leaves the panel on lane
        // change, and TRT after it only comes out as a U-turn if the restart has put the mode
        // back.
        ASSERT_EQ(steering->SteeringStart(nullptr), SteeringState::active);
        Frame();
        panel->OnCancelClick();
        ASSERT_FALSE(panel->targetLine);
        Keys(c.keys);
        ASSERT_EQ(panel->targetLine != nullptr, c.hasTarget) << c.keys;
        // Without a target the order and the line position mean nothing, so only its absence is
        // checked.
        if (!c.hasTarget) continue;
        EXPECT_EQ(panel->parallelOrder, c.order) << c.keys;
        EXPECT_EQ(panel->turnForward, c.forward) << c.keys;
        EXPECT_NEAR(LineX(*panel->targetLine), c.x, 0.02f) << c.keys;
        ASSERT_NE(panel->targetPathObject, nullptr) << c.keys;
    }
}

TEST_F(AutoTurnPanelTest, OrderLabelShowsTheSideAndTheCount) {
    panel->OnRightClick();
    panel->OnRightClick();
    Frame();
    EXPECT_EQ(panel->rightOrderText->text(), ">2");
    EXPECT_EQ(panel->leftOrderText->text(), "");
    // Three left clicks from order 2 pass 1 and 0 and end at -1. The label shows the count without
    // its sign, on the side the target lies on.
    panel->OnLeftClick();
    panel->OnLeftClick();
    panel->OnLeftClick();
    Frame();
    EXPECT_EQ(panel->leftOrderText->text(), "<1");
    EXPECT_EQ(panel->rightOrderText->text(), "");
}

TEST_F(AutoTurnPanelTest, PreviewIsDrawnInRedAndReadyToAccept) {
    EXPECT_FALSE(panel->IsTurnReady());
    panel->OnRightClick();
    Preview();
    ASSERT_TRUE(panel->turnLine);
    EXPECT_TRUE(panel->IsTurnReady());
    EXPECT_TRUE(panel->acceptButton->IsInteractable());
    // The path has to start at the front axle, not at the pivot, because the front axle is what is
    // later led along it.
    const Vector3 front = vehicle->GetFrontAxlePosition();
    EXPECT_NEAR(panel->turnLine->front().x, front.x, 1e-3f);
    EXPECT_NEAR(panel->turnLine->front().z, front.z, 1e-3f);
    // A U-turn onto line 1 ends abeam on it.
    EXPECT_NEAR(panel->turnLine->back().x, 3.0f, 0.02f);
    EXPECT_NEAR(panel->turnLine->back().z, front.z, 0.02f);
    ASSERT_NE(panel->turnPathObject, nullptr);
    EXPECT_EQ(panel->turnPathObject->GetColor(), AutoTurnPanel::turnLineColor);
    EXPECT_EQ(panel->turnPathObject->sortingOrder, Utils::lineAutoSteerTurnOrder);
    EXPECT_EQ(panel->targetPathObject->sortingOrder, Utils::lineAutoSteerTurnOrder);
}

TEST_F(AutoTurnPanelTest, AResultForAnEarlierTargetIsDiscarded) {
    panel->OnRightClick();
    Frame();  // a computation for line 1 starts
    ASSERT_TRUE(panel->threadOngoing());
    panel->OnRightClick();  // line 2 now
    panel->WaitForWorker();
    EXPECT_FALSE(panel->turnLine) << "the path to line 1 must not be offered for line 2";
    Preview();
    ASSERT_TRUE(panel->turnLine);
    EXPECT_NEAR(panel->turnLine->back().x, 6.0f, 0.02f);

    Frame();
    // The panel computes again even with a preview on show, so the cancel below comes while a
    // worker is running.
    ASSERT_TRUE(panel->threadOngoing());
    panel->OnCancelClick();
    panel->WaitForWorker();
    EXPECT_FALSE(panel->turnLine) << "a cancelled preview comes back";
    EXPECT_EQ(panel->turnPathObject, nullptr);
}

TEST_F(AutoTurnPanelTest, AcceptedTurnIsSteeredAndHandedOverToTheTargetLine) {
    struct Case {
        const char* name;
        // Front-axle stops after the vehicle left the end point by more than the radius.
        std::vector<Vector3> approach;
    };
    const std::vector<Case> cases{
        // The end point lies at (3, 52.5); the first stop is 10.3 m from it, more than the 7.69 m radius.
        {"comes within 3 m", {{10.0f, 0.0f, 60.0f}, {5.0f, 0.0f, 56.0f}, {3.5f, 0.0f, 54.5f}}},
        {"passes at 4 m and moves away",
         {{10.0f, 0.0f, 60.0f}, {7.0f, 0.0f, 54.0f}, {7.0f, 0.0f, 52.5f}, {7.0f, 0.0f, 51.0f}}},
    };
    for (const Case& c : cases) {
        Place(0.0f, 50.0f);
        Settle();
        ASSERT_EQ(steering->SteeringStart(nullptr), SteeringState::active);
        Frame();
        panel->OnRightClick();
        Preview();
        ASSERT_TRUE(panel->IsTurnReady()) << c.name;
        // Kept before accepting, because the panel drops its own turn and target at the hand-over
        // and the checks below still need both.
        const auto turn = panel->turnLine;
        const auto target = panel->targetLine;
        const Vector3 end = turn->back();
        panel->OnAcceptClick();
        Frame();
        ASSERT_EQ(panel->turnPhase, TurnPhase::ongoing) << c.name;
        EXPECT_EQ(steering->GetFollowedPath(), turn) << c.name;
        EXPECT_EQ(panel->turnPathObject, nullptr) << "the preview goes once the turn is steered";
        EXPECT_FALSE(panel->acceptButton->IsInteractable());

        // The stops of the first case lie 10.3, 4.0 and 2.1 m from the end, so only the last is
        // within 3 m. Those of the second lie 10.3, 4.3, 4.0 and 4.3 m away, so only the last
        // moves away again. The check before each stop proves that no earlier one hands over.
        for (std::size_t i = 0; i < c.approach.size(); ++i) {
            ASSERT_EQ(panel->turnPhase, TurnPhase::ongoing) << c.name << " at stop " << i;
            PlaceFront(c.approach[i].x, c.approach[i].z, 180.0f);
        }
        EXPECT_EQ(steering->GetFollowedPath(), target) << c.name << ", end at " << end.x << ", " << end.z;
        EXPECT_EQ(steering->GetSteeringState(), SteeringState::active);
        // Steering is already on the target line here; the panel's own state is checked after one
        // more frame.
        Frame();
        EXPECT_EQ(panel->turnPhase, TurnPhase::none) << c.name;
        EXPECT_FALSE(panel->targetLine);
        EXPECT_FALSE(panel->turnLine);
        EXPECT_EQ(panel->targetPathObject, nullptr);
        // The mode falls back to U-turn for the next turn, and the panel stays visible because
        // steering is still active.
        EXPECT_FALSE(panel->turnDirectionForward);
        EXPECT_TRUE(panel->panelObject->IsVisible());
    }
}

// A lane change onto a near line ends less than one turning radius ahead of where it starts: driven
// along its path, it still hands over to the target line.
TEST_F(AutoTurnPanelTest, LaneChangeOntoANearLineHandsOver) {
    // With a radius of 7.69 m the end lies about 5.0, 6.3 and 7.5 m ahead for the first three
    // spacings and 8.6 and 11.1 m for the others, so both sides of the radius are covered.
    for (const float spacing : {0.3f, 0.6f, 1.0f, 1.5f, 3.0f}) {
        SetImplement(spacing, 0.0f);
        manager->SelectReferenceLine("north");
        Place(0.0f, 50.0f);
        Settle();
        ASSERT_EQ(steering->SteeringStart(nullptr), SteeringState::active) << spacing;
        Frame();
        Keys("TR");
        ASSERT_EQ(panel->parallelOrder, 1) << spacing;
        Preview();
        ASSERT_TRUE(panel->IsTurnReady()) << spacing;
        const auto turn = panel->turnLine;
        const auto target = panel->targetLine;
        panel->OnAcceptClick();
        Frame();
        ASSERT_EQ(panel->turnPhase, TurnPhase::ongoing) << spacing;
        // The front axle along the turn path, one point in four, heading along it.
        for (std::size_t i = 4; i < turn->size() && panel->turnPhase == TurnPhase::ongoing; i += 4) {
            // The heading comes from the point four places back, which is why the loop starts at
            // 4. East goes first into atan2, to give an angle clockwise from north.
            const Vector3 a = (*turn)[i - 4], b = (*turn)[i];
            PlaceFront(b.x, b.z, std::atan2(b.x - a.x, b.z - a.z) * engine::Mathf::Rad2Deg);
        }
        EXPECT_EQ(steering->GetFollowedPath(), target) << "spacing " << spacing;
        EXPECT_EQ(steering->GetSteeringState(), SteeringState::active);
        Frame();
        EXPECT_EQ(panel->turnPhase, TurnPhase::none) << spacing;
        EXPECT_FALSE(panel->targetLine) << spacing;
    }
}

// Disengaging in the middle of a turn has to clear the phase, both lines and both drawn objects
// within a frame, or the next engagement would start with an old turn.
TEST_F(AutoTurnPanelTest, PanelShowsOnlyWhileSteeringAndDisengagingAbandonsTheTurn) {
    EXPECT_TRUE(panel->panelObject->IsVisible());
    panel->OnRightClick();
    Preview();
    panel->OnAcceptClick();
    Frame();
    ASSERT_EQ(panel->turnPhase, TurnPhase::ongoing);
    steering->HandleButtonClick();  // the driver disengages
    Frame();
    EXPECT_FALSE(panel->panelObject->IsVisible());
    EXPECT_EQ(panel->turnPhase, TurnPhase::none);
    EXPECT_FALSE(panel->targetLine);
    EXPECT_FALSE(panel->turnLine);
    EXPECT_EQ(panel->targetPathObject, nullptr);
    EXPECT_EQ(panel->turnPathObject, nullptr);
    // Nothing is asked while steering is off.
    panel->OnRightClick();
    EXPECT_FALSE(panel->targetLine);
}

TEST_F(AutoTurnPanelTest, NewWidthRebuildsTheTargetAndDropsThePreview) {
    panel->OnRightClick();
    Preview();
    ASSERT_TRUE(panel->turnLine);
    SetImplement(4.0f, 0.0f);
    // The order stays 1 while the spacing grows from 3 to 4 m, so the target moves to x = 4. The
    // old path still ends at x = 3 and has to go at once.
    panel->RefreshGeometry();
    EXPECT_EQ(panel->parallelOrder, 1);
    EXPECT_NEAR(LineX(*panel->targetLine), 4.0f, 0.02f);
    EXPECT_FALSE(panel->turnLine);
    Preview();
    ASSERT_TRUE(panel->turnLine);
    EXPECT_NEAR(panel->turnLine->back().x, 4.0f, 0.02f);
}

TEST_F(AutoTurnPanelTest, ModeShowsOnTheButtons) {
    EXPECT_EQ(panel->leftButton->sprite(), "turn_left_back");
    // The sprites change in the click itself, with no frame in between.
    panel->OnToggleDirection();
    EXPECT_TRUE(panel->turnDirectionForward);
    EXPECT_EQ(panel->leftButton->sprite(), "turn_left_forward");
    EXPECT_EQ(panel->rightButton->sprite(), "turn_right_forward");
}

TEST_F(AutoTurnPanelTest, EveryCaptionIsInBothLanguages) {
    std::set<std::string> identifiers;
    // A std::function, because the lambda calls itself by name through the reference capture.
    std::function<void(const engine::Control&)> walk = [&](const engine::Control& control) {
        if (const auto* text = dynamic_cast<const engine::Text*>(&control); text && !text->langIdentifier().empty())
            identifiers.insert(text->langIdentifier());
        for (int i = 0; i < control.ChildCount(); ++i) walk(control.GetChild(i));
    };
    walk(*panel->panelObject);
    // The mode caption the panel switches to.
    identifiers.insert("auto_turn_mode_lane_change");
    // Keeps the test from passing on a walk that found hardly any captions.
    ASSERT_GE(identifiers.size(), 6u);
    for (const char* language : {"English", "pl-PL"}) {
        std::ifstream table(std::string(TARVISK_RESOURCE_DIR) + "/lang/tarvisk_" + language + ".txt");
        ASSERT_TRUE(table) << language;
        std::set<std::string> keys;
        // Only the part before the first equals sign is the key; lines without one are skipped.
        for (std::string line; std::getline(table, line);)
            if (const auto eq = line.find('='); eq != std::string::npos) keys.insert(line.substr(0, eq));
        for (const std::string& identifier : identifiers) EXPECT_TRUE(keys.count(identifier)) << language << ": " << identifier;
    }
}

}  // namespace
}  // namespace tarvisk::testing
