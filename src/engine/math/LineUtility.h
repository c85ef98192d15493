#pragma once

#include <span>
#include <vector>

#include "engine/math/Vector3.h"

namespace tarvisk::engine {

// Polyline simplification by the Ramer–Douglas–Peucker method.
class LineUtility {
public:
    LineUtility() = delete;

    // Replaces out by the points of the line that are needed to stay within tolerance metres of it:
    // the first and the last point always, in their order, and every point farther than tolerance
    // (3-D distance to the segment between the points kept on either side). Lines of fewer than 3
    // points are copied. Distances are to the segment, not its infinite line, so a line that turns
    // back on itself keeps its turning point, and a closed line (last point = first) keeps its far
    // side. A tolerance of 0 or less (or NaN) drops only points lying exactly on the line.
    // out may be the vector that points views.
    static void Simplify(std::span<const Vector3> points, float tolerance, std::vector<Vector3>& out);
};

}  // namespace tarvisk::engine
