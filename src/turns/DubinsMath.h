#pragma once

#include <vector>

#include "engine/math/Vector3.h"

namespace tarvisk::DubinsPaths {

// Closed-form geometry of Dubins paths in the ground plane (x east, z north; y is carried, not used).
// A heading θ in radians points along (sin θ, 0, cos θ); turning right increases it. Plane angles
// below are atan2(z, x), counter-clockwise seen from above. Everything is 32-bit, like the positions.
//
// The radius lives in the instance rather than process-wide, so generators on different threads can
// use different radii without racing.
class DubinsMath {
public:
    // Sampling step of generated coordinates, metres.
    float driveDistance = 0.1f;
    // Overwritten by every DubinsGeneratePaths::GetAllDubinsPaths call with its own argument.
    float turningRadius = 11.0f;

    engine::Vector3 GetRightCircleCenterPos(engine::Vector3 carPos, float heading) const;
    engine::Vector3 GetLeftCircleCenterPos(engine::Vector3 carPos, float heading) const;

    // Outer tangent between two circles of the same turning direction (RSR: isBottom false, LSL: true).
    void LSLorRSR(engine::Vector3 startCircle, engine::Vector3 goalCircle, bool isBottom,
                  engine::Vector3& startTangent, engine::Vector3& goalTangent) const;

    // Inner tangent between circles of opposite direction (RSL: isBottom false, LSR: true).
    // Throws std::out_of_range when the centres are less than 2r apart: no inner tangent exists.
    void RSLorLSR(engine::Vector3 startCircle, engine::Vector3 goalCircle, bool isBottom,
                  engine::Vector3& startTangent, engine::Vector3& goalTangent) const;

    // Tangent points on a third circle touching both (RLR: isLRL false, LRL: true).
    // Throws std::out_of_range when the centres are more than 4r apart: no such circle exists.
    void GetRLRorLRLTangents(engine::Vector3 startCircle, engine::Vector3 goalCircle, bool isLRL,
                             engine::Vector3& startTangent, engine::Vector3& goalTangent,
                             engine::Vector3& middleCircle) const;

    // Length of the arc from startPos to goalPos around the centre: counter-clockwise seen from above
    // on a left circle, clockwise on a right one, in [0, 2πr). Ends less than driveDistance / 10
    // apart (horizontally) give 0, never a full circle.
    float GetArcLength(engine::Vector3 circleCenterPos, engine::Vector3 startPos, engine::Vector3 goalPos,
                       bool isLeftCircle) const;

    // Dead-reckons `segments` steps of driveDistance from currentPos along theta, turning by
    // driveDistance / turningRadius after each step when isTurning, and appends every new position.
    void AddCoordinatesToPath(engine::Vector3& currentPos, float& theta, std::vector<engine::Vector3>& finalPath,
                              int segments, bool isTurning, bool isTurningRight) const;
};

}  // namespace tarvisk::DubinsPaths
