/*
 * Checks that steering runs on the line the guidance follows and stops as soon as that line is no
 * longer valid. The two are tied in both directions: the controller asks the manager for the
 * closest path through a callback, and the manager holds the controller so that it can stop it.
 * Wheel commands end in a motor that only counts them. Each test begins settled on a followed
 * line, since engaging needs one.
 */
#include "PathManagerFixture.h"

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "steering/IWheelMotor.h"
#include "steering/Steering.h"

namespace tarvisk::testing {
namespace {

using engine::Vector3;

class SilentMotor final : public IWheelMotor {
public:
    void SendWheelAngle(float, std::int32_t) override { ++angles; }
    void SendWheelMotorStatus(std::uint32_t) override {}
    std::atomic<int> angles{0};
};

// The steering controller wired to the guidance lines as the work screen wires them.
class PathManagerSteeringTest : public PathManagerFixture {
protected:
    void SetUp() override {
        // The base set-up comes first: it creates the WorkScreen node, the vehicle and the manager
        // used below.
        PathManagerFixture::SetUp();
        steering = &eng.scene().CreateNode("Steering", eng.scene().Find("WorkScreen")).AddComponent<Steering>();
        steering->backend = &motor;
        steering->vehicle = vehicle;
        steering->settings = &settings;
        steering->closestPathSource = [this] { return manager->GetClosestPath(); };
        manager->steering = steering;
        steering->SetHardwareAvailable(true);
        Frame();
        SelectNorthLine();
        Place(2.6f, 50.0f);
        Settle();
        ASSERT_TRUE(manager->GetClosestPath());
    }

    SilentMotor motor;
    Steering* steering = nullptr;
};

TEST_F(PathManagerSteeringTest, EngagingFollowsTheFollowedLine) {
    ASSERT_EQ(steering->SteeringStart(nullptr), SteeringState::active);
    EXPECT_EQ(steering->GetFollowedPath(), manager->GetClosestPath());
    EXPECT_EQ(manager->GetClosestPathOrder(), 1);
    steering->Steer();
    // Exactly one also shows that the frames run during set-up, before engaging, sent no angle.
    EXPECT_EQ(motor.angles.load(), 1);
}

TEST_F(PathManagerSteeringTest, EveryChangeOfLineOrShiftStopsSteering) {
    const std::vector<Vector3> other{{50, 0, 0}, {50, 0, 100}};
    ASSERT_EQ(manager->CreateReferenceLine(other, "other"), PathManager::LineError::none);
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const std::vector<Change> changes{
        {"selecting the same line", [&] { manager->SelectReferenceLine("north"); }},
        {"selecting another line", [&] { manager->SelectReferenceLine("other"); }},
        {"selecting none", [&] { manager->SelectReferenceLine(std::nullopt); }},
        {"centring", [&] { manager->TriggerRefLineOffset(); }},
        {"clearing the centring", [&] { manager->ClearRefLineOffset(); }},
        {"a line of points for coverage following",
         [&] { manager->SetReferenceLine(manager->GetReferenceLine("other")); }},
    };
    // Each round selects north again and settles, because the change before it has left no
    // followed line and the steering inactive.
    for (const Change& change : changes) {
        manager->SelectReferenceLine("north");
        Place(2.6f, 50.0f);
        Settle();
        ASSERT_EQ(steering->SteeringStart(nullptr), SteeringState::active) << change.what;
        change.apply();
        // No frame runs after the change, so both the stop and the loss of the followed line must
        // happen inside the call itself.
        EXPECT_EQ(steering->GetSteeringState(), SteeringState::inactive) << change.what;
        EXPECT_FALSE(manager->GetClosestPath()) << change.what;
    }
}

TEST_F(PathManagerSteeringTest, RemovingTheFollowedLineStopsSteering) {
    ASSERT_EQ(steering->SteeringStart(nullptr), SteeringState::active);
    manager->RemoveRefLine("north");
    EXPECT_EQ(steering->GetSteeringState(), SteeringState::inactive);
    EXPECT_FALSE(manager->GetCurrentRefLine());
}

}  // namespace
}  // namespace tarvisk::testing
