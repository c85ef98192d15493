#pragma once

#include <array>
#include <span>

#include "engine/math/Vector3.h"

namespace tarvisk {

// Orders triangle corners clockwise seen from above (increasing angle from +z towards +x about an
// origin), which makes a triangle face up.
class Triangle {
public:
    using Vector3 = engine::Vector3;

    // Orders points by their angle about m_Origin, measured from +z towards +x; equal angles put
    // the point nearer the origin first; points with equal angle and distance compare equal.
    class ClockwiseComparer {
    public:
        Vector3 m_Origin;

        ClockwiseComparer() = default;
        explicit ClockwiseComparer(Vector3 origin) : m_Origin(origin) {}

        Vector3 GetOrigin() const { return m_Origin; }
        void SetOrigin(Vector3 origin) { m_Origin = origin; }

        // Negative, zero or positive as first comes before, with or after second.
        int Compare(Vector3 first, Vector3 second) const;
        bool operator()(Vector3 first, Vector3 second) const { return Compare(first, second) < 0; }
    };

    std::array<Vector3, 3> cwPoints;
    Vector3 origin;
    // Distance of the first given corner from origin.
    float radius = 0.0f;

    Triangle(Vector3 p1, Vector3 p2, Vector3 p3);

    // Sorts in place about CalculateOrigin(points) and returns the same points. Stable and
    // allocation-free, as coverage sorts two triangles per strip step.
    static std::span<Vector3> SortClockwise(std::span<Vector3> points);
    static std::array<Vector3, 3> SortClockwise(Vector3 p1, Vector3 p2, Vector3 p3);
    // Clockwise, then first and last swapped.
    static std::span<Vector3> SortCounterClockwise(std::span<Vector3> points);
    static std::array<Vector3, 3> SortCounterClockwise(Vector3 p1, Vector3 p2, Vector3 p3);

    // For exactly three points the midpoint of the first two (it lies on the triangle, so sorting
    // about it follows the outline); for any other count (0, 0, 0).
    static Vector3 CalculateOrigin(std::span<const Vector3> points);
    static Vector3 CalculateOrigin(Vector3 p1, Vector3 p2, Vector3 p3);

    const std::array<Vector3, 3>& GetCwPoints() const { return cwPoints; }
    std::array<Vector3, 3> GetCCwPoints() const;
    // Horizontal area in m².
    float GetArea() const;
};

}  // namespace tarvisk
