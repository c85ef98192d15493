#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/physics/FixedJoint.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Scene.h"

namespace tarvisk::engine {
namespace {

void ExpectNear(Vector3 a, Vector3 b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

float Heading(const Node& n) {
    Vector3 f = n.forward();
    return std::atan2(f.x, f.z) * Mathf::Rad2Deg;
}

struct Pose {
    Vector3 position;
    Quaternion rotation;
};

// A tractor's path: 20 m north, a right turn of radius 10 m onto east, then 40 m east; 0.1 m a step.
std::vector<Pose> TurnPath() {
    std::vector<Pose> path;
    for (int i = 1; i <= 200; ++i) path.push_back({{0, 0, i * 0.1f}, Quaternion::identity()});
    for (int d = 1; d <= 157; ++d) {
        float h = 90.0f * d / 157;
        float r = h * Mathf::Deg2Rad;
        path.push_back({{10 - 10 * std::cos(r), 0, 20 + 10 * std::sin(r)}, Quaternion::Euler(0, h, 0)});
    }
    for (int i = 1; i <= 400; ++i) path.push_back({{10 + i * 0.1f, 0, 30}, Quaternion::Euler(0, 90, 0)});
    return path;
}

class PhysicsJoint : public ::testing::Test {
protected:
    void SetUp() override {
        scene.SetPhysics(&world);
        tractorBody = &tractor.AddComponent<RigidBody>();
        tractorBody->isKinematic = true;
        world.Step(0.02f);  // a running world: the bodies' poses of the previous step are known
    }
    // Moves the tractor along the path, one physics step per pose, calling check after each step.
    void Drive(const std::vector<Pose>& path, const std::function<void(std::size_t)>& check) {
        for (std::size_t i = 0; i < path.size(); ++i) {
            tractor.SetPositionAndRotation(path[i].position, path[i].rotation);
            world.Step(0.02f);
            check(i);
        }
    }

    PhysicsWorld world{1};
    Scene scene;
    Node& tractor = scene.CreateNode("tractor");
    RigidBody* tractorBody = nullptr;
};

class PhysicsHingeTrailing : public PhysicsJoint, public ::testing::WithParamInterface<bool> {};

TEST_P(PhysicsHingeTrailing, TowedImplementTrailsItsHitchWithoutOvershoot) {
    // Either a scene node of its own or a child of the tractor: the hinge, not the hierarchy, places it.
    Node& implement = scene.CreateNode("implement", GetParam() ? &tractor : nullptr);
    implement.SetPosition({0, 0, -4});
    HingeJoint& hinge = implement.AddComponent<HingeJoint>();
    hinge.anchor = {0, 0, 3};
    hinge.connectedAnchor = {0, 0, -1};
    hinge.autoConfigureConnectedAnchor = false;
    hinge.breakForce = hinge.breakTorque = Mathf::MaxValue;
    hinge.enablePreprocessing = false;
    hinge.connectedBody = tractorBody;
    ASSERT_NE(hinge.body(), nullptr);
    EXPECT_EQ(hinge.body()->mass, 1.0f);

    std::vector<Pose> path = TurnPath();
    float previous = 0;
    Drive(path, [&](std::size_t i) {
        Vector3 hitch = tractor.TransformPoint(hinge.connectedAnchor);
        ASSERT_LT(Vector3::Distance(implement.TransformPoint(hinge.anchor), hitch), 1e-3f) << i;
        float h = Heading(implement);
        if (i < 200) {
            EXPECT_NEAR(h, 0, 1e-3f) << i;
        }
        EXPECT_LE(h, Heading(tractor) + 1e-3f) << i;  // lags the tractor, never swings past it
        if (i >= 357) {
            EXPECT_GE(h, previous - 1e-4f) << i;  // then closes in on the new line from one side
        }
        EXPECT_NEAR(implement.position().y, 0, 1e-4f);
        previous = h;
    });
    // 40 m after the turn: straight behind the hitch, pointing east.
    EXPECT_NEAR(Heading(implement), 90, 0.1f);
    ExpectNear(implement.position(), tractor.TransformPoint(hinge.connectedAnchor) - Vector3(3, 0, 0), 0.01f);
}

INSTANTIATE_TEST_SUITE_P(RootOrChild, PhysicsHingeTrailing, ::testing::Bool());

TEST_F(PhysicsJoint, WeightlessHingedBodyIsCarriedRigidlyAndKeepsAPoseItIsGiven) {
    Node& implement = scene.CreateNode("implement");
    implement.SetPositionAndRotation({0.5f, 0.2f, -4}, Quaternion::Euler(0, 5, 0));
    implement.AddComponent<RigidBody>().mass = 0;
    HingeJoint& hinge = implement.AddComponent<HingeJoint>();
    hinge.anchor = {0, 0, 3};
    hinge.connectedBody = tractorBody;

    std::vector<Pose> path = TurnPath();
    path.resize(300);  // into the turn
    auto relative = [&] {
        return Pose{tractor.InverseTransformPoint(implement.position()),
                    Quaternion::Inverse(tractor.rotation()) * implement.rotation()};
    };
    Pose start = relative();
    Drive(path, [&](std::size_t i) {
        Pose r = relative();
        ExpectNear(r.position, start.position);
        EXPECT_NEAR(Quaternion::Angle(r.rotation, start.rotation), 0, 0.01f) << i;
    });
    EXPECT_GT(Heading(tractor), 40.0f);

    // Straightened behind the tractor directly: that pose is the one carried from now on.
    implement.SetRotation(tractor.rotation());
    Pose straight = relative();
    std::vector<Pose> whole = TurnPath();
    std::vector<Pose> rest(whole.begin() + 300, whole.end());
    Drive(rest, [&](std::size_t) {
        Pose r = relative();
        ExpectNear(r.position, straight.position);
        EXPECT_NEAR(Quaternion::Angle(r.rotation, Quaternion::identity()), 0, 0.01f);
    });
}

TEST_F(PhysicsJoint, FixedJointKeepsThePoseItHadWhenConnected) {
    Node& front = scene.CreateNode("front");
    front.SetPositionAndRotation({1, 0.2f, 3}, Quaternion::Euler(0, -10, 0));
    FixedJoint& joint = front.AddComponent<FixedJoint>();
    joint.SetConnectedBody(tractorBody);  // connects now: the tractor's first move carries it along

    Node& back = scene.CreateNode("back");
    back.SetPosition({0, 0.2f, -2});
    FixedJoint& lazy = back.AddComponent<FixedJoint>();
    lazy.connectedBody = tractorBody;

    Vector3 frontLocal = tractor.InverseTransformPoint(front.position());
    Drive(TurnPath(), [&](std::size_t i) {
        ExpectNear(tractor.InverseTransformPoint(front.position()), frontLocal);
        EXPECT_NEAR(Heading(front), Mathf::DeltaAngle(0, Heading(tractor) - 10), 0.01f) << i;
    });
    // Connected at the first step, in the tractor's pose at the end of the step before.
    ExpectNear(tractor.InverseTransformPoint(back.position()), {0, 0.2f, -2});
}

TEST_F(PhysicsJoint, ChainsAreSolvedParentFirst) {
    Node& cart = scene.CreateNode("cart");
    cart.SetPosition({0, 0, -3});
    Node& trailer = scene.CreateNode("trailer");
    trailer.SetPosition({0, 0, -7});
    // The trailer's joint comes first in the world; it must still be solved after the cart's.
    HingeJoint& second = trailer.AddComponent<HingeJoint>();
    HingeJoint& first = cart.AddComponent<HingeJoint>();
    first.anchor = {0, 0, 2};
    first.connectedAnchor = {0, 0, -1};
    first.autoConfigureConnectedAnchor = false;
    first.connectedBody = tractorBody;
    second.anchor = {0, 0, 2.5f};
    second.connectedAnchor = {0, 0, -1.5f};
    second.autoConfigureConnectedAnchor = false;
    second.connectedBody = first.body();

    Drive(TurnPath(), [&](std::size_t i) {
        ASSERT_LT(Vector3::Distance(cart.TransformPoint(first.anchor), tractor.TransformPoint(first.connectedAnchor)), 1e-3f) << i;
        ASSERT_LT(Vector3::Distance(trailer.TransformPoint(second.anchor), cart.TransformPoint(second.connectedAnchor)), 1e-3f) << i;
    });
    EXPECT_NEAR(Heading(trailer), 90, 0.5f);
}

TEST_F(PhysicsJoint, ConnectedAnchorIsTakenFromThePoseAtConnection) {
    Node& implement = scene.CreateNode("implement");
    implement.SetPosition({0, 0.2f, -4});
    HingeJoint& hinge = implement.AddComponent<HingeJoint>();
    hinge.anchor = {0, 0, 3};
    hinge.connectedAnchor = {0, 0, -1};  // replaced: the implement keeps its 0.2 m above the tractor
    hinge.connectedBody = tractorBody;
    Drive(TurnPath(), [&](std::size_t) { EXPECT_NEAR(implement.position().y, 0.2f, 1e-4f); });
    ExpectNear(hinge.connectedAnchor, {0, 0.2f, -1});
}

TEST_F(PhysicsJoint, KinematicOrDisconnectedBodiesStayWhereTheyAre) {
    Node& implement = scene.CreateNode("implement");
    implement.SetPosition({0, 0, -4});
    HingeJoint& hinge = implement.AddComponent<HingeJoint>();
    hinge.anchor = {0, 0, 3};
    hinge.connectedAnchor = {0, 0, -1};
    hinge.autoConfigureConnectedAnchor = false;
    hinge.connectedBody = tractorBody;
    hinge.body()->isKinematic = true;
    tractor.SetPosition({0, 0, 5});
    world.Step(0.02f);
    ExpectNear(implement.position(), {0, 0, -4});

    hinge.body()->isKinematic = false;
    world.Step(0.02f);
    ExpectNear(implement.position(), {0, 0, 1});

    // The connected body goes: the joint lets go.
    Vector3 at = implement.position();
    tractor.DestroyImmediate();
    EXPECT_EQ(hinge.connectedBody, nullptr);
    world.Step(0.02f);
    ExpectNear(implement.position(), at);
}

}  // namespace
}  // namespace tarvisk::engine
