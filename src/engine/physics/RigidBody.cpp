#include "engine/physics/RigidBody.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace tarvisk::engine {

void RigidBody::Awake() {
    world_ = node().scene().physics();
    if (world_) world_->AddBody(*this);
}

void RigidBody::OnDestroy() {
    if (world_) world_->RemoveBody(*this);
    world_ = nullptr;
}

RigidBody::~RigidBody() {
    if (world_) world_->RemoveBody(*this);
}

Vector3 RigidBody::position() const { return node().position(); }

Quaternion RigidBody::rotation() const { return node().rotation(); }

void RigidBody::MovePosition(Vector3 p) { node().SetPosition(p); }

void RigidBody::MoveRotation(Quaternion q) { node().SetRotation(q); }

void RigidBody::RecordStepPose() {
    stepPosition_ = node().position();
    stepRotation_ = node().rotation();
    hasStepPose_ = true;
}

}  // namespace tarvisk::engine
