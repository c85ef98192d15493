#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>

#include "engine/Engine.h"
#include "engine/io/DataDirectory.h"
#include "engine/log/Log.h"
#include "engine/log/LogCapture.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Node.h"
#include "engine/time/ManualClock.h"
#include "settings/Settings.h"
#include "settings/WorkConfiguration.h"
#include "support/FrameLoopDriver.h"
#include "vehicle/Vehicle.h"
#include "vehicle/VehicleModel.h"

namespace tarvisk {
namespace {

using engine::LogLevel;
using engine::Vector3;
using testing::FrameLoopDriver;

constexpr double kFrame = 0.02;  // one physics step per frame

void ExpectNear(Vector3 actual, Vector3 expected, float tolerance, const std::string& what = {}) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

class VehicleTest : public ::testing::Test {
protected:
    engine::ManualClock clock;
    engine::Engine engine{clock, 1};
    WorkConfiguration config;
    Vehicle* vehicle = nullptr;
    bool consoleWasEnabled = true;

    void SetUp() override {
        consoleWasEnabled = engine::Log::IsConsoleEnabled();
        engine::Log::SetConsoleEnabled(false);
        engine.RunFrame();
    }
    void TearDown() override { engine::Log::SetConsoleEnabled(consoleWasEnabled); }

    Vehicle& Make(std::int32_t type = 0, float wheelBase = 2.5f, std::int32_t view = 0) {
        config.vehicleType = type;
        config.wheelBase = wheelBase;
        engine::Node& node = engine.scene().CreateNode("Vehicle");
        vehicle = &node.AddComponent<Vehicle>(config, view);
        return *vehicle;
    }
    void Steps(int count) { FrameLoopDriver::RunFrames(engine.loop(), clock, count, kFrame); }
    Vector3 ModelPosition() const { return vehicle->node().position(); }
    // Stream order: east, north, height.
    void Sample(Vector3 p, float heading, float dt) { vehicle->SetRealPositionAndHeading(p, heading, dt); }
    // Puts the model at (east, north) with a jump and lets it settle there.
    void PlaceAt(float east, float north, float heading = 0.0f) {
        Sample({east, north, 0}, heading, 0.0f);
        Steps(1);
    }
};

TEST_F(VehicleTest, TellsAJumpFromAMovement) {
    struct Case {
        const char* name;
        Vector3 offset;  // stream order
        float dt;
        bool teleport;
        Vector3 velocity;  // world axes, when no jump
    };
    const Case cases[] = {
        {"no time passed", {1, 0, 0}, 0.0f, true, {}},
        {"below the time epsilon", {0.001f, 0, 0}, 0.00005f, true, {}},
        {"15 m in 0.1 s", {15, 0, 0}, 0.1f, true, {}},
        {"5 m east in 0.1 s", {5, 0, 0}, 0.1f, false, {50, 0, 0}},
        {"5 m north in 0.1 s", {0, 5, 0}, 0.1f, false, {0, 0, 50}},
        {"9.9 m up in 0.1 s", {0, 0, 9.9f}, 0.1f, false, {0, 99, 0}},
        {"standing", {0, 0, 0}, 0.1f, false, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        Make();
        const Vector3 start{100, 200, 0};
        Sample(start, 0, 0.1f);  // a jump from the origin: no velocity sample
        ASSERT_TRUE(vehicle->isTeleportation()) << c.name;
        Sample(start + c.offset, 30, c.dt);
        EXPECT_EQ(vehicle->isTeleportation(), c.teleport) << c.name;
        ExpectNear(vehicle->GetVelocity(), c.teleport ? Vector3::zero() : c.velocity, 1e-2f, c.name);
        const Vehicle::RealPose pose = vehicle->GetRealPose();
        ExpectNear(pose.position, {start.x + c.offset.x, c.offset.z, start.y + c.offset.y}, 1e-4f, c.name);
        EXPECT_EQ(pose.heading, 30.0f) << c.name;
        vehicle->node().DestroyImmediate();
    }
}

TEST_F(VehicleTest, FirstSampleJumpsWhenFartherThanHundredTimesItsTime) {
    struct Case {
        Vector3 position;  // stream order
        float dt;
        bool teleport;
    };
    const Case cases[] = {
        {{5, 0, 0}, 0.1f, false},  {{0, 9, 0}, 0.1f, false},  {{50, 0, 0}, 0.1f, true},
        {{0, 0, 11}, 0.1f, true},  {{0, 0, 9}, 0.1f, false},  {{80, 60, 0}, 1.0f, false},
        {{80, 60, 1}, 1.0f, true}, {{0, 0, 0}, 0.0f, true},
    };
    for (const Case& c : cases) {
        Make();
        Sample(c.position, 0, c.dt);
        EXPECT_EQ(vehicle->isTeleportation(), c.teleport)
            << c.position.x << " " << c.position.y << " " << c.position.z << " in " << c.dt;
        vehicle->node().DestroyImmediate();
    }
}

TEST_F(VehicleTest, JumpPutsTheModelAtTheTargetOnTheNextStep) {
    Make();
    Sample({30, 40, 1.5f}, 90, 0.0f);
    EXPECT_TRUE(vehicle->isTeleportation());
    EXPECT_EQ(vehicle->GetMovementQueueSize(), 1u);
    ExpectNear(ModelPosition(), Vector3::zero(), 0);
    Steps(1);
    ExpectNear(ModelPosition(), {30, Vehicle::modelY, 40}, 1e-5f);
    EXPECT_NEAR(vehicle->GetRotation().y, 90.0f, 1e-3f);
    EXPECT_EQ(vehicle->GetMovementQueueSize(), 0u);
    EXPECT_EQ(vehicle->GetDistanceTraveled(), 0.0f);
    EXPECT_EQ(vehicle->GetModelJumpCount(), 1u);
    // The model pose follows the jump, so the axles are at the new place.
    ExpectNear(vehicle->GetModelPivotPointPosition(), {30, Vehicle::modelY, 40}, 1e-5f);
    ExpectNear(vehicle->GetFrontAxlePosition(), {32.5f, Vehicle::modelY, 40}, 1e-4f);
}

TEST_F(VehicleTest, ModelGlidesToTheTargetAndCountsTheDistance) {
    Make();
    PlaceAt(0, 0);
    Sample({0, 1, 0}, 0, 0.1f);
    ASSERT_FALSE(vehicle->isTeleportation());
    Steps(1);
    const float firstZ = ModelPosition().z;
    EXPECT_GT(firstZ, 0.0f);
    EXPECT_LT(firstZ, 1.0f);
    Steps(10);
    EXPECT_EQ(vehicle->GetMovementQueueSize(), 0u);
    const Vector3 end = ModelPosition();
    EXPECT_GT(end.z, 0.5f);
    EXPECT_LE(end.z, 1.0f + 1e-4f);
    EXPECT_NEAR(vehicle->GetDistanceTraveled(), end.z, 1e-4f);
    ExpectNear(vehicle->GetModelPivotPointPosition(), end, 1e-6f);
    EXPECT_NE(vehicle->vehicleModel->tyresData.front().angle, 0.0f);

    vehicle->InitDistanceTraveled(12.5f);
    EXPECT_EQ(vehicle->GetDistanceTraveled(), 12.5f);
}

TEST_F(VehicleTest, MoreThanThreeTargetsAreCutToTheOldest) {
    Make();
    PlaceAt(0, 0);
    engine::LogCapture log;
    for (int i = 1; i <= 5; ++i) Sample({0, static_cast<float>(i), 0}, 0, 0.1f);
    EXPECT_EQ(vehicle->GetMovementQueueSize(), 5u);
    Steps(1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "Queue size: 5, queue is cleared."), 1u);
    EXPECT_EQ(vehicle->GetMovementQueueSize(), 1u);
    Steps(10);
    EXPECT_EQ(vehicle->GetMovementQueueSize(), 0u);
    // Only the oldest target (1 m north) was approached.
    EXPECT_GT(ModelPosition().z, 0.5f);
    EXPECT_LE(ModelPosition().z, 1.0f + 1e-4f);
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST_F(VehicleTest, TargetCloserThanOneCentimetreIsDropped) {
    Make();
    PlaceAt(10, 10);
    const Vector3 before = ModelPosition();
    Sample({10.005f, 10, 0}, 0, 0.1f);
    ASSERT_FALSE(vehicle->isTeleportation());
    Steps(1);
    EXPECT_EQ(vehicle->GetMovementQueueSize(), 0u);
    EXPECT_TRUE(ModelPosition().ExactlyEquals(before));
    EXPECT_EQ(vehicle->GetDistanceTraveled(), 0.0f);
}

TEST_F(VehicleTest, VelocityIsTheMeanOfTheLastTwoSeconds) {
    Make();
    EXPECT_TRUE(vehicle->GetVelocity().ExactlyEquals(Vector3::zero()));
    Sample({0, 0, 0}, 0, 0.1f);
    Sample({1, 0, 0}, 0, 0.1f);  // 10 m/s east
    Sample({1, 2, 0}, 0, 0.1f);  // 20 m/s north
    ExpectNear(vehicle->GetVelocity(), {10.0f / 3, 0, 20.0f / 3}, 1e-3f);
    Steps(90);  // 1.8 s
    ExpectNear(vehicle->GetVelocity(), {10.0f / 3, 0, 20.0f / 3}, 1e-3f);
    Steps(15);  // 2.1 s: every sample is older than 2 s
    EXPECT_TRUE(vehicle->GetVelocity().ExactlyEquals(Vector3::zero()));
}

TEST_F(VehicleTest, AxlesFollowTheVehicleKind) {
    struct Case {
        const char* name;
        std::int32_t type;
        float wheelBase;
        float heading;
        Vector3 front;  // offsets from the pivot, world axes
        Vector3 back;
        bool none;      // unknown kind: both at the origin
    };
    const Case cases[] = {
        {"tractor heading 90", 0, 2.5f, 90, {2.5f, 0, 0}, {0, 0, 0}, false},
        {"tractor heading 0", 0, 2.5f, 0, {0, 0, 2.5f}, {0, 0, 0}, false},
        {"tractor heading 180", 0, 3.0f, 180, {0, 0, -3.0f}, {0, 0, 0}, false},
        {"harvester heading 0", 1, 3.0f, 0, {0, 0, 0}, {0, 0, -3.0f}, false},
        {"harvester heading 270", 1, 2.0f, 270, {0, 0, 0}, {2.0f, 0, 0}, false},
        {"unknown kind", 4, 2.5f, 90, {}, {}, true},
    };
    for (const Case& c : cases) {
        engine::LogCapture log;
        Make(c.type, c.wheelBase);
        const Vector3 pivot{12, 1.5f, -7};  // world axes
        PlaceAt(pivot.x, pivot.z, c.heading);
        vehicle->SetRealPositionAndHeading({pivot.x, pivot.z, pivot.y}, c.heading, 0.0f);
        const Vector3 model{pivot.x, Vehicle::modelY, pivot.z};
        ExpectNear(vehicle->GetRealPivotPointPosition(), pivot, 1e-5f, c.name);
        ExpectNear(vehicle->GetRealFrontAxlePosition(), c.none ? Vector3::zero() : pivot + c.front, 1e-4f, c.name);
        ExpectNear(vehicle->GetRealBackAxlePosition(), c.none ? Vector3::zero() : pivot + c.back, 1e-4f, c.name);
        ExpectNear(vehicle->GetFrontAxlePosition(), c.none ? Vector3::zero() : model + c.front, 1e-4f, c.name);
        ExpectNear(vehicle->GetBackAxlePosition(), c.none ? Vector3::zero() : model + c.back, 1e-4f, c.name);
        ExpectNear(vehicle->GetRealRotation() * Vector3::forward(),
                   {std::sin(c.heading * engine::Mathf::Deg2Rad), 0, std::cos(c.heading * engine::Mathf::Deg2Rad)},
                   1e-5f, c.name);
        vehicle->node().DestroyImmediate();
    }
}

TEST_F(VehicleTest, ModelComesFromTheTemplateOfTheVehicleKind) {
    struct Case {
        std::int32_t type;
        std::int32_t view;
        const char* model;  // null: none
        Vector3 scale;
    };
    const Case cases[] = {
        {0, 0, Vehicle::tractorTemplate, {1, 1, 1}},
        {1, 0, Vehicle::harvesterTemplate, {1, 1, 1}},
        {0, 1, Vehicle::tractorTemplate, {1, Vehicle::model2DHeight, 1}},
        {1, 1, Vehicle::harvesterTemplate, {1, Vehicle::model2DHeight, 1}},
        {2, 0, nullptr, {}},
        {-1, 1, nullptr, {}},
    };
    for (const Case& c : cases) {
        engine::LogCapture log;
        Make(c.type, 2.5f, c.view);
        if (c.model) {
            engine::Node* model = vehicle->node().Find(c.model);
            ASSERT_NE(model, nullptr) << c.model;
            ExpectNear(model->localScale(), c.scale, 0, c.model);
            ASSERT_NE(vehicle->vehicleModel, nullptr);
            EXPECT_EQ(vehicle->vehicleModel->tyresData.size(), 4u);
            EXPECT_TRUE(log.Lines().empty());
        } else {
            EXPECT_EQ(vehicle->vehicleModel, nullptr);
            EXPECT_EQ(vehicle->node().childCount(), 0);
            EXPECT_EQ(log.Lines(), (std::vector<engine::LogLine>{
                                       {LogLevel::Error, "Unknown vehicle type value: " + std::to_string(c.type)},
                                       {LogLevel::Error, "Vehicle model object did not instantiated"}}));
            // A vehicle without a model still moves.
            PlaceAt(5, 5);
            ExpectNear(ModelPosition(), {5, Vehicle::modelY, 5}, 1e-5f);
        }
        EXPECT_TRUE(vehicle->GetRigidBody().isKinematic);
        vehicle->node().DestroyImmediate();
    }
}

TEST_F(VehicleTest, CreateMakesNoVehicleInArchiveMode) {
    Settings settings(engine::DataDirectory("/nonexistent/tarvisk-vehicle-test"));
    settings.WorkConfiguration()->vehicleType = 1;
    settings.WorkConfiguration()->wheelBase = 3.25f;
    settings.SetVehicleView(1);
    Vehicle* made = Vehicle::Create(engine.scene().root(), settings);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->vehicleType, 1);
    EXPECT_EQ(made->wheelBase, 3.25f);
    EXPECT_EQ(made->vehicleView, 1);
    EXPECT_EQ(made->node().parent(), &engine.scene().root());

    settings.SetArchiveMode(true);
    const int before = engine.scene().root().childCount();
    EXPECT_EQ(Vehicle::Create(engine.scene().root(), settings), nullptr);
    EXPECT_EQ(engine.scene().root().childCount(), before);
}

// The worker thread writes samples while the main loop steps and reads: every pose read belongs to one
// sample (the heading is a function of the position written with it).
TEST_F(VehicleTest, RealPoseIsReadAsOneSample) {
    Make();
    constexpr int kSamples = 4000;
    std::atomic<bool> done{false};
    std::thread worker([this, &done] {
        for (int i = 1; i <= kSamples; ++i) {
            const float x = static_cast<float>(i % 500);
            vehicle->SetRealPositionAndHeading({x, 2 * x, 0}, x * 0.5f, 0.1f);
        }
        done = true;
    });
    int reads = 0;
    bool consistent = true;
    while (!done || reads < 200) {
        Steps(1);
        const Vehicle::RealPose pose = vehicle->GetRealPose();
        consistent = consistent && pose.heading == pose.position.x * 0.5f && pose.position.z == 2 * pose.position.x;
        vehicle->GetVelocity();
        ++reads;
    }
    worker.join();
    EXPECT_TRUE(consistent);
    Steps(1);
    EXPECT_LE(vehicle->GetMovementQueueSize(), 1u);
}

}  // namespace
}  // namespace tarvisk
