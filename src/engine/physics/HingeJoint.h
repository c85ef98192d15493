#pragma once

#include "engine/physics/Joint.h"

namespace tarvisk::engine {

// A hinge about `axis` through `anchor`, coupled at `connectedAnchor` of the connected body (the hitch).
// With mass > 0 the body trails its hitch like a towed implement: each step its anchor is put on the
// hitch and it is turned about the axis to point from where it was towards the hitch (a tractrix; it
// never swings past the hitch's track). With mass 0 it is carried rigidly, keeping the pose relative to
// the connected body it had after the previous step, or the one it was given directly since.
class HingeJoint : public Joint {
protected:
    Pose Solve(const Pose& connectedBefore, const Pose& connected, const Pose& bodyBefore) override;
};

}  // namespace tarvisk::engine
