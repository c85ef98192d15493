#include "engine/physics/Joint.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace tarvisk::engine {

Joint::~Joint() {
    if (world_) world_->RemoveJoint(*this);
}

void Joint::Awake() {
    if (!node().GetComponent<RigidBody>()) node().AddComponent<RigidBody>();
    world_ = node().scene().physics();
    if (world_) world_->AddJoint(*this);
}

void Joint::OnDestroy() {
    if (world_) world_->RemoveJoint(*this);
    world_ = nullptr;
}

RigidBody* Joint::body() const { return node().GetComponent<RigidBody>(); }

void Joint::SetConnectedBody(RigidBody* b) {
    connectedBody = b;
    connectedAt_ = nullptr;
    if (!b || b == body()) return;
    connectedAt_ = b;
    connectedBefore_ = {b->node().position(), b->node().rotation()};
    Connect({node().position(), node().rotation()});
}

Joint::Pose Joint::Compose(const Pose& parent, const Pose& relative) {
    return {parent.position + parent.rotation * relative.position, (parent.rotation * relative.rotation).normalized()};
}

Joint::Pose Joint::Relative(const Pose& parent, const Pose& child) {
    Quaternion inv = Quaternion::Inverse(parent.rotation);
    return {inv * (child.position - parent.position), (inv * child.rotation).normalized()};
}

void Joint::Connect(const Pose& bodyPose) {
    if (autoConfigureConnectedAnchor) {
        Vector3 world = bodyPose.position + bodyPose.rotation * Vector3::Scale(node().lossyScale(), anchor);
        Vector3 local = Quaternion::Inverse(connectedBefore_.rotation) * (world - connectedBefore_.position);
        Vector3 s = connectedBody->node().lossyScale();
        connectedAnchor = {s.x != 0 ? local.x / s.x : 0, s.y != 0 ? local.y / s.y : 0, s.z != 0 ? local.z / s.z : 0};
    }
    OnConnected(connectedBefore_, bodyPose);
}

void Joint::Step() {
    RigidBody* own = body();
    if (!connectedBody || !own || connectedBody == own || own->isKinematic || !isActiveAndEnabled()) {
        connectedAt_ = nullptr;
        return;
    }
    Node& bodyNode = node();
    Node& other = connectedBody->node();
    bool connecting = connectedAt_ != connectedBody;
    if (connecting) {
        connectedAt_ = connectedBody;
        connectedBefore_ = connectedBody->hasStepPose_ ? Pose{connectedBody->stepPosition_, connectedBody->stepRotation_}
                                                       : Pose{other.position(), other.rotation()};
    }
    Pose connected{other.position(), other.rotation()};
    Pose before{bodyNode.position(), bodyNode.rotation()};
    // A body under its connected body in the hierarchy was dragged along already: undo that.
    if (bodyNode.IsChildOf(other)) before = Compose(connectedBefore_, Relative(connected, before));
    if (connecting) Connect(before);
    Pose next = Solve(connectedBefore_, connected, before);
    bodyNode.SetPositionAndRotation(next.position, next.rotation);
    connectedBefore_ = connected;
}

}  // namespace tarvisk::engine
