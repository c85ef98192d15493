#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "coverage/Actuator.h"
#include "coverage/CurtainObject.h"
#include "coverage/SectionObject.h"
#include "engine/Engine.h"
#include "engine/io/DataDirectory.h"
#include "engine/log/Log.h"
#include "engine/math/Mathf.h"
#include "engine/physics/FixedJoint.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Node.h"
#include "engine/time/ManualClock.h"
#include "settings/Settings.h"
#include "settings/WorkConfiguration.h"
#include "support/FrameLoopDriver.h"
#include "vehicle/Vehicle.h"

namespace tarvisk {
namespace {

using engine::Mathf;
using engine::Quaternion;
using engine::Vector3;
using testing::FrameLoopDriver;

void ExpectNear(Vector3 actual, Vector3 expected, float tolerance, const std::string& what = {}) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

class ActuatorCouplingTest : public ::testing::Test {
protected:
    engine::ManualClock clock;
    engine::Engine engine{clock, 1};
    Settings settings{engine::DataDirectory("/nonexistent/tarvisk-coupling-test")};
    Vehicle* vehicle = nullptr;
    Actuator* actuator = nullptr;
    bool consoleWasEnabled = true;

    void SetUp() override {
        consoleWasEnabled = engine::Log::IsConsoleEnabled();
        engine::Log::SetConsoleEnabled(false);
        engine.RunFrame();
    }
    void TearDown() override { engine::Log::SetConsoleEnabled(consoleWasEnabled); }

