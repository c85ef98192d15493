#include "turns/DubinsGeneratePaths.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tarvisk::DubinsPaths {

using engine::Vector3;

namespace {

bool IsFinite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

float SqrDistance(Vector3 a, Vector3 b) { return (a - b).sqrMagnitude(); }

}  // namespace

const std::vector<OneDubinsPath>& DubinsGeneratePaths::GetAllDubinsPaths(Vector3 startPos, float startHeading,
                                                                         Vector3 goalPos, float goalHeading,
                                                                         float turningRadius) {
    if (!(std::isfinite(turningRadius) && turningRadius > 0.0f)) {
        throw std::out_of_range("DubinsGeneratePaths: turning radius must be positive and finite");
    }
    if (!IsFinite(startPos) || !IsFinite(goalPos) || !std::isfinite(startHeading) || !std::isfinite(goalHeading)) {
        throw std::out_of_range("DubinsGeneratePaths: start and goal poses must be finite");
    }

    this->startPos = startPos;
    this->goalPos = goalPos;
    this->startHeading = startHeading;
    this->goalHeading = goalHeading;
    dubinsMath.turningRadius = turningRadius;
    pathDataList.clear();

    PositionLeftRightCircles();
    CalculateDubinsPathsLengths();
    if (pathDataList.empty()) return pathDataList;

    // Stable, so equal lengths keep the candidate order and results repeat from run to run.
    std::stable_sort(pathDataList.begin(), pathDataList.end(),
                     [](const OneDubinsPath& a, const OneDubinsPath& b) { return a.totalLength < b.totalLength; });
    GenerateFinalPaths();
    return pathDataList;
}

void DubinsGeneratePaths::PositionLeftRightCircles() {
    goalRightCircle = dubinsMath.GetRightCircleCenterPos(goalPos, goalHeading);
    goalLeftCircle = dubinsMath.GetLeftCircleCenterPos(goalPos, goalHeading);
    startRightCircle = dubinsMath.GetRightCircleCenterPos(startPos, startHeading);
    startLeftCircle = dubinsMath.GetLeftCircleCenterPos(startPos, startHeading);
}

void DubinsGeneratePaths::CalculateDubinsPathsLengths() {
    const float r = dubinsMath.turningRadius;
    const float twoR = 2.0f * r;
    const float fourR = 4.0f * r;

    // Centres sharing a coordinate exactly are skipped; this also drops coinciding circles.
    if (startRightCircle.x != goalRightCircle.x && startRightCircle.z != goalRightCircle.z) {
        AddOuterTangentPath(startRightCircle, goalRightCircle, false, PathType::RSR);
    }
    if (startLeftCircle.x != goalLeftCircle.x && startLeftCircle.z != goalLeftCircle.z) {
        AddOuterTangentPath(startLeftCircle, goalLeftCircle, true, PathType::LSL);
    }
    if (SqrDistance(startRightCircle, goalLeftCircle) > twoR * twoR) {
        AddInnerTangentPath(startRightCircle, goalLeftCircle, false, PathType::RSL);
    }
    if (SqrDistance(startLeftCircle, goalRightCircle) > twoR * twoR) {
        AddInnerTangentPath(startLeftCircle, goalRightCircle, true, PathType::LSR);
    }
    if (SqrDistance(startRightCircle, goalRightCircle) < fourR * fourR) {
        AddThreeArcPath(startRightCircle, goalRightCircle, false, PathType::RLR);
    }
    if (SqrDistance(startLeftCircle, goalLeftCircle) < fourR * fourR) {
        AddThreeArcPath(startLeftCircle, goalLeftCircle, true, PathType::LRL);
    }
}

