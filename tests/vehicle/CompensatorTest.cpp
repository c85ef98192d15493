#include <gtest/gtest.h>

#include <vector>

#include "coverage/Actuator.h"
#include "engine/Engine.h"
#include "engine/io/DataDirectory.h"
#include "engine/log/Log.h"
#include "engine/scene/Node.h"
#include "engine/time/ManualClock.h"
#include "settings/Settings.h"
#include "vehicle/Compensator.h"
#include "vehicle/Vehicle.h"

namespace tarvisk {
namespace {

using engine::Vector3;

class CompensatorTest : public ::testing::Test {
protected:
    engine::ManualClock clock;
    engine::Engine engine{clock, 1};
    Settings settings{engine::DataDirectory("/nonexistent/tarvisk-compensator-test")};
    Vehicle* vehicle = nullptr;
    Actuator* actuator = nullptr;

    void SetUp() override {
        engine.RunFrame();
        vehicle = Vehicle::Create(engine.scene().root(), settings);
        actuator = Actuator::Create(engine.scene().root(), *vehicle, settings, nullptr);
        ASSERT_NE(actuator, nullptr);
    }
};

TEST_F(CompensatorTest, HeadingIsNinetyMinusYawAndHeightGoesToTheImplement) {
    struct Case {
        Vector3 pos;  // east, north, height
        Vector3 rot;  // roll, pitch, yaw
        float heading;
    };
    const Case cases[] = {
        {{10, 20, 3}, {1, 2, 30}, 60},
        {{-4, 8, 0.5f}, {-7, 9, 90}, 0},
        {{0, 0, 0}, {0, 0, 0}, 90},
        {{1, 1, 1}, {5, 5, -90}, 180},
        {{2, 2, -1}, {0, 0, 135}, -45},
    };
    Compensator compensator(vehicle, actuator);
    for (const Case& c : cases) {
        compensator.SetAntennaRealPos(c.pos, c.rot, 0.1f);
        const Vehicle::RealPose pose = vehicle->GetRealPose();
        EXPECT_FLOAT_EQ(pose.heading, c.heading);
        EXPECT_EQ(pose.position.x, c.pos.x);
        EXPECT_EQ(pose.position.y, c.pos.z);
        EXPECT_EQ(pose.position.z, c.pos.y);
        EXPECT_EQ(actuator->currHeight.load(), c.pos.z);
        EXPECT_EQ(actuator->GetRealPosition().z, c.pos.z);
    }
}

TEST_F(CompensatorTest, AheadDistanceIsTheFiveSampleMeanOfTheLag) {
    Compensator compensator(vehicle, actuator);
    const std::vector<float> lags{1, 2, 3, 4, 5, 6};
    const std::vector<float> ahead{1, 1.5f, 2, 2.5f, 3, 4};
    for (std::size_t i = 0; i < lags.size(); ++i) {
        compensator.SetDistanceLag(lags[i]);
        EXPECT_FLOAT_EQ(actuator->aheadDistance.load(), ahead[i]) << i;
    }
}

TEST_F(CompensatorTest, WorksWithoutVehicleOrImplement) {
    Compensator compensator(nullptr, nullptr);
    compensator.SetAntennaRealPos({1, 2, 3}, {0, 0, 10}, 0.1f);
    compensator.SetDistanceLag(2);
    Compensator onlyVehicle(vehicle, nullptr);
    onlyVehicle.SetAntennaRealPos({1, 2, 3}, {0, 0, 10}, 0.1f);
    EXPECT_FLOAT_EQ(vehicle->GetRealHeading(), 80);
}

}  // namespace
}  // namespace tarvisk
