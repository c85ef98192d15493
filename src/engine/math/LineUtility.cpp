#include "engine/math/LineUtility.h"

#include <cstddef>
#include <utility>

namespace tarvisk::engine {

namespace {

struct Point3d {
    double x, y, z;
};

Point3d ToDouble(Vector3 v) { return {v.x, v.y, v.z}; }

// Squared distance from p to the segment a–b, in double: extended lines reach 10 km from their points,
// where float products would blur centimetres.
double SqrDistanceToSegment(Point3d p, Point3d a, Point3d b) {
    const double abx = b.x - a.x, aby = b.y - a.y, abz = b.z - a.z;
    const double apx = p.x - a.x, apy = p.y - a.y, apz = p.z - a.z;
    const double len2 = abx * abx + aby * aby + abz * abz;
    double t = 0.0;
    if (len2 > 0.0) {
        t = (apx * abx + apy * aby + apz * abz) / len2;
        t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
    }
    const double dx = apx - t * abx, dy = apy - t * aby, dz = apz - t * abz;
    return dx * dx + dy * dy + dz * dz;
}

}  // namespace

void LineUtility::Simplify(std::span<const Vector3> points, float tolerance, std::vector<Vector3>& out) {
    const std::size_t n = points.size();
    if (n < 3) {
        std::vector<Vector3> copy(points.begin(), points.end());
        out = std::move(copy);
        return;
    }
    const double tol = tolerance > 0.0f ? static_cast<double>(tolerance) : 0.0;
    const double tol2 = tol * tol;

    std::vector<bool> keep(n, false);
    keep[0] = keep[n - 1] = true;
    // An explicit stack of index ranges: recorded tracks have thousands of points, too deep to recurse.
    std::vector<std::pair<std::size_t, std::size_t>> ranges{{0, n - 1}};
    while (!ranges.empty()) {
        const auto [first, last] = ranges.back();
        ranges.pop_back();
        if (last - first < 2) continue;
        const Point3d a = ToDouble(points[first]), b = ToDouble(points[last]);
        double farthest = -1.0;
        std::size_t index = first;
        for (std::size_t i = first + 1; i < last; ++i) {
            const double d2 = SqrDistanceToSegment(ToDouble(points[i]), a, b);
            if (d2 > farthest) {
                farthest = d2;
                index = i;
            }
        }
        if (farthest > tol2) {
            keep[index] = true;
            ranges.emplace_back(first, index);
            ranges.emplace_back(index, last);
        }
    }

    std::vector<Vector3> kept;
    for (std::size_t i = 0; i < n; ++i)
        if (keep[i]) kept.push_back(points[i]);
    out = std::move(kept);
}

}  // namespace tarvisk::engine