void DubinsGeneratePaths::AddOuterTangentPath(Vector3 startCircle, Vector3 goalCircle, bool isLeft, PathType type) {
    Vector3 startTangent;
    Vector3 goalTangent;
    dubinsMath.LSLorRSR(startCircle, goalCircle, isLeft, startTangent, goalTangent);
    const float length1 = dubinsMath.GetArcLength(startCircle, startPos, startTangent, isLeft);
    const float length2 = (startTangent - goalTangent).magnitude();
    const float length3 = dubinsMath.GetArcLength(goalCircle, goalTangent, goalPos, isLeft);
    OneDubinsPath& path = pathDataList.emplace_back(length1, length2, length3, startTangent, goalTangent, type);
    path.segment2Turning = false;
    path.SetIfTurningRight(!isLeft, false, !isLeft);
}

void DubinsGeneratePaths::AddInnerTangentPath(Vector3 startCircle, Vector3 goalCircle, bool startIsLeft,
                                              PathType type) {
    Vector3 startTangent;
    Vector3 goalTangent;
    dubinsMath.RSLorLSR(startCircle, goalCircle, startIsLeft, startTangent, goalTangent);
    const float length1 = dubinsMath.GetArcLength(startCircle, startPos, startTangent, startIsLeft);
    const float length2 = (startTangent - goalTangent).magnitude();
    const float length3 = dubinsMath.GetArcLength(goalCircle, goalTangent, goalPos, !startIsLeft);
    OneDubinsPath& path = pathDataList.emplace_back(length1, length2, length3, startTangent, goalTangent, type);
    path.segment2Turning = false;
    path.SetIfTurningRight(!startIsLeft, false, startIsLeft);
}

void DubinsGeneratePaths::AddThreeArcPath(Vector3 startCircle, Vector3 goalCircle, bool isLRL, PathType type) {
    Vector3 startTangent;
    Vector3 goalTangent;
    Vector3 middleCircle;
    dubinsMath.GetRLRorLRLTangents(startCircle, goalCircle, isLRL, startTangent, goalTangent, middleCircle);
    const float length1 = dubinsMath.GetArcLength(startCircle, startPos, startTangent, isLRL);
    const float length2 = dubinsMath.GetArcLength(middleCircle, startTangent, goalTangent, !isLRL);
    const float length3 = dubinsMath.GetArcLength(goalCircle, goalTangent, goalPos, isLRL);
    OneDubinsPath& path = pathDataList.emplace_back(length1, length2, length3, startTangent, goalTangent, type);
    path.segment2Turning = true;
    path.SetIfTurningRight(!isLRL, isLRL, !isLRL);
}

void DubinsGeneratePaths::GenerateFinalPaths() {
    for (OneDubinsPath& path : pathDataList) GetTotalPath(path);
}

void DubinsGeneratePaths::GetTotalPath(OneDubinsPath& pathData) const {
    const float step = dubinsMath.driveDistance;
    const int segments1 = static_cast<int>(std::floor(pathData.length1 / step));
    const int segments2 = static_cast<int>(std::floor(pathData.length2 / step));
    const int segments3 = static_cast<int>(std::floor(pathData.length3 / step));

    std::vector<Vector3>& coordinates = pathData.pathCoordinates;
    coordinates.clear();
    coordinates.reserve(static_cast<std::size_t>(segments1) + segments2 + segments3 + 2);

    Vector3 currentPos = startPos;
    float theta = startHeading;
    coordinates.push_back(startPos);
    dubinsMath.AddCoordinatesToPath(currentPos, theta, coordinates, segments1, true, pathData.segment1TurningRight);
    dubinsMath.AddCoordinatesToPath(currentPos, theta, coordinates, segments2, pathData.segment2Turning,
                                    pathData.segment2TurningRight);
    dubinsMath.AddCoordinatesToPath(currentPos, theta, coordinates, segments3, true, pathData.segment3TurningRight);
    // Dead reckoning falls a little short of the goal; close the gap with the goal itself.
    coordinates.emplace_back(goalPos.x, currentPos.y, goalPos.z);
}

}  // namespace tarvisk::DubinsPaths
