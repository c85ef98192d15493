#include "SteeringFixture.h"

#include "engine/log/LogCapture.h"
#include "engine/scene/MeshRenderer.h"
#include "guidance/Utils.h"

#include <atomic>
#include <string>
#include <thread>

namespace tarvisk {
namespace {

using engine::LogCapture;
using engine::LogLevel;
using testing::SteeringFixture;

const char* Name(SteeringState s) {
    switch (s) {
    case SteeringState::disconnected: return "disconnected";
    case SteeringState::blocked: return "blocked";
    case SteeringState::inactive: return "inactive";
    case SteeringState::active: return "active";
    }
    return "?";
}

enum class Event {
    MotorConnected,
    MotorGone,
    MotorBlock,
    MotorStatusWithoutBlock,
    ClickWithLine,
    ClickWithoutLine,
    StartWithPath,
    StartWithoutPath,
    Stop,
};

const char* Name(Event e) {
    switch (e) {
    case Event::MotorConnected: return "MotorConnected";
    case Event::MotorGone: return "MotorGone";
    case Event::MotorBlock: return "MotorBlock";
    case Event::MotorStatusWithoutBlock: return "MotorStatusWithoutBlock";
    case Event::ClickWithLine: return "ClickWithLine";
    case Event::ClickWithoutLine: return "ClickWithoutLine";
    case Event::StartWithPath: return "StartWithPath";
    case Event::StartWithoutPath: return "StartWithoutPath";
    case Event::Stop: return "Stop";
    }
    return "?";
}

struct Transition {
    SteeringState from;
    Event event;
    SteeringState to;
};
void PrintTo(const Transition& t, std::ostream* out) { *out << Name(t.from) << " + " << Name(t.event) << " -> " << Name(t.to); }

using S = SteeringState;
using E = Event;

// Every state against every event.
const Transition transitions[] = {
    {S::disconnected, E::MotorConnected, S::blocked},  {S::blocked, E::MotorConnected, S::blocked},
    {S::inactive, E::MotorConnected, S::blocked},      {S::active, E::MotorConnected, S::blocked},

    {S::disconnected, E::MotorGone, S::disconnected},  {S::blocked, E::MotorGone, S::disconnected},
    {S::inactive, E::MotorGone, S::disconnected},      {S::active, E::MotorGone, S::disconnected},

    {S::disconnected, E::MotorBlock, S::blocked},      {S::blocked, E::MotorBlock, S::blocked},
    {S::inactive, E::MotorBlock, S::blocked},          {S::active, E::MotorBlock, S::blocked},

    {S::disconnected, E::MotorStatusWithoutBlock, S::disconnected},
    {S::blocked, E::MotorStatusWithoutBlock, S::blocked},
    {S::inactive, E::MotorStatusWithoutBlock, S::inactive},
    {S::active, E::MotorStatusWithoutBlock, S::active},

    {S::disconnected, E::ClickWithLine, S::disconnected}, {S::blocked, E::ClickWithLine, S::active},
    {S::inactive, E::ClickWithLine, S::active},           {S::active, E::ClickWithLine, S::inactive},

    {S::disconnected, E::ClickWithoutLine, S::disconnected}, {S::blocked, E::ClickWithoutLine, S::inactive},
    {S::inactive, E::ClickWithoutLine, S::inactive},         {S::active, E::ClickWithoutLine, S::inactive},

    {S::disconnected, E::StartWithPath, S::disconnected}, {S::blocked, E::StartWithPath, S::active},
    {S::inactive, E::StartWithPath, S::active},           {S::active, E::StartWithPath, S::active},

    {S::disconnected, E::StartWithoutPath, S::disconnected}, {S::blocked, E::StartWithoutPath, S::inactive},
    {S::inactive, E::StartWithoutPath, S::inactive},         {S::active, E::StartWithoutPath, S::inactive},

    {S::disconnected, E::Stop, S::disconnected}, {S::blocked, E::Stop, S::blocked},
    {S::inactive, E::Stop, S::inactive},         {S::active, E::Stop, S::inactive},
};

class SteeringTransitions : public SteeringFixture, public ::testing::WithParamInterface<Transition> {
protected:
    void Reach(SteeringState state) {
        switch (state) {
        case S::disconnected: break;
        case S::blocked: steering->SetHardwareAvailable(true); break;
        case S::inactive:
            steering->SetHardwareAvailable(true);
            steering->SteeringStart(NorthLine());
            steering->SteeringStop();
            break;
        case S::active:
            steering->SetHardwareAvailable(true);
            steering->SteeringStart(NorthLine());
            break;
        }
        Frame();
        ASSERT_EQ(steering->GetSteeringState(), state);
    }

