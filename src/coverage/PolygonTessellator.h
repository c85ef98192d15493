#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace tarvisk {

// Triangulates a polygon with holes in the ground plane (x, z) for field boundaries, exclusion
// areas and imported polygons.
class PolygonTessellator {
public:
    using Vector2 = engine::Vector2;
    using Vector3 = engine::Vector3;
    // One contour vertex as the tessellator takes it: (x, z, 0).
    using ContourVertex = std::array<double, 3>;

    PolygonTessellator() = delete;

    // Fills the ground-plane region inside mainPoints and outside the holes (even-odd rule; a hole
    // ring needs more than 2 points to count) with triangles. On success returns true with
    // vertices (x, 0, z), three indices per triangle (clockwise seen from above, so facing up) and
    // uvs (x, z); only vertices that some triangle uses are returned. On failure returns false with
    // all three empty and logs an error: too few main points, more than meshPointLimit vertices, or
    // a polygon the tessellator cannot handle.
    static bool TessellatePolygon(std::span<const Vector3> mainPoints,
                                  std::span<const std::vector<Vector3>> holesPoints, std::vector<Vector3>& vertices,
                                  std::vector<std::int32_t>& indices, std::vector<Vector2>& uvs,
                                  std::int32_t meshPointLimit);

    // (x, z) of every point.
    static std::vector<Vector2> CastPolygonPoints(std::span<const Vector3> polygon);
    static std::vector<ContourVertex> ToContour(std::span<const Vector2> points);
};

}  // namespace tarvisk
