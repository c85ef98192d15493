#include "engine/physics/FixedJoint.h"

namespace tarvisk::engine {

void FixedJoint::OnConnected(const Pose& connected, const Pose& body) { relative_ = Relative(connected, body); }

Joint::Pose FixedJoint::Solve(const Pose&, const Pose& connected, const Pose&) { return Compose(connected, relative_); }

}  // namespace tarvisk::engine