    SteeringState Apply(Event event) {
        switch (event) {
        case E::MotorConnected: steering->SetHardwareAvailable(true); break;
        case E::MotorGone: steering->SetHardwareAvailable(false); break;
        case E::MotorBlock: steering->HandleWheelMotorStatus(0b101u); break;
        case E::MotorStatusWithoutBlock: steering->HandleWheelMotorStatus(0b100u); break;
        case E::ClickWithLine:
            followedLine = NorthLine();
            steering->HandleButtonClick();
            break;
        case E::ClickWithoutLine: steering->HandleButtonClick(); break;
        case E::StartWithPath: return steering->SteeringStart(NorthLine());
        case E::StartWithoutPath: return steering->SteeringStart(nullptr);
        case E::Stop: steering->SteeringStop(); break;
        }
        return steering->GetSteeringState();
    }
};

TEST_P(SteeringTransitions, StateAndWhatIsSent) {
    const Transition& t = GetParam();
    Frame(); // start-up
    Reach(t.from);
    Place(1.0f, 0.0f, 0.0f);
    motor.Clear();

    EXPECT_EQ(Apply(t.event), t.to);
    EXPECT_EQ(steering->GetSteeringState(), t.to);

    // Only an engagement tells the motor its block is acknowledged.
    const bool engages = t.from != S::disconnected &&
                         (t.event == E::StartWithPath || t.event == E::StartWithoutPath ||
                          ((t.event == E::ClickWithLine || t.event == E::ClickWithoutLine) && t.from != S::active));
    EXPECT_EQ(motor.Statuses().size(), engages ? 1u : 0u);

    // Angles go out exactly while engaged.
    steering->Steer();
    EXPECT_EQ(motor.AngleCount(), t.to == S::active ? 1u : 0u);

    // The next frame leaves drawings exactly on an engaged controller, and the icon says so.
    Frame();
    EXPECT_EQ(steering->GetPathObject() != nullptr, t.to == S::active);
    EXPECT_EQ(steering->GetAheadPointMarker() != nullptr, t.to == S::active);
    const char* sprite = t.to == S::active ? "steer_on" : (t.to == S::disconnected ? "steer_disabled" : "steer_off");
    EXPECT_EQ(button->sprite(), sprite);
    EXPECT_EQ(button->IsInteractable(), t.to != S::disconnected);
}

INSTANTIATE_TEST_SUITE_P(Steering, SteeringTransitions, ::testing::ValuesIn(transitions), [](const auto& info) {
    return std::string(Name(info.param.from)) + "_" + Name(info.param.event);
});

using SteeringTest = SteeringFixture;

TEST_F(SteeringTest, StartsDisconnectedWithTheButtonDisabled) {
    Frame();
    EXPECT_EQ(steering->GetSteeringState(), SteeringState::disconnected);
    EXPECT_EQ(button->sprite(), "steer_disabled");
    EXPECT_FALSE(button->IsInteractable());
    EXPECT_FALSE(steering->IsLongPressEnabled());
    EXPECT_EQ(longPressCalls, std::vector<bool>{false});
    // A press on the disabled button reaches nothing.
    EXPECT_FALSE(button->Press());
    EXPECT_TRUE(motor.Statuses().empty());
}

TEST_F(SteeringTest, ButtonFollowsTheMotorAndEngages) {
    Frame();
    steering->SetHardwareAvailable(true);
    // The icon changes on the main loop, on the next frame.
    EXPECT_EQ(button->sprite(), "steer_disabled");
    Frame();
    EXPECT_EQ(button->sprite(), "steer_off");
    EXPECT_TRUE(button->IsInteractable());
    EXPECT_TRUE(steering->IsLongPressEnabled());

    followedLine = NorthLine();
    ASSERT_TRUE(button->Press());
    EXPECT_EQ(steering->GetSteeringState(), SteeringState::active);
    EXPECT_EQ(button->sprite(), "steer_on");
    EXPECT_EQ(steering->GetFollowedPath(), followedLine);

    ASSERT_TRUE(button->Press());
    EXPECT_EQ(steering->GetSteeringState(), SteeringState::inactive);
    EXPECT_EQ(button->sprite(), "steer_off");
    EXPECT_EQ(steering->GetFollowedPath(), nullptr);
    EXPECT_EQ(steering->GetPathObject(), nullptr);
}

// The driver engages without a selected line: nothing to follow, nothing drawn, nothing steered.
TEST_F(SteeringTest, EngagingWithoutAFollowedLineStaysInactive) {
    Frame();
    steering->SetHardwareAvailable(true);
    Frame();
    for (Steering::Path offered : {Steering::Path(), Snapshot({}), Snapshot({{0, 0, 5}})}) {
        followedLine = offered;
        steering->HandleButtonClick();
        EXPECT_EQ(steering->GetSteeringState(), SteeringState::inactive);
        EXPECT_EQ(steering->GetPathObject(), nullptr);
        EXPECT_EQ(steering->GetAheadPointMarker(), nullptr);
        steering->Steer();
        EXPECT_EQ(motor.AngleCount(), 0u);
    }
    // Each attempt still acknowledged the motor's state.
    EXPECT_EQ(motor.Statuses(), (std::vector<std::uint32_t>{0, 0, 0}));

    steering->closestPathSource = nullptr;
    EXPECT_EQ(steering->SteeringStart(nullptr), SteeringState::inactive);
}

TEST_F(SteeringTest, MotorBlockDisengagesAtOnceAndEngagingAcknowledgesIt) {
    Frame();
    Engage();
    Frame();
    Place(1.0f, 0.0f, 0.0f);
    steering->Steer();
    ASSERT_EQ(motor.AngleCount(), 1u);

    LogCapture log;
    steering->HandleWheelMotorStatus(0b1011u);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Motor has been blocked!"));
    EXPECT_EQ(steering->GetSteeringState(), SteeringState::blocked);
    EXPECT_EQ(steering->GetMotorStatus(), 0b1011u);

    // No further angle, at once; the drawings and the icon go on the next frame.
    steering->Steer();
    EXPECT_EQ(motor.AngleCount(), 1u);
    EXPECT_NE(steering->GetPathObject(), nullptr);
    EXPECT_EQ(button->sprite(), "steer_on");
    Frame();
    EXPECT_EQ(steering->GetPathObject(), nullptr);
    EXPECT_EQ(steering->GetAheadPointMarker(), nullptr);
    EXPECT_EQ(button->sprite(), "steer_off");

    // Engaging again clears the block bit, keeps the others, and reports the word back.
    followedLine = NorthLine();
    motor.Clear();
    ASSERT_TRUE(button->Press());
    EXPECT_EQ(steering->GetSteeringState(), SteeringState::active);
    EXPECT_EQ(motor.Statuses(), std::vector<std::uint32_t>{0b1010u});
    EXPECT_EQ(steering->GetMotorStatus(), 0b1010u);
    steering->Steer();
    EXPECT_EQ(motor.AngleCount(), 1u);
}

// The link to the backend drops while engaged: the motor counts as gone, and after the link and the
// motor are back no angle goes out before the driver engages again.
TEST_F(SteeringTest, LinkLossNeedsTheDriverToEngageAgain) {
    Frame();
    followedLine = NorthLine();
    steering->SetHardwareAvailable(true);
    Frame();
    ASSERT_TRUE(button->Press());
    Place(1.0f, 0.0f, 0.0f);
    steering->Steer();
    ASSERT_EQ(motor.AngleCount(), 1u);

    steering->SetHardwareAvailable(false); // the link is down
    steering->Steer();
    Frame();
    EXPECT_EQ(steering->GetSteeringState(), SteeringState::disconnected);
    EXPECT_EQ(button->sprite(), "steer_disabled");
    EXPECT_FALSE(button->IsInteractable());
    EXPECT_FALSE(steering->IsLongPressEnabled());
    EXPECT_EQ(steering->GetPathObject(), nullptr);
    // Neither the button, nor F1, nor a turn hand-over engages a motor that is not there.
    EXPECT_FALSE(button->Press());
    steering->HandleButtonClick();
    EXPECT_EQ(steering->SteeringStart(NorthLine()), SteeringState::disconnected);

    // Reconnected, the motor reports itself again: blocked, waiting for the driver.
    steering->SetHardwareAvailable(true);
    for (int i = 0; i < 5; ++i) {
        Place(1.0f, 0.1f * static_cast<float>(i + 1), 0.0f);
        steering->Steer();
    }
    EXPECT_EQ(motor.AngleCount(), 1u);
    Frame();
    EXPECT_EQ(steering->GetSteeringState(), SteeringState::blocked);
    EXPECT_EQ(button->sprite(), "steer_off");

    ASSERT_TRUE(button->Press());
    steering->Steer();
    EXPECT_EQ(motor.AngleCount(), 2u);
}

TEST_F(SteeringTest, DrawsItsOwnCopyOfTheFollowedPathAndTheLookaheadPoint) {
    Frame();
    steering->SetHardwareAvailable(true);
    std::vector<Vector3> points;
    for (int i = 0; i <= 20; ++i) points.push_back({0.0f, 0.0f, 10.0f * static_cast<float>(i)});
    const Steering::Path path = Snapshot(points);
    ASSERT_EQ(steering->SteeringStart(path), SteeringState::active);

    PathObject* line = steering->GetPathObject();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->node().parent(), &steering->node());
    EXPECT_EQ(line->sortingOrder, Utils::lineAutoSteerOrder);
    EXPECT_EQ(line->GetColor(), Utils::lineAutoSteerColor);
    // Finishing simplified the drawn list (all but its first point); the followed snapshot is untouched.
    EXPECT_EQ(line->GetPoints()->size(), 3u);
    EXPECT_EQ(steering->GetFollowedPath(), path);
    EXPECT_EQ(path->size(), 21u);

