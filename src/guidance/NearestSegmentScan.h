#pragma once

#include <cstddef>
#include <span>

#include "engine/math/Vector3.h"

namespace tarvisk {

// The scan behind the nearest-point queries of Utils: the segment of a path nearest to a point,
// by the float distance |point − c| to the segment's nearest point c, compared as distances, so
// that the lower index wins equal distances. Blocks of segments whose bounding box lies further
// away than a segment already known are skipped, with a margin that covers every rounding of the
// exact computation, so the answer is always that of visiting every segment. Allocates nothing.
class NearestSegmentScan {
public:
    // Segments per block; the exact computation runs on whole blocks.
    static constexpr std::size_t kBlock = 64;

    // Nearest point of segment a–b: a + t·(b − a) with t = clamp(dot(p − a, b − a) / |b − a|², 0, 1),
    // and t = 0 (the point a) for a segment of zero length. Branch-free, so that the block scan
    // runs it on several segments at once; every lane does exactly this scalar arithmetic.
    static void PointOnSegment(float ax, float ay, float az, float bx, float by, float bz, const engine::Vector3& p,
                               float& cx, float& cy, float& cz) {
        const float dx = bx - ax, dy = by - ay, dz = bz - az;
        const float lengthSq = dx * dx + dy * dy + dz * dz;
        const float dot = (p.x - ax) * dx + (p.y - ay) * dy + (p.z - az) * dz;
        const float q = dot / lengthSq;
        const float clamped = q < 0.0f ? 0.0f : (q > 1.0f ? 1.0f : q);
        const float t = lengthSq == 0.0f ? 0.0f : clamped;
        cx = ax + dx * t;
        cy = ay + dy * t;
        cz = az + dz * t;
    }

    static engine::Vector3 PointOnSegment(const engine::Vector3& a, const engine::Vector3& b,
                                          const engine::Vector3& p) {
        engine::Vector3 c;
        PointOnSegment(a.x, a.y, a.z, b.x, b.y, b.z, p, c.x, c.y, c.z);
        return c;
    }

    // Index of the segment nearest to point. Needs at least 2 points.
    static std::size_t Find(std::span<const engine::Vector3> path, const engine::Vector3& point);

    // The same with the block bounds computed the portable way, as targets without SSE2 do.
    static std::size_t FindPortable(std::span<const engine::Vector3> path, const engine::Vector3& point);

    // Bound of a block: the distance from point to the box of points, and a margin such that the
    // computed distance of every segment between them without a NaN coordinate is at least
    // lowerBound − margin. False (no bound) when the points or the query hold an infinite
    // coordinate or one beyond 1e18. Bound reads the points four at a time where SSE2 is there.
    static bool Bound(std::span<const engine::Vector3> points, const engine::Vector3& point, float& lowerBound,
                      float& margin);
    static bool BoundPortable(std::span<const engine::Vector3> points, const engine::Vector3& point,
                              float& lowerBound, float& margin);

private:
    template <bool kVector>
    static std::size_t Scan(std::span<const engine::Vector3> path, const engine::Vector3& point);
};

}  // namespace tarvisk
