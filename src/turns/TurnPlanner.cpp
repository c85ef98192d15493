#include "turns/TurnPlanner.h"

#include <cmath>
#include <stdexcept>

#include "engine/math/Mathf.h"
#include "guidance/Utils.h"
#include "turns/DubinsGeneratePaths.h"

namespace tarvisk {

using engine::Mathf;

TurnPlanner::TurnType TurnPlanner::SameSide(TurnType type, bool forward) {
    if (type == TurnType::none) return TurnType::none;
    if (IsLeft(type)) return forward ? TurnType::leftForward : TurnType::leftBack;
    return forward ? TurnType::rightForward : TurnType::rightBack;
}

float TurnPlanner::TurningRadius(float wheelBase) { return wheelBase / tanPlannedWheelAngle; }

std::int32_t TurnPlanner::NextTargetOrder(TurnType prevTurn, TurnType type, std::int32_t parallelOrder,
                                          std::int32_t currFactor, std::int32_t step) {
    const bool forward = IsForward(type);
    if (prevTurn == TurnType::none || IsForward(prevTurn) == forward)
        parallelOrder += step;
    else if (forward)
        parallelOrder = currFactor + step;
    if (forward && parallelOrder == currFactor) parallelOrder += step;
    return parallelOrder;
}

float TurnPlanner::GoalDistance(float lateral, float turningRadius, bool turnForward) {
    if (!turnForward) return 0.0f;
    const float r = turningRadius;
    const float bend = lateral >= 2.0f * r ? 2.0f * r : std::sqrt(lateral * 4.0f * r - lateral * lateral);
    return bend + forwardGoalExtraOffset;
}

float TurnPlanner::GoalHeading(float lineHeading, float driveHeading, bool turnForward) {
    const float apart = Utils::AngleDistance(lineHeading, driveHeading);
    if (turnForward && apart > headingFlipThreshold) return lineHeading - 180.0f;
    if (!turnForward && apart < headingFlipThreshold) return lineHeading + 180.0f;
    return lineHeading;
}

TurnPlanner::Points TurnPlanner::ComputeTurnPath(const Request& request, DubinsPaths::DubinsGeneratePaths& generator) {
    if (!request.targetLine || request.targetLine->size() < 2) return nullptr;
    const std::vector<Vector3>& line = *request.targetLine;
    const Vector3 start = Utils::projectToXZ(request.start);
    const float headingRad = request.heading * Mathf::Deg2Rad;
    const Vector3 forward{std::sin(headingRad), 0.0f, std::cos(headingRad)};

    // Lateral distance on the ground: a line typed or imported may carry heights.
    const float lateral = (Utils::projectToXZ(Utils::ClosestPointInPath(line, start)) - start).magnitude();
    const float along = GoalDistance(lateral, request.turningRadius, request.turnForward);
    const Vector3 goal =
        Utils::projectToXZ(Utils::GetPointAlongPathRelativeToVehicle(line, start, along, forward, request.turnForward));
    const Vector3 direction = Utils::PathHeadingInPoint(line, goal);
    const float lineHeading = std::atan2(direction.x, direction.z) * Mathf::Rad2Deg;
    const float goalHeading = GoalHeading(lineHeading, request.driveHeading, request.turnForward);

    try {
        const auto& paths = generator.GetAllDubinsPaths(start, headingRad, goal, goalHeading * Mathf::Deg2Rad,
                                                        request.turningRadius);
        if (paths.empty()) return nullptr;
        return std::make_shared<const std::vector<Vector3>>(paths.front().pathCoordinates);
    } catch (const std::out_of_range&) {
        // A radius or pose that is not a finite number (no wheel base set, a pose not yet known) has no path.
        return nullptr;
    }
}

bool TurnPlanner::IsTurnComplete(float maxDistance, float previousDistance, float distance, float turningRadius,
                                 bool turnForward) {
    if (!turnForward && !(maxDistance > turningRadius)) return false;
    return distance <= turnFinishRadius || (previousDistance <= turnMissedDetectRadius && distance > previousDistance);
}

}  // namespace tarvisk