    engine::Node* marker = steering->GetAheadPointMarker();
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->parent(), &steering->node());
    EXPECT_EQ(marker->position(), Vector3::zero());
    const auto* renderer = marker->GetComponent<engine::MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->sharedMaterial()->color(), Steering::aheadPointColor);

    Place(1.0f, 20.0f, 0.0f);
    steering->Steer();
    Frame();
    EXPECT_EQ(marker->position(), steering->GetAheadPointPosition());
    // Factor 0: 2 m around the front axle, which is 1 m beside the path.
    EXPECT_NEAR(marker->position().z, 22.5f + std::sqrt(3.0f), 1e-3f);

    // A new path replaces the old drawings.
    ASSERT_EQ(steering->SteeringStart(NorthLine()), SteeringState::active);
    Frame();
    EXPECT_EQ(steering->node().childCount(), 2);
    EXPECT_EQ(steering->GetPathObject()->GetPoints()->size(), 2u);
}

// A worker call disengages, and the driver engages again before the next frame: the newer engagement
// keeps its drawings.
TEST_F(SteeringTest, EngagementAfterABlockInTheSameFrameKeepsItsDrawings) {
    Frame();
    Engage();
    Frame();
    steering->HandleWheelMotorStatus(1u);
    ASSERT_EQ(steering->SteeringStart(NorthLine()), SteeringState::active);
    Frame();
    EXPECT_EQ(steering->GetSteeringState(), SteeringState::active);
    EXPECT_NE(steering->GetPathObject(), nullptr);
    EXPECT_NE(steering->GetAheadPointMarker(), nullptr);
    EXPECT_EQ(button->sprite(), "steer_on");
}

