#include "SteeringFixture.h"

#include "guidance/Utils.h"

#include <cmath>
#include <random>
#include <vector>

namespace tarvisk {
namespace {

using testing::SteeringFixture;

class SteeringSteer : public SteeringFixture, public ::testing::WithParamInterface<std::int32_t> {};

// Steer works from the vehicle's real pose of the sample and passes over the far parts of a long
// path: its angle and look-ahead point are, to the bit, those of the pursuit over the whole path from
// the vehicle's own axle positions.
TEST_P(SteeringSteer, MatchesThePursuitFromTheVehiclesPose) {
    vehicle->vehicleType = GetParam();
    settings.SetSteerAheadFactor(6);
    Frame();
    steering->SetHardwareAvailable(true);

    std::mt19937 random(GetParam() + 11);
    std::uniform_real_distribution<float> turn(-0.2f, 0.2f);
    std::uniform_real_distribution<float> aside(-15.0f, 15.0f);
    for (int round = 0; round < 20; ++round) {
        // A wandering recorded line of 3000 points half a metre apart.
        std::vector<Vector3> points{{0, 0, 0}};
        float direction = 0.0f;
        for (int i = 1; i < 3000; ++i) {
            direction += turn(random);
            points.push_back(points.back() + Vector3{0.5f * std::sin(direction), 0, 0.5f * std::cos(direction)});
        }
        const Steering::Path path = Snapshot(points);
        ASSERT_EQ(steering->SteeringStart(path), SteeringState::active);

        for (int sample = 0; sample < 10; ++sample) {
            const Vector3 near = points[static_cast<std::size_t>(random() % points.size())];
            Place(near.x + aside(random), near.z + aside(random), static_cast<float>(random() % 360));
            motor.Clear();
            steering->Steer();
            ASSERT_EQ(motor.AngleCount(), 1u);

            const Steering::Pose pose{vehicle->GetRealPivotPointPosition(), vehicle->GetRealFrontAxlePosition(),
                                      vehicle->GetRealBackAxlePosition(), vehicle->GetRealHeading()};
            const Steering::PursuitResult expected = Steering::PurePursuit(*path, pose, 6);
            ASSERT_EQ(motor.Angles()[0].angle, expected.angle) << "round " << round << " sample " << sample;
            ASSERT_TRUE(steering->GetAheadPointPosition().ExactlyEquals(expected.aheadPoint));
            EXPECT_EQ(steering->GetLastSteerAngle(), expected.angle);
        }
    }
}

// Tractor (back axle pivot), harvester (front axle pivot), and a type the vehicle does not know, whose
// axles it places at the origin.
INSTANTIATE_TEST_SUITE_P(Steering, SteeringSteer, ::testing::Values(0, 1, 7));

using SteeringSteerTest = SteeringFixture;

TEST_F(SteeringSteerTest, SendsTheAggressivenessWithEveryAngle) {
    settings.SetSteerAggressivenessFactor(4);
    Frame();
    Engage();
    Place(0.0f, 0.0f, 0.0f);
    steering->Steer();
    ASSERT_EQ(motor.AngleCount(), 1u);
    EXPECT_EQ(motor.Angles()[0].aggressiveness, 4);
    EXPECT_NEAR(motor.Angles()[0].angle, 0.0f, 1e-5f);
    EXPECT_EQ(steering->GetLastSteerAngle(), motor.Angles()[0].angle);
}

TEST_F(SteeringSteerTest, WithoutAVehicleNothingIsSent) {
    Frame();
    Engage();
    steering->vehicle = nullptr;
    steering->Steer();
    EXPECT_EQ(motor.AngleCount(), 0u);
}

}  // namespace
}  // namespace tarvisk

namespace tarvisk {
namespace {

using PlayTest = testing::SteeringFixture;

// With the motor's play allowed for, each angle sent carries the play in the direction the wheels
// must move from where the earlier angles left them; a change of path while engaged keeps that, and
// engaging again starts from straight wheels.
TEST_F(PlayTest, AnglesSentCarryThePlayTowardsTheDemand) {
    steering->motorPlay = 0.2f;
    Frame();
    Engage();
    Place(1.0f, 0.0f, 0.0f);  // right of the line: steer left
    steering->Steer();
    const float left = steering->GetLastPursuitAngle();
    ASSERT_GT(left, 0.5f);
    EXPECT_FLOAT_EQ(motor.Angles().back().angle, left + 0.2f);
    EXPECT_EQ(steering->GetLastSteerAngle(), motor.Angles().back().angle);

    Place(0.0f, 1.0f, 0.0f);  // on the line: the wheels come back to the right
    steering->Steer();
    EXPECT_NEAR(steering->GetLastPursuitAngle(), 0.0f, 1e-4f);
    EXPECT_NEAR(motor.Angles().back().angle, -0.2f, 1e-4f);

    ASSERT_EQ(steering->SteeringStart(NorthLine()), SteeringState::active);  // a new path, still engaged
    steering->Steer();
    EXPECT_NEAR(motor.Angles().back().angle, -0.2f, 1e-4f);

    Place(2.0f, 2.0f, 0.0f);  // further right: the wheels further left
    steering->Steer();
    ASSERT_GT(steering->GetLastPursuitAngle(), left);

    steering->SteeringStop();
    Engage();
    Place(1.0f, 0.0f, 0.0f);  // less left than the wheels were left, but they count as straight again
    steering->Steer();
    EXPECT_FLOAT_EQ(steering->GetLastPursuitAngle(), left);
    EXPECT_FLOAT_EQ(motor.Angles().back().angle, left + 0.2f);
}

}  // namespace
}  // namespace tarvisk
