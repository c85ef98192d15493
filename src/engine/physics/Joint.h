#pragma once

#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/scene/Component.h"

namespace tarvisk::engine {

class PhysicsWorld;
class RigidBody;

// Couples the body on the joint's node to a connected body. Joints are solved kinematically by the
// physics step: no forces, the body is put where the joint says. Anchors and the axis are in the
// body's frame, connectedAnchor in the connected body's frame.
class Joint : public Component {
public:
    // Null: the joint holds nothing and the body stays where it is.
    RigidBody* connectedBody = nullptr;
    Vector3 anchor;
    Vector3 axis{0, 1, 0};
    Vector3 connectedAnchor;
    // Set: at connection, connectedAnchor is recomputed so that both anchors coincide in the pose the
    // bodies have then (a value assigned before is replaced). Clear it to give connectedAnchor yourself.
    bool autoConfigureConnectedAnchor = true;
    // Kept with the configuration: a kinematic joint carries no force and never breaks.
    float breakForce = Mathf::Infinity;
    float breakTorque = Mathf::Infinity;
    bool enablePreprocessing = true;

    ~Joint() override;
    // Adds a RigidBody to the node when it has none, and registers with the scene's physics world.
    void Awake() override;
    void OnDestroy() override;

    // Connects at once, in the poses the bodies have now. Assigning connectedBody instead connects at
    // the next physics step, taking the connected body's pose at the end of the step before (bodies
    // move in the steps: the FixedUpdate that runs first does not count) or, before any step, its
    // pose then.
    void SetConnectedBody(RigidBody* body);
    // The body on this joint's node.
    RigidBody* body() const;

protected:
    struct Pose {
        Vector3 position;
        Quaternion rotation;
    };
    static Pose Compose(const Pose& parent, const Pose& relative);
    static Pose Relative(const Pose& parent, const Pose& child);

    virtual void OnConnected(const Pose& connected, const Pose& body) {}
    // The body's new world pose, given the connected body's pose at the end of the previous step and
    // now (already solved this step), and the body's pose before the connected body moved.
    virtual Pose Solve(const Pose& connectedBefore, const Pose& connected, const Pose& bodyBefore) = 0;

private:
    friend class PhysicsWorld;
    void Connect(const Pose& bodyPose);
    void Step();

    PhysicsWorld* world_ = nullptr;
    RigidBody* connectedAt_ = nullptr;
    Pose connectedBefore_;
};

}  // namespace tarvisk::engine
