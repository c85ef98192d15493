#include "guidance/Utils.h"

#include "guidance/NearestSegmentScan.h"

#include <cstddef>
#include <limits>
#include <stdexcept>

namespace tarvisk {

using engine::Mathf;
using engine::Vector2;
using engine::Vector3;

namespace {

inline Vector3 NearestOnSegment(const Vector3& a, const Vector3& b, const Vector3& p) {
    return NearestSegmentScan::PointOnSegment(a, b, p);
}

inline float SquaredDistance(const Vector3& a, const Vector3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// Index of the segment nearest to point (strictly nearer replaces, so the lower index wins a
// tie). Needs at least 2 points; allocates nothing.
std::size_t NearestSegment(std::span<const Vector3> path, const Vector3& point) {
    return NearestSegmentScan::Find(path, point);
}

void RequireSegment(std::span<const Vector3> path, int segIndex) {
    if (segIndex < 0 || static_cast<std::size_t>(segIndex) + 1 >= path.size()) {
        throw std::out_of_range("segment index " + std::to_string(segIndex) + " outside a path of " +
                                std::to_string(path.size()) + " points");
    }
}

}  // namespace

Vector3 Utils::projectToXZ(Vector3 point) { return {point.x, 0.0f, point.z}; }

Vector2 Utils::Vector3ToXZPlane(Vector3 vect) { return {vect.x, vect.z}; }

Vector3 Utils::Vector2XZToVector3(Vector2 vect, float y) { return {vect.x, y, vect.y}; }

Vector3 Utils::GetLineNormal(Vector3 start, Vector3 end) {
    return Vector3::Cross(start - end, Vector3::up()).normalized();
}

Vector3 Utils::GetLineExtension(Vector3 start, Vector3 end) { return (end - start).normalized(); }

float Utils::Meters2hectars(float val) { return val / 10000.0f; }

Vector3 Utils::ClosestPointOnLineSegment(Vector3 segmentStart, Vector3 segmentEnd, Vector3 point) {
    return NearestOnSegment(segmentStart, segmentEnd, point);
}

Vector3 Utils::ProjectPointOntoSegmentClamped(Vector3 a, Vector3 b, Vector3 p, float& tOut) {
    Vector3 ab = b - a;
    float lengthSq = Vector3::Dot(ab, ab);
    if (lengthSq == 0.0f) {
        tOut = 0.0f;
        return a;
    }
    tOut = Mathf::Clamp(Vector3::Dot(p - a, ab) / lengthSq, 0.0f, 1.0f);
    return a + ab * tOut;
}

Vector3 Utils::ClosestPointInPath(std::span<const Vector3> path, Vector3 point) {
    if (path.size() < 2) return Vector3::zero();
    const std::size_t i = NearestSegment(path, point);
    return NearestOnSegment(path[i], path[i + 1], point);
}

Vector3 Utils::ClosestPointOnPath(std::span<const Vector3> path, Vector3 point, int& segmentIndex, float& t) {
    if (path.empty()) throw std::out_of_range("ClosestPointOnPath needs at least one point");
    Vector3 result = path[0];
    segmentIndex = 0;
    t = 0.0f;
    float best = std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        Vector3 c = NearestOnSegment(path[i], path[i + 1], point);
        float q = SquaredDistance(c, point);
        if (q < best) {
            best = q;
            result = c;
            segmentIndex = static_cast<int>(i);
            Vector3 segment = path[i + 1] - path[i];
            float lengthSq = segment.sqrMagnitude();
            t = lengthSq > 0.0f ? Mathf::Clamp(Vector3::Dot(c - path[i], segment) / lengthSq, 0.0f, 1.0f) : 0.0f;
        }
    }
    return result;
}

Vector3 Utils::PathHeadingInPoint(std::span<const Vector3> path, Vector3 point) {
    if (path.size() < 2) return Vector3::zero();
    const std::size_t i = NearestSegment(path, point);
    return path[i + 1] - path[i];
}

Vector3 Utils::PathDirectionInPoint(std::span<const Vector3> path, Vector3 point) {
    if (path.size() < 2) return Vector3::zero();
    const std::size_t i = NearestSegment(path, point);
    return (path[i + 1] - path[i]).normalized();
}

int Utils::DeduceSideOfPath(std::span<const Vector3> path, Vector3 point) {
    Vector3 c = ClosestPointInPath(path, point);
    Vector3 d = PathDirectionInPoint(path, point);
    Vector3 v = c - point;
    float s = v.z * d.x - v.x * d.z;
    return s >= 0.0f ? 1 : -1;
}

const std::vector<Vector3>* Utils::FindClosestPath(Vector3 point, std::span<const std::vector<Vector3>> allPaths,
                                                   float& distance) {
    const std::vector<Vector3>* best = nullptr;
    distance = std::numeric_limits<float>::infinity();
    for (const std::vector<Vector3>& path : allPaths) {
        float d = Vector3::Distance(ClosestPointInPath(path, point), point);
        if (d < distance) {
            best = &path;
            distance = d;
        }
    }
    return best;
}

Vector3 Utils::ComputeLocalDirectionOnPath(std::span<const Vector3> path, int segIndex, float tOnSeg) {
    RequireSegment(path, segIndex);
    const std::size_t s = static_cast<std::size_t>(segIndex);
    Vector3 d0 = (path[s + 1] - path[s]).normalized();
    if (d0.sqrMagnitude() < 1e-6f) d0 = Vector3::forward();
    if (tOnSeg > 0.9f && s + 2 < path.size()) {
        Vector3 d1 = (path[s + 2] - path[s + 1]).normalized();
        Vector3 m = d0 + d1;
        if (m.sqrMagnitude() > 1e-6f) return m.normalized();
    }
    if (tOnSeg < 0.1f && s >= 1) {
        Vector3 dp = (path[s] - path[s - 1]).normalized();
        Vector3 m = d0 + dp;
        if (m.sqrMagnitude() > 1e-6f) return m.normalized();
    }
    return d0;
}

int Utils::ComputeStepDirection(std::span<const Vector3> path, int segIndex, Vector3 desiredDir) {
    RequireSegment(path, segIndex);
    const std::size_t s = static_cast<std::size_t>(segIndex);
    return Vector3::Dot(desiredDir, (path[s + 1] - path[s]).normalized()) >= 0.0f ? 1 : -1;
}

Vector3 Utils::GetPointAlongPathRelativeToVehicle(std::span<const Vector3> path, Vector3 refPoint, float offset,
                                                  Vector3 vehicleForward, bool turnForward) {
    if (path.size() < 2) return refPoint;
    const int count = static_cast<int>(path.size());

    int s = 0;
    float t = 0.0f;
    Vector3 current = ClosestPointOnPath(path, refPoint, s, t);
    Vector3 dir = ComputeLocalDirectionOnPath(path, s, t);
    if (Vector3::Dot(vehicleForward, dir) < 0.0f) dir = -dir;
    if (!turnForward) dir = -dir;

    const int step = ComputeStepDirection(path, s, dir);
    float remaining = std::fabs(offset);

    // On the first and the last segment the rest is applied along dir, not along the segment, and a
    // projection on or past either end of that segment gives the path's end in the walking direction.
    auto finishOnEndSegment = [&](Vector3 a, Vector3 b, Vector3 end) {
        float u = 0.0f;
        Vector3 p = ProjectPointOntoSegmentClamped(a, b, current + dir * remaining, u);
        return (u > 0.00001f && u < 0.99999f) ? p : end;
    };

    while (remaining > 0.0f) {
        const int next = s + step;
        if (next < 0) return finishOnEndSegment(path[0], path[1], path[0]);
        if (next >= count - 1) {
            return finishOnEndSegment(path[count - 2], path[count - 1], path[count - 1]);
        }
        Vector3 target = step == 1 ? path[s + 1] : path[s];
        float dist = Vector3::Distance(target, current);
        if (remaining <= dist) {
            float f = dist > 0.0f ? Mathf::Clamp(remaining / dist, 0.0f, 1.0f) : 0.0f;
            return current + (target - current) * f;
        }
        current = target;
        s = next;
        remaining -= dist;
    }
    return current;
}

std::vector<Vector3> Utils::PathExtrapolation(std::span<const Vector3> points, float distance) {
    if (points.size() < 2) return {points.begin(), points.end()};
    const std::size_t n = points.size();
    std::vector<Vector3> result;
    result.reserve(n + 2);
    result.push_back(points[0] + (points[0] - points[1]).normalized() * distance);
    result.insert(result.end(), points.begin(), points.end());
    result.push_back(points[n - 1] + (points[n - 1] - points[n - 2]).normalized() * distance);
    return result;
}

}  // namespace tarvisk
