#include "guidance/Utils.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>

#include "engine/math/LineUtility.h"

namespace tarvisk {

using engine::Vector3;

namespace {

constexpr double kMiterLimit = 2.0;
constexpr double kArcTolerance = 0.25;
// Metres: small beside the centimetre grid.
constexpr float kSimplifyTolerance = 0.002f;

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

// The line as the offset sees it, on the centimetre grid. Points that lie within kSimplifyTolerance of
// the line through the points kept around them are left out: a line recorded every half metre bends
// so gently that most of its points add nothing but work for the library. The first two and the last
// two points are always kept, so the end caps are those of the line itself. Coordinates are rounded
// to the nearest centimetre rather than truncated: truncation moves a point up to 1.4 cm towards
// the origin, which with the rounding of the library's output puts the lines more than 2 cm off the
// parallel; rounding moves it at most 0.7 cm.
ClipperLib::Path ToOffsetGrid(std::span<const Vector3> line) {
    std::vector<Vector3> kept;
    const std::size_t n = line.size();
    if (n > 4) {
        engine::LineUtility::Simplify(line.subspan(1, n - 2), kSimplifyTolerance, kept);
        kept.insert(kept.begin(), line.front());
        kept.push_back(line.back());
    } else {
        kept.assign(line.begin(), line.end());
    }
    ClipperLib::Path grid;
    grid.reserve(kept.size());
    for (Vector3 p : kept) {
        grid.push_back({static_cast<ClipperLib::cInt>(std::llround(static_cast<double>(p.x) * 100.0)),
                        static_cast<ClipperLib::cInt>(std::llround(static_cast<double>(p.z) * 100.0))});
    }
    return grid;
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

    ClipperLib::Path grid = ToOffsetGrid(originalPath);

    // The library sweeps along grid y, and its cost grows with the edges a sweep line crosses: a line
    // running mostly east-west is offset with x and y swapped.
    double alongX = 0.0, alongY = 0.0;
    for (std::size_t i = 0; i + 1 < grid.size(); ++i) {
        const double dx = std::fabs(static_cast<double>(grid[i + 1].X - grid[i].X));
        const double dy = std::fabs(static_cast<double>(grid[i + 1].Y - grid[i].Y));
        const double length = std::hypot(dx, dy);
        if (length > 0.0) {
            alongX += dx / length;
            alongY += dy / length;
        }
    }
    const bool swapped = alongX > alongY;
    if (swapped) {
        for (ClipperLib::IntPoint& p : grid) std::swap(p.X, p.Y);
    }
    ClipperLib::ClipperOffset offsetter(kMiterLimit, kArcTolerance);
    offsetter.AddPath(grid, ClipperLib::jtMiter, ClipperLib::etOpenSquare);
    ClipperLib::Paths band;
    offsetter.Execute(band, static_cast<double>(offset) * 100.0);
    // Swapping back mirrors the outlines, which reverses their orientation; reversing them restores it.
    if (swapped) {
        for (ClipperLib::Path& polygon : band) {
            for (ClipperLib::IntPoint& p : polygon) std::swap(p.X, p.Y);
            std::reverse(polygon.begin(), polygon.end());
        }
    }
    // The band is not cleaned: the union leaves no spikes worth removing, and cleaning drops vertex
    // after vertex where the line bends gently, leaving chords far off the parallel.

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
