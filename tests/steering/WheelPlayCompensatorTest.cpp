#include <gtest/gtest.h>

#include "steering/WheelPlayCompensator.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tarvisk {
namespace {

// A motor with play, settled after each command: the wheels move only when the command lies more than
// the play away, and then stop the play short of it.
struct PlayMotor {
    float play = 0.2f;
    float wheels = 0.0f;
    void Command(float command) {
        const float error = command - wheels;
        if (std::fabs(error) > play) wheels = command - std::copysign(play, error);
    }
};

// Demands going up, down, reversing by less than the play, standing still and crossing zero: the
// wheels come to rest on every demand; without the compensator they stop up to a play short.
TEST(WheelPlayCompensator, WheelsComeToRestOnEveryDemand) {
    const std::vector<float> demands{0.0f, 0.05f, 0.3f, 1.0f, 1.0f, 0.95f, 0.9f, 0.92f, -0.1f,
                                     -0.15f, -0.05f, 2.5f, 2.49f, -3.0f, 0.0f, 0.01f, 0.0f};
    WheelPlayCompensator compensator(0.2f);
    PlayMotor compensated, plain;
    float worstPlain = 0.0f;
    for (const float demand : demands) {
        compensated.Command(compensator.Command(demand));
        plain.Command(demand);
        EXPECT_NEAR(compensated.wheels, demand, 1e-5f) << "demand " << demand;
        EXPECT_NEAR(compensator.EstimatedWheels(), compensated.wheels, 1e-5f) << "demand " << demand;
        worstPlain = std::max(worstPlain, std::fabs(plain.wheels - demand));
    }
    EXPECT_GT(worstPlain, 0.15f);  // what the play costs left alone
}

TEST(WheelPlayCompensator, CommandsStayWithinTheLimit) {
    WheelPlayCompensator compensator(0.2f, 20.0f);
    EXPECT_FLOAT_EQ(compensator.Command(19.9f), 20.0f);
    EXPECT_FLOAT_EQ(compensator.Command(25.0f), 20.0f);
    EXPECT_FLOAT_EQ(compensator.Command(-30.0f), -20.0f);
    EXPECT_LE(compensator.EstimatedWheels(), 20.0f);
}

TEST(WheelPlayCompensator, WithoutPlayTheDemandPassesThrough) {
    WheelPlayCompensator compensator(0.0f);
    for (const float demand : {0.0f, 0.1f, -0.05f, 7.5f, -19.0f}) EXPECT_EQ(compensator.Command(demand), demand);
    EXPECT_EQ(compensator.Command(21.0f), 20.0f);
}

// From a reset the wheels are taken to stand still where given: the first command holds them there
// when asked to, and pushes the whole play past the demand on either side.
TEST(WheelPlayCompensator, AfterAResetTheFirstCommandStartsFromTheGivenWheels) {
    WheelPlayCompensator compensator(0.2f);
    compensator.Command(5.0f);
    compensator.Reset();
    EXPECT_EQ(compensator.EstimatedWheels(), 0.0f);
    EXPECT_EQ(compensator.Command(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(compensator.Command(0.5f), 0.7f);
    compensator.Reset(1.0f);
    EXPECT_FLOAT_EQ(compensator.Command(0.5f), 0.3f);
}

}  // namespace
}  // namespace tarvisk