    WorkConfiguration& Config() { return *settings.WorkConfiguration(); }
    Actuator& Make(std::int32_t actuatorType, std::int32_t vehicleType = 0) {
        Config().actuatorType = actuatorType;
        Config().vehicleType = vehicleType;
        vehicle = Vehicle::Create(engine.scene().root(), settings);
        actuator = Actuator::Create(engine.scene().root(), *vehicle, settings, nullptr);
        return *actuator;
    }
    void Frames(int count) { FrameLoopDriver::RunFrames(engine.loop(), clock, count, 0.02); }
    void RunFor(double seconds) { FrameLoopDriver::RunFor(engine.loop(), clock, seconds, 0.02); }
    // Stream order: east, north; the vehicle's samples come every 0.1 s.
    void Sample(float east, float north, float heading, float dt = 0.1f) {
        vehicle->SetRealPositionAndHeading({east, north, 0}, heading, dt);
    }
    void Jump(float east, float north, float heading) {
        Sample(east, north, heading, 0.0f);
        Frames(1);
    }
    void Clean() {
        actuator->node().DestroyImmediate();
        vehicle->node().DestroyImmediate();
    }
    Vector3 InVehicleFrame(Vector3 local) const {
        return vehicle->node().position() + vehicle->node().rotation() * local;
    }
    float HeadingOf(const engine::Node& n) const { return n.eulerAngles().y; }
};

TEST_F(ActuatorCouplingTest, PlacesAndCouplesByType) {
    struct Case {
        const char* name;
        std::int32_t actuatorType, vehicleType;
        float z;  // forward, in the vehicle's frame
        bool hinge, drawbar;
    };
    const Case cases[] = {
        {"noJoint", 0, 0, -1.8f, false, false},
        {"singleJoint", 1, 0, -2.8f, true, true},
        {"frontAnchorned on a tractor", 2, 0, 2.5f + 1.8f, false, false},
        {"frontAnchorned on a harvester", 2, 1, 1.8f, false, false},
        {"noJoint on a harvester", 0, 1, -1.8f, false, false},
    };
    for (const Case& c : cases) {
        Make(c.actuatorType, c.vehicleType);
        ExpectNear(actuator->node().position(), {0, Actuator::localYPos, c.z}, 1e-5f, c.name);
        EXPECT_EQ(actuator->node().GetComponent<engine::HingeJoint>() != nullptr, c.hinge) << c.name;
        EXPECT_EQ(actuator->node().GetComponent<engine::FixedJoint>() != nullptr, !c.hinge) << c.name;
        ASSERT_NE(actuator->joint, nullptr);
        EXPECT_EQ(actuator->joint->connectedBody, &vehicle->GetRigidBody()) << c.name;
        ASSERT_NE(actuator->shaftObj, nullptr);
        EXPECT_EQ(actuator->shaftObj->activeSelf(), c.drawbar) << c.name;
        if (c.hinge) {
            const auto& hinge = *actuator->node().GetComponent<engine::HingeJoint>();
            EXPECT_FALSE(hinge.autoConfigureConnectedAnchor);
            ExpectNear(hinge.anchor, {0, 0, 1.8f}, 0, c.name);
            ExpectNear(hinge.connectedAnchor, {0, Actuator::localYPos, -1.0f}, 0, c.name);
            ExpectNear(hinge.axis, {0, 1, 0}, 0, c.name);
            EXPECT_EQ(hinge.breakForce, std::numeric_limits<float>::max());
            EXPECT_EQ(hinge.breakTorque, std::numeric_limits<float>::max());
            EXPECT_FALSE(hinge.enablePreprocessing);
            EXPECT_EQ(actuator->rigidBody->mass, 0.0f);
            ExpectNear(actuator->shaftObj->localScale(), {0.2f, 0.9f, 0.2f}, 1e-6f, c.name);
            ExpectNear(actuator->shaftObj->localPosition(), {0, 0, 0.9f}, 1e-6f, c.name);
        }
        Clean();
    }
}

TEST_F(ActuatorCouplingTest, UnknownTypeLeavesTheImplementUnplaced) {
    Make(7);
    EXPECT_EQ(actuator->joint, nullptr);
    ExpectNear(actuator->node().position(), Vector3::zero(), 0);
    EXPECT_EQ(actuator->sectionObjList.size(), 8u);
    Jump(10, 10, 45);
    ExpectNear(actuator->node().position(), Vector3::zero(), 0);
}

TEST_F(ActuatorCouplingTest, RigidCouplingsKeepTheirPlaceOnTheVehicle) {
    struct Case {
        std::int32_t actuatorType;
        float z;
    };
    const Case cases[] = {{0, -1.8f}, {2, 4.3f}};
    for (const Case& c : cases) {
        Make(c.actuatorType);
        Jump(10, 20, 90);
        ExpectNear(actuator->node().position(), {10 + c.z, Vehicle::modelY + Actuator::localYPos, 20}, 1e-4f);
        EXPECT_NEAR(HeadingOf(actuator->node()), 90.0f, 1e-3f);
        // The left edge lies 3 m to the vehicle's left: north when heading east.
        ExpectNear(actuator->GetActuatorLeftEdge(), {10 + c.z, 0.05f, 23}, 1e-4f);
        ExpectNear(actuator->GetActuatorRightEdge(), {10 + c.z, 0.05f, 17}, 1e-4f);
        ExpectNear(actuator->GetModelPosition(), {10 + c.z, 0.05f, 20}, 1e-4f);
        actuator->SetRealHeight(101.5f);
        ExpectNear(actuator->GetRealPosition(), {10 + c.z, 20, 101.5f}, 1e-4f);
        EXPECT_NEAR(actuator->GetModelRotation().y, 90.0f, 1e-3f);
        for (int i = 1; i <= 5; ++i) Sample(10 + i * 0.5f, 20 + i * 0.5f, 90 - 9.0f * i);
        RunFor(1.0);
        EXPECT_NEAR(Mathf::DeltaAngle(HeadingOf(actuator->node()), HeadingOf(vehicle->node())), 0, 1e-3f);
        ExpectNear(actuator->node().position(), InVehicleFrame({0, Actuator::localYPos, c.z}), 1e-3f);
        Clean();
    }
}

TEST_F(ActuatorCouplingTest, TowedImplementIsStraightenedAfterAJumpAndRegainsItsMass) {
    Make(1);
    const Vector3 placement{0, Actuator::localYPos, -2.8f};
    // At start the implement is weightless: straightened on the first step, its mass back 0.1 s later.
    Frames(1);
    EXPECT_EQ(actuator->rigidBody->mass, 0.0f);
    RunFor(0.12);
    EXPECT_EQ(actuator->rigidBody->mass, 1.0f);

    // Driving sideways swings the trailing implement off the vehicle's axis.
    for (int i = 1; i <= 3; ++i) {
        Sample(0.4f * i, 0, 0);
        RunFor(0.1);
    }
    const float swung = Mathf::DeltaAngle(HeadingOf(vehicle->node()), HeadingOf(actuator->node()));
    EXPECT_GT(std::fabs(swung), 5.0f);

    // The jump: weightless at once, carried along as it was.
    Sample(200, 300, 90, 0.0f);
    Frames(1);
    EXPECT_EQ(actuator->rigidBody->mass, 0.0f);
    Frames(2);
    EXPECT_NEAR(Mathf::DeltaAngle(HeadingOf(vehicle->node()), HeadingOf(actuator->node())), swung, 0.5f);

    // Normal motion again: straight behind the vehicle, with the drawbar on the hitch.
    Sample(200.5f, 300, 90);
    Frames(1);
    EXPECT_EQ(actuator->rigidBody->mass, 0.0f);
    EXPECT_NEAR(Mathf::DeltaAngle(HeadingOf(actuator->node()), HeadingOf(vehicle->node())), 0, 1e-3f);
    ExpectNear(actuator->node().position(), InVehicleFrame(placement), 1e-3f);
    const auto& hinge = *actuator->node().GetComponent<engine::HingeJoint>();
    ExpectNear(actuator->node().TransformPoint(hinge.anchor), vehicle->node().TransformPoint(hinge.connectedAnchor),
               1e-3f);
    RunFor(0.06);
    EXPECT_EQ(actuator->rigidBody->mass, 0.0f);
    RunFor(0.06);
    EXPECT_EQ(actuator->rigidBody->mass, 1.0f);

    // Weighted again, it trails its hitch at its own height.
    Sample(201, 300.3f, 90);
    RunFor(0.2);
    ExpectNear(actuator->node().TransformPoint(hinge.anchor), vehicle->node().TransformPoint(hinge.connectedAnchor),
               1e-3f);
    EXPECT_NEAR(actuator->node().position().y, Vehicle::modelY + Actuator::localYPos, 1e-4f);
}

TEST_F(ActuatorCouplingTest, JumpsKeepTheTowedImplementWeightlessUntilTheyEnd) {
    Make(1);
    RunFor(0.2);
    ASSERT_EQ(actuator->rigidBody->mass, 1.0f);
    // A run of jumps longer than the mass delay.
    for (int i = 0; i < 4; ++i) {
        Sample(100.0f * i, 0, 0, 0.0f);
        RunFor(0.1);
        EXPECT_EQ(actuator->rigidBody->mass, 0.0f) << i;
    }
    Sample(300.2f, 0, 0);
    RunFor(0.08);
    EXPECT_EQ(actuator->rigidBody->mass, 0.0f);
    RunFor(0.04);
    EXPECT_EQ(actuator->rigidBody->mass, 1.0f);
}

TEST_F(ActuatorCouplingTest, DirectionOfTravelNeedsATenthOfAMetre) {
    struct Leg {
        float north;
        float direction;
    };
    const Leg legs[] = {
        {-0.05f, 0},  // less than 0.1 m: not yet known
        {-0.3f, -1},  // reversing
        {-0.3f, -1},  // standing keeps it
        {0.5f, 1},    // forward
        {0.5f, 1},
        {0.45f, 1},   // a few centimetres back do not count
    };
    Make(0);
    actuator->SetAheadDistance(2);
    Jump(0, 0, 0);
    Frames(2);
    EXPECT_EQ(actuator->movementDir, 0.0f);
    for (const Leg& leg : legs) {
        Sample(0, leg.north, 0);
        RunFor(0.3);
        EXPECT_EQ(actuator->movementDir, leg.direction) << leg.north;
        for (const SectionObject* s : actuator->sectionObjList) {
            EXPECT_EQ(s->movementDir, leg.direction);
            EXPECT_FLOAT_EQ(s->aheadDistance.load(), 2 + SectionObject::AheadDistanceOffset);
        }
        EXPECT_FLOAT_EQ(actuator->curtain->node().localPosition().z, leg.direction * 2);
    }
}

TEST_F(ActuatorCouplingTest, AJumpIsNoTravel) {
    struct Case {
        float east, north, heading;
    };
    const Case cases[] = {{0, 100, 0}, {0, -100, 0}, {300, 50, 90}, {-40, -40, 200}};
    for (const Case& c : cases) {
        for (std::int32_t type : {0, 1, 2}) {
            Make(type);
            Jump(c.east, c.north, c.heading);
            Frames(3);
            Sample(c.east, c.north, c.heading);  // standing there
            RunFor(0.5);
            EXPECT_EQ(actuator->movementDir, 0.0f) << c.east << " " << c.north << " type " << type;
            Clean();
        }
    }
}

TEST_F(ActuatorCouplingTest, ImplementOutlivingItsVehicleStandsStill) {
    for (std::int32_t type : {0, 1, 2}) {
        Make(type);
        Jump(5, 5, 30);
        const Vector3 at = actuator->node().position();
        vehicle->node().DestroyImmediate();
        Frames(10);
        EXPECT_TRUE(actuator->node().position() == at) << type;
        EXPECT_EQ(actuator->joint->connectedBody, nullptr) << type;
        actuator->node().DestroyImmediate();
    }
}

}  // namespace
}  // namespace tarvisk
