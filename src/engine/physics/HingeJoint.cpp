#include "engine/physics/HingeJoint.h"

#include <cmath>

#include "engine/physics/RigidBody.h"
#include "engine/scene/Node.h"

namespace tarvisk::engine {

Joint::Pose HingeJoint::Solve(const Pose& connectedBefore, const Pose& connected, const Pose& bodyBefore) {
    if (body()->mass <= 0.0f) return Compose(connected, Relative(connectedBefore, bodyBefore));

    Vector3 hitch = connectedBody->node().TransformPoint(connectedAnchor);
    Vector3 arm = Vector3::Scale(node().lossyScale(), anchor);
    Quaternion r = bodyBefore.rotation;
    Vector3 hingeAxis = (r * axis).normalized();
    if (hingeAxis.sqrMagnitude() > 0.0f) {
        // Turn the arm (origin → anchor) about the axis onto the direction from the old origin to the hitch.
        Vector3 from = Vector3::ProjectOnPlane(r * arm, hingeAxis);
        Vector3 to = Vector3::ProjectOnPlane(hitch - bodyBefore.position, hingeAxis);
        if (from.sqrMagnitude() > 1e-12f && to.sqrMagnitude() > 1e-12f) {
            float angle = std::atan2(Vector3::Dot(Vector3::Cross(from, to), hingeAxis), Vector3::Dot(from, to));
            r = (Quaternion::AngleAxis(angle * Mathf::Rad2Deg, hingeAxis) * r).normalized();
        }
    }
    return {hitch - r * arm, r};
}

}  // namespace tarvisk::engine
