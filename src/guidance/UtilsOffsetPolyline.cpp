#include "guidance/Utils.h"

#include <cmath>
#include <cstddef>
#include <limits>

namespace tarvisk {

using engine::Vector3;

namespace {

constexpr double kCleanDistance = 1.415;
constexpr double kMiterLimit = 2.0;
constexpr double kArcTolerance = 0.25;

std::size_t NearestVertex(const std::vector<Vector3>& ring, Vector3 corner) {
    std::size_t best = 0;
    float bestSq = std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i < ring.size(); ++i) {
        float sq = (ring[i] - corner).sqrMagnitude();
        if (sq < bestSq) {
            bestSq = sq;
            best = i;
        }
    }
    return best;
}

// The vertices from index `from` to index `to` inclusive, walking forward and wrapping around.
std::vector<Vector3> ForwardRun(const std::vector<Vector3>& ring, std::size_t from, std::size_t to) {
    std::vector<Vector3> run;
    run.reserve((to + ring.size() - from) % ring.size() + 1);
    for (std::size_t i = from;; i = (i + 1) % ring.size()) {
        run.push_back(ring[i]);
        if (i == to) break;
    }
    return run;
}

}  // namespace

void Utils::GetOffsetPolyline(std::vector<std::vector<Vector3>>& paths, std::span<const Vector3> originalPath,
                              float offset) {
    // Infinity is refused with the rest: the library cannot round an infinite delta onto its grid.
    if (!(offset > 0.0f) || !std::isfinite(offset) || originalPath.size() < 2) return;

    const std::size_t n = originalPath.size();
    const Vector3 p0 = originalPath[0], p1 = originalPath[1];
    const Vector3 pM = originalPath[n - 2], pL = originalPath[n - 1];
    const Vector3 nS = GetLineNormal(p1, p0);
    const Vector3 eS = GetLineExtension(p1, p0);
    const Vector3 nE = GetLineNormal(pM, pL);
    const Vector3 eE = GetLineExtension(pM, pL);
    const float o = offset;
    const Vector3 q1 = p0 - nS * o + eS * o;
    const Vector3 q2 = pL + nE * o + eE * o;
    const Vector3 q3 = p0 + nS * o + eS * o;
    const Vector3 q4 = pL - nE * o + eE * o;

    ClipperLib::ClipperOffset offsetter(kMiterLimit, kArcTolerance);
    offsetter.AddPath(ToGrid(originalPath), ClipperLib::jtMiter, ClipperLib::etOpenSquare);
    ClipperLib::Paths band;
    offsetter.Execute(band, static_cast<double>(offset) * 100.0);
    ClipperLib::CleanPolygons(band, kCleanDistance);

    const float y = p0.y;
    for (const ClipperLib::Path& polygon : band) {
        std::vector<Vector3> ring = FromGrid(polygon, y);
        if (!ClipperLib::Orientation(polygon)) {
            if (!ring.empty()) ring.push_back(ring.front());
            paths.push_back(std::move(ring));
            continue;
        }
        if (ring.empty()) continue;
        const std::size_t i1 = NearestVertex(ring, q1);
        const std::size_t i2 = NearestVertex(ring, q2);
        const std::size_t i3 = NearestVertex(ring, q3);
        const std::size_t i4 = NearestVertex(ring, q4);
        if (i1 != i2) paths.push_back(ForwardRun(ring, i1, i2));
        if (i4 != i3) paths.push_back(ForwardRun(ring, i4, i3));
    }
}

}  // namespace tarvisk
