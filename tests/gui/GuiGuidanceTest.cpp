// The guidance on screen: a line typed in the line panel, the steering engaged on it from the main
// bar, and the headland-turn panel that comes with it.
#include "GuiFixture.h"

#include "steering/Steering.h"
#include "steering/SteeringState.h"
#include "turns/panels/AutoTurnPanel.h"

namespace tarvisk::frontend {
namespace {

TEST_F(GuiFlow, SteeringEngagedOnATypedLineShowsTheTurnPanel) {
    WorkScreen* work = OpenNewWork();
    ASSERT_NE(work, nullptr);
    ASSERT_NE(work->GetAutoTurnPanel(), nullptr);
    PathManager& lines = *work->GetPathManager();

    // A line from coordinates through the vehicle and 111 m north of it, followed at once.
    TypeLineNorthOfTheVehicle(work);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(lines.GetCurrentRefLineName(), "ref_line_#1");

    // Follow on the followed line stops following, and stays stopped; pressed again it follows again.
    const QString follow = QStringLiteral("Canvas/RefLinePanel/TabA/LineButtons/FollowButton");
    ASSERT_TRUE(WaitFor([&] { return Item(follow) != nullptr && app->Bridge().interactable(follow); }));
    Tap(follow);
    ASSERT_TRUE(WaitFor([&] { return !lines.GetCurrentRefLineName().has_value(); })) << "still followed";
    QTest::qWait(500);
    EXPECT_FALSE(lines.GetCurrentRefLineName().has_value()) << "following came back by itself";
    ASSERT_TRUE(WaitFor([&] { return app->Bridge().interactable(follow); })) << "the row is no longer selected";
    Tap(follow);
    ASSERT_TRUE(WaitFor([&] { return lines.GetCurrentRefLineName() == "ref_line_#1"; }));
    ASSERT_TRUE(WaitFor([&] { return lines.GetClosestPath() != nullptr; })) << "no followed line";
    Tap("Canvas/RefLinePanel/CloseButton");
    ASSERT_TRUE(WaitFor([&] { return Item("Canvas/RefLinePanel") == nullptr; }));

    // The steering button engages on the followed line once the motor is there; the turn panel shows.
    Steering& steering = *work->GetSteering();
    ASSERT_TRUE(WaitFor([&] { return steering.GetSteeringState() != SteeringState::disconnected; })) << "no motor";
    Tap("Canvas/MainBar/SteeringButton");
    ASSERT_TRUE(WaitFor([&] { return steering.GetSteeringState() == SteeringState::active; }))
        << "state " << static_cast<int>(steering.GetSteeringState());
    EXPECT_EQ(steering.GetFollowedPath(), lines.GetClosestPath());
    ASSERT_TRUE(WaitFor([&] { return Item("Canvas/AutoTurnPanel") != nullptr; })) << "no turn panel";
    ASSERT_TRUE(WaitFor([&] { return Item("Canvas/AutoTurnPanel/RightButton") != nullptr; }));
    Shot("turn-panel");
    ExpectAllControlsBound("MainScene, turn panel shown");

    // The steering button disengages; the turn panel goes with it.
    Tap("Canvas/MainBar/SteeringButton");
    ASSERT_TRUE(WaitFor([&] { return steering.GetSteeringState() != SteeringState::active; }));
    EXPECT_TRUE(WaitFor([&] { return Item("Canvas/AutoTurnPanel") == nullptr; })) << "the turn panel stays";

    Tap("quitButton");
    Tap("Canvas/QuitWorkModal/AcceptButton");
    ASSERT_TRUE(OnScreen("EntryScene"));
}

}  // namespace
}  // namespace tarvisk::frontend
