#include "steering/Steering.h"

#include "engine/math/Mathf.h"
#include "guidance/Utils.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarvisk {

namespace {

using engine::Vector3;

// The pursuit is defined in 32-bit arithmetic with these constants as written.
constexpr float radToDeg = 57.29578f;
constexpr float degToRad = 0.017453292f;
// Part of a segment used around its foot point: reference lines run on for kilometres, and a short
// window keeps the quadratic well conditioned in 32-bit floats.
constexpr float intersectionWindow = 100.0f;
// A candidate must lie this close to the circle, which rejects roots spoilt by rounding.
constexpr float circleTolerance = 0.1f;

// A segment whose bounding box stays further than this from the circle's centre holds no point that
// could be accepted: the circle's radius, the tolerance, and room for the rounding of the window's
// end points. Only segments that cannot contribute are skipped, so the result is the full scan's.
float RejectionReach(Vector3 centre, float radius) {
    const float magnitude = std::max(std::fabs(centre.x), std::fabs(centre.z));
    return std::fabs(radius) + circleTolerance + 1.0f + magnitude * 1e-5f;
}

}  // namespace

float Steering::LookaheadDistance(std::int32_t factor) { return static_cast<float>(factor) * 0.5f + 2.0f; }

std::vector<Steering::SegmentBox> Steering::BlockBoxes(std::span<const Vector3> path) {
    std::vector<SegmentBox> boxes;
    for (std::size_t first = 0; first + 1 < path.size(); first += segmentsPerBlock) {
        const std::size_t last = std::min(first + segmentsPerBlock, path.size() - 1);
        SegmentBox box{path[first].x, path[first].x, path[first].z, path[first].z};
        for (std::size_t k = first + 1; k <= last; ++k) {
            box.minX = std::min(box.minX, path[k].x);
            box.maxX = std::max(box.maxX, path[k].x);
            box.minZ = std::min(box.minZ, path[k].z);
            box.maxZ = std::max(box.maxZ, path[k].z);
        }
        boxes.push_back(box);
    }
    return boxes;
}

Vector3 Steering::FindLookaheadPoint(std::span<const Vector3> path, Vector3 vehicleFront, Vector3 vehicleHeading,
                                     float lookaheadDistance) {
    return FindLookaheadPoint(path, {}, vehicleFront, vehicleHeading, lookaheadDistance);
}

Vector3 Steering::FindLookaheadPoint(std::span<const Vector3> path, std::span<const SegmentBox> blocks,
                                     Vector3 vehicleFront, Vector3 vehicleHeading, float lookaheadDistance) {
    Vector3 result;
    float best = -std::numeric_limits<float>::infinity();
    const float r2 = lookaheadDistance * lookaheadDistance;
    const Vector3 heading = vehicleHeading.normalized();
    const float reach = RejectionReach(vehicleFront, lookaheadDistance);
    const SegmentBox circle{vehicleFront.x - reach, vehicleFront.x + reach, vehicleFront.z - reach,
                            vehicleFront.z + reach};
    const auto outOfReach = [&circle](float minX, float maxX, float minZ, float maxZ) {
        return maxX < circle.minX || minX > circle.maxX || maxZ < circle.minZ || minZ > circle.maxZ;
    };

    const auto examine = [&](std::size_t i) {
        // On the ground plane: only x and z count.
        const Vector3 a{path[i].x, 0.0f, path[i].z};
        const Vector3 b{path[i + 1].x, 0.0f, path[i + 1].z};
        if (outOfReach(std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.z, b.z), std::max(a.z, b.z))) return;

        const Vector3 ab = b - a;
        const Vector3 u = ab.normalized();
        const float t = engine::Mathf::Clamp(Vector3::Dot(vehicleFront - a, u), 0.0f, ab.magnitude());
        const Vector3 foot = a + u * t;
        const Vector3 s = foot - u * std::min(intersectionWindow, (foot - a).magnitude());
        const Vector3 e = foot + u * std::min(intersectionWindow, (b - foot).magnitude());

        const Vector3 dv = e - s;
        const float A = dv.sqrMagnitude();
        if (A < 1e-6f) return;
        const Vector3 f = s - vehicleFront;
        const float Bq = 2.0f * Vector3::Dot(f, dv);
        const float C = f.sqrMagnitude() - r2;
        const float D = Bq * Bq - 4.0f * A * C;
        if (D < 0.0f) return;

        const float root = std::sqrt(D);
        const float candidates[2] = {(-Bq - root) / (2.0f * A), (root - Bq) / (2.0f * A)};
        for (const float k : candidates) {
            if (k < 0.0f || k > 1.0f) continue;
            const Vector3 c = s + dv * k;
            const float ahead = Vector3::Dot(c - vehicleFront, heading);
            if (ahead > best && ahead > 0.0f &&
                std::fabs((c - vehicleFront).magnitude() - lookaheadDistance) < circleTolerance) {
                result = c;
                best = ahead;
            }
        }
    };

    const std::size_t segments = path.size() < 2 ? 0 : path.size() - 1;
    if (blocks.empty()) {
        for (std::size_t i = 0; i < segments; ++i) examine(i);
    } else {
        // A block out of reach holds only segments out of reach: skipped whole, in the same order.
        for (std::size_t b = 0; b < blocks.size(); ++b) {
            const SegmentBox& box = blocks[b];
            if (outOfReach(box.minX, box.maxX, box.minZ, box.maxZ)) continue;
            const std::size_t end = std::min((b + 1) * segmentsPerBlock, segments);
            for (std::size_t i = b * segmentsPerBlock; i < end; ++i) examine(i);
        }
    }
    // No intersection ahead: the nearest path point, looked for only now since it is needed only now.
    if (best == -std::numeric_limits<float>::infinity())
        result = Utils::projectToXZ(Utils::ClosestPointInPath(path, vehicleFront));
    return result;
}

Steering::PursuitResult Steering::PurePursuit(std::span<const Vector3> pathToTrack, const Pose& pose,
                                              std::int32_t factor) {
    return PurePursuit(pathToTrack, {}, pose, factor);
}

Steering::PursuitResult Steering::PurePursuit(std::span<const Vector3> pathToTrack,
                                              std::span<const SegmentBox> blocks, const Pose& pose,
                                              std::int32_t factor) {
    const Vector3 front = Utils::projectToXZ(pose.front);
    const Vector3 back = Utils::projectToXZ(pose.back);
    const Vector3 pivot = Utils::projectToXZ(pose.pivot);
    const Vector3 axis = front - back;
    const float wheelBase = axis.magnitude();

    const float lookahead = LookaheadDistance(factor);
    const Vector3 target = FindLookaheadPoint(pathToTrack, blocks, front, axis, lookahead);

    const Vector3 d = target - pivot;
    const float bearing = std::atan2(d.x, d.z);
    const float alpha = pose.heading - bearing * radToDeg;
    float delta = std::atan2(2.0f * wheelBase * std::sin(alpha * degToRad), d.magnitude()) * radToDeg;
    delta = engine::Mathf::Clamp(delta, -Utils::maxSteerAngle, Utils::maxSteerAngle);
    return {delta, target};
}

}  // namespace tarvisk
