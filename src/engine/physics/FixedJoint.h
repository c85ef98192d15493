#pragma once

#include "engine/physics/Joint.h"

namespace tarvisk::engine {

// Keeps the body at the pose relative to its connected body that it had when the joint connected.
class FixedJoint : public Joint {
protected:
    void OnConnected(const Pose& connected, const Pose& body) override;
    Pose Solve(const Pose& connectedBefore, const Pose& connected, const Pose& bodyBefore) override;

private:
    Pose relative_;
};

}  // namespace tarvisk::engine
