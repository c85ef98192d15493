#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Primitives.h"
#include "engine/time/ManualClock.h"
#include "support/FrameLoopDriver.h"

namespace tarvisk::engine {
namespace {

using testing::FrameLoopDriver;

// Drives its body north at 5 m/s in the physics step, as the vehicle does with its queued targets.
class Driver : public Behaviour {
public:
    void FixedUpdate() override {
        auto* body = node().GetComponent<RigidBody>();
        body->MovePosition(body->position() + Vector3(0, 0, 5) * node().scene().engine()->time().deltaTime);
        ++steps;
    }
    int steps = 0;
};

class Recorder : public Behaviour {
public:
    explicit Recorder(std::vector<std::string>& log) : log_(log) {}
    void Update() override {
        Input& in = node().scene().engine()->input();
        if (in.GetKeyDown(KeyCode::F1)) log_.push_back("F1 down");
    }
    void LateUpdate() override { log_.push_back("late"); }
    void OnDestroy() override { log_.push_back("destroyed"); }

private:
    std::vector<std::string>& log_;
};

TEST(EngineFrame, PhysicsStepsMoveBodiesAndSolveJointsAfterFixedUpdate) {
    ManualClock clock;
    Engine engine(clock, 1);
    Scene& scene = engine.scene();
    Node& tractor = scene.CreateNode("tractor");
    auto& tractorBody = tractor.AddComponent<RigidBody>();
    tractorBody.isKinematic = true;
    auto& driver = tractor.AddComponent<Driver>();

    Node& implement = scene.CreateNode("implement");
    implement.SetPosition({0, 0, -4});
    implement.AddComponent<RigidBody>();
    auto& hinge = implement.AddComponent<HingeJoint>();
    hinge.autoConfigureConnectedAnchor = false;
    hinge.anchor = {0, 0, 2};
    hinge.connectedAnchor = {0, 0, -2};
    hinge.SetConnectedBody(&tractorBody);

    FrameLoopDriver::RunFor(engine.loop(), clock, 1.0, 1.0 / 60);
    EXPECT_EQ(driver.steps, 50);
    EXPECT_NEAR(tractor.position().z, 5.0f, 1e-3f);
    // The towed body's anchor stays on the hitch 2 m behind the tractor.
    EXPECT_NEAR(implement.TransformPoint(hinge.anchor).z, tractor.position().z - 2.0f, 1e-3f);
    EXPECT_NEAR(implement.position().x, 0.0f, 1e-4f);
}

TEST(EngineFrame, InputIsLatchedAtTheFrameStartAndDestroyedNodesGoAtItsEnd) {
    ManualClock clock;
    Engine engine(clock, 1);
    std::vector<std::string> log;
    Node& n = engine.scene().CreateNode("n");
    n.AddComponent<Recorder>(log);
    engine.input().KeyDown(KeyCode::F1);
    engine.RunFrame();
    EXPECT_EQ(log, (std::vector<std::string>{"F1 down", "late"}));

    engine.timers().Schedule(&n, 0.5, [&] { n.Destroy(); });
    FrameLoopDriver::RunFor(engine.loop(), clock, 0.6, 0.1);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "destroyed");
    // The frame in which the timer fired still ran its LateUpdate before the node went.
    EXPECT_EQ(log[log.size() - 2], "late");
    EXPECT_EQ(engine.scene().root().childCount(), 0);
}

TEST(EngineFrame, CollidersMadeInTheEngineSceneAreCast) {
    ManualClock clock;
    Engine engine(clock, 1);
    Node& ground = engine.scene().CreateNode("ground");
    ground.SetTag("FieldBoundary");
    ground.AddComponent<MeshCollider>(Primitives::Quad(10));
    RaycastHit hit;
    ASSERT_TRUE(engine.physics().Raycast(Ray({1, 10, 1}, Vector3::down()), hit));
    EXPECT_EQ(hit.collider->tag(), "FieldBoundary");
    EXPECT_NEAR(hit.distance, 10.0f, 1e-5f);
}

}  // namespace
}  // namespace tarvisk::engine
