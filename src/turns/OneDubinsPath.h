#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/Vector3.h"

namespace tarvisk::DubinsPaths {

// R = right arc, L = left arc, S = straight.
enum class PathType : std::int32_t { RSR = 0, LSL = 1, RSL = 2, LSR = 3, RLR = 4, LRL = 5 };

// One candidate turn: three segments (arc, straight or arc, arc) and, once sampled, its polyline.
class OneDubinsPath {
public:
    float totalLength = 0.0f;
    float length1 = 0.0f;
    float length2 = 0.0f;
    float length3 = 0.0f;
    // Where segment 1 and segment 2 end.
    engine::Vector3 tangent1;
    engine::Vector3 tangent2;
    PathType pathType = PathType::RSR;
    std::vector<engine::Vector3> pathCoordinates;
    // The middle segment is an arc (RLR, LRL) rather than a straight.
    bool segment2Turning = false;
    bool segment1TurningRight = false;
    bool segment2TurningRight = false;
    bool segment3TurningRight = false;

    OneDubinsPath(float length1, float length2, float length3, engine::Vector3 tangent1, engine::Vector3 tangent2,
                  PathType pathType);

    void SetIfTurningRight(bool segment1TurningRight, bool segment2TurningRight, bool segment3TurningRight);
};

}  // namespace tarvisk::DubinsPaths