// A turn hands over a path right after the motor arrived, before any frame showed the motor: the
// engaged controller's button still disengages it.
TEST_F(SteeringTest, EngagedBeforeTheMotorWasShownTheButtonStillDisengages) {
    Frame();
    ASSERT_FALSE(button->IsInteractable());
    steering->SetHardwareAvailable(true);
    ASSERT_EQ(steering->SteeringStart(NorthLine()), SteeringState::active);
    EXPECT_TRUE(button->IsInteractable());
    Frame();
    ASSERT_TRUE(button->Press());
    EXPECT_EQ(steering->GetSteeringState(), SteeringState::inactive);
}

TEST_F(SteeringTest, ArchiveModeHidesTheButtonAndDoesNothing) {
    settings.SetArchiveMode(true);
    Frame();
    EXPECT_FALSE(button->IsVisible());
    steering->SetHardwareAvailable(true);
    steering->HandleButtonClick();
    EXPECT_EQ(steering->SteeringStart(NorthLine()), SteeringState::disconnected);
    steering->Steer();
    Frame();
    EXPECT_EQ(steering->GetSteeringState(), SteeringState::disconnected);
    EXPECT_TRUE(motor.Statuses().empty());
    EXPECT_EQ(motor.AngleCount(), 0u);
    // The sliders are not connected either.
    aheadSlider->Slide(5.0f);
    EXPECT_EQ(steering->GetAheadDistanceFactor(), 0);
}

// The backend's worker thread steers while the main loop engages and the motor blocks: once a block
// has been handled, no angle follows it, whatever the interleaving.
TEST_F(SteeringTest, NoAngleFollowsAHandledBlock) {
    Frame();
    steering->SetHardwareAvailable(true);
    Place(1.0f, 0.0f, 0.0f);
    std::atomic<bool> stop{false};
    std::thread worker([&] {
        while (!stop.load()) steering->Steer();
    });
    for (int round = 0; round < 200; ++round) {
        steering->SteeringStart(NorthLine());
        Frame();
        steering->HandleWheelMotorStatus(1u);
        const std::size_t sent = motor.AngleCount();
        Frame();
        steering->SteeringStop();
        ASSERT_EQ(motor.AngleCount(), sent) << "round " << round;
    }
    stop = true;
    worker.join();
    for (const auto& a : motor.Angles()) EXPECT_LE(std::fabs(a.angle), Utils::maxSteerAngle);
}

}  // namespace
}  // namespace tarvisk
