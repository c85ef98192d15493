#pragma once

#include "engine/math/Quaternion.h"
#include "engine/scene/Component.h"

namespace tarvisk::engine {

class PhysicsWorld;

// A body the joint solver moves. There is no dynamics: no forces, velocities or gravity; a joint on
// the body's node places it relative to its connected body each physics step. A kinematic body is
// moved by its owner only: joints on its node are not solved.
class RigidBody : public Component {
public:
    float mass = 1.0f;
    bool isKinematic = false;
    bool useGravity = true;  // kept with the configuration; the solver applies no gravity

    void Awake() override;
    void OnDestroy() override;
    ~RigidBody() override;

    // The node's world pose.
    Vector3 position() const;
    Quaternion rotation() const;
    void MovePosition(Vector3 p);
    void MoveRotation(Quaternion q);

    PhysicsWorld* world() const { return world_; }

private:
    friend class Joint;
    friend class PhysicsWorld;
    void RecordStepPose();

    PhysicsWorld* world_ = nullptr;
    // The pose at the end of the latest physics step, once there was one.
    bool hasStepPose_ = false;
    Vector3 stepPosition_;
    Quaternion stepRotation_;
};

}  // namespace tarvisk::engine
