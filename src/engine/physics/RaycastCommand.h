#pragma once

#include "engine/math/Mathf.h"
#include "engine/math/Vector3.h"

namespace tarvisk::engine {

// One ray of a batched cast. The direction need not be of unit length; distances are along its unit
// direction. maxHits is read by the multi-hit batch only.
struct RaycastCommand {
    Vector3 from;
    Vector3 direction;
    float distance = Mathf::MaxValue;
    int layerMask = -1;
    int maxHits = 1;
};

}  // namespace tarvisk::engine
