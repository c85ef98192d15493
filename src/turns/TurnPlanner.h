#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/Vector3.h"

namespace tarvisk {

namespace DubinsPaths {
class DubinsGeneratePaths;
}

// The rules of a headland turn onto another parallel line, apart from any screen: which line number a
// request targets, where on the target line the turn ends and with which heading, the turn path itself,
// and when a turn under way counts as done. Pure; ComputeTurnPath runs on the turn planner's worker.
class TurnPlanner {
public:
    using Vector3 = engine::Vector3;
    using Points = std::shared_ptr<const std::vector<Vector3>>;

    // The …Forward types are lane changes (final heading as now), the …Back types U-turns.
    enum class TurnType : std::int32_t { none = 0, leftForward = 1, leftBack = 2, rightForward = 3, rightBack = 4 };
    enum class TurnPhase : std::int32_t { none = 0, started = 1, ongoing = 2, finished = 3 };

    // A lane change ends this much further along the target line than its S-bend needs, metres.
    static constexpr float forwardGoalExtraOffset = 2.0f;
    // Headings further apart than this, degrees, point opposite ways along a line.
    static constexpr float headingFlipThreshold = 90.0f;
    // tan 18°: the turn is planned for 18° of wheel angle, 2° below the steering's limit of 20°.
    static constexpr float tanPlannedWheelAngle = 0.3249197f;
    // Within this distance of the turn's end point, metres, the target line takes over.
    static constexpr float turnFinishRadius = 3.0f;
    // Moving away from the end point after coming this close, metres, also ends the turn (it was missed).
    static constexpr float turnMissedDetectRadius = 5.0f;

    // What one turn-path computation works from, taken whole on the main loop.
    struct Request {
        Points targetLine;
        Vector3 start;             // front axle
        float heading = 0.0f;      // degrees clockwise from north, now
        float driveHeading = 0.0f; // the same when the target was chosen
        bool turnForward = false;  // a lane change
        float turningRadius = 0.0f;
    };

    static bool IsForward(TurnType type) { return type == TurnType::leftForward || type == TurnType::rightForward; }
    static bool IsLeft(TurnType type) { return type == TurnType::leftForward || type == TurnType::leftBack; }
    // The type on the same side as `type` of the kind asked for; none stays none.
    static TurnType SameSide(TurnType type, bool forward);

    // WheelBase / tan 18°, metres.
    static float TurningRadius(float wheelBase);

    // The target line number of a turn request. `step` is ±1: the line numbers' direction towards the
    // side asked for. The same kind again moves one line further out; a U-turn after a lane change keeps
    // the line; a lane change after a U-turn starts beside the vehicle's line again; a lane change never
    // targets the vehicle's own line.
    static std::int32_t NextTargetOrder(TurnType prevTurn, TurnType type, std::int32_t parallelOrder,
                                        std::int32_t currFactor, std::int32_t step);

    // How far along the target line, from the point abeam, the turn ends: 0 for a U-turn; for a lane
    // change the length of an S-bend of two radius-r arcs moving sideways by `lateral` (2r at most),
    // plus forwardGoalExtraOffset.
    static float GoalDistance(float lateral, float turningRadius, bool turnForward);
    // The goal heading, degrees: the line's direction `lineHeading` turned to agree with (lane change)
    // or oppose (U-turn) driveHeading.
    static float GoalHeading(float lineHeading, float driveHeading, bool turnForward);

    // The shortest Dubins path from the request's pose to its goal on the target line, sampled; null
    // when there is no target line or no path. `generator` is the caller's own.
    static Points ComputeTurnPath(const Request& request, DubinsPaths::DubinsGeneratePaths& generator);

    // A turn under way is done when the vehicle, having been more than one turning radius from the end
    // point (maxDistance, this frame's included), is within turnFinishRadius of it, or, having come
    // within turnMissedDetectRadius (previousDistance), moves away again. Leaving first keeps a U-turn,
    // whose end lies beside its start, from ending where it begins; a lane change (`turnForward`) only
    // ever approaches its end, which for a near line lies less than a radius ahead, so it need not.
    static bool IsTurnComplete(float maxDistance, float previousDistance, float distance, float turningRadius,
                               bool turnForward = false);
};

}  // namespace tarvisk
