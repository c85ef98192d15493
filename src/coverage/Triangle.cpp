#include "coverage/Triangle.h"

#include <cmath>
#include <utility>

#include "guidance/Utils.h"

namespace tarvisk {

using engine::Vector3;

int Triangle::ClockwiseComparer::Compare(Vector3 first, Vector3 second) const {
    const Vector3 a = first - m_Origin;
    const Vector3 b = second - m_Origin;
    const double angleA = std::atan2(static_cast<double>(a.x), static_cast<double>(a.z));
    const double angleB = std::atan2(static_cast<double>(b.x), static_cast<double>(b.z));
    if (angleA < angleB) return -1;
    if (angleA > angleB) return 1;
    const float distanceA = a.sqrMagnitude();
    const float distanceB = b.sqrMagnitude();
    if (distanceA < distanceB) return -1;
    if (distanceA > distanceB) return 1;
    return 0;
}

Triangle::Triangle(Vector3 p1, Vector3 p2, Vector3 p3)
    : cwPoints(SortClockwise(p1, p2, p3)), origin(CalculateOrigin(p1, p2, p3)), radius(Vector3::Distance(p1, origin)) {}

std::span<Vector3> Triangle::SortClockwise(std::span<Vector3> points) {
    const ClockwiseComparer comparer(CalculateOrigin(points));
    for (std::size_t i = 1; i < points.size(); ++i) {
        const Vector3 moving = points[i];
        std::size_t j = i;
        for (; j > 0 && comparer.Compare(moving, points[j - 1]) < 0; --j) points[j] = points[j - 1];
        points[j] = moving;
    }
    return points;
}

std::array<Vector3, 3> Triangle::SortClockwise(Vector3 p1, Vector3 p2, Vector3 p3) {
    std::array<Vector3, 3> points{p1, p2, p3};
    SortClockwise(std::span<Vector3>(points));
    return points;
}

std::span<Vector3> Triangle::SortCounterClockwise(std::span<Vector3> points) {
    SortClockwise(points);
    if (!points.empty()) std::swap(points.front(), points.back());
    return points;
}

std::array<Vector3, 3> Triangle::SortCounterClockwise(Vector3 p1, Vector3 p2, Vector3 p3) {
    std::array<Vector3, 3> points{p1, p2, p3};
    SortCounterClockwise(std::span<Vector3>(points));
    return points;
}

Vector3 Triangle::CalculateOrigin(std::span<const Vector3> points) {
    if (points.size() != 3) return Vector3::zero();
    return CalculateOrigin(points[0], points[1], points[2]);
}

Vector3 Triangle::CalculateOrigin(Vector3 p1, Vector3 p2, Vector3 /*p3*/) { return (p1 + p2) / 2.0f; }

std::array<Vector3, 3> Triangle::GetCCwPoints() const {
    std::array<Vector3, 3> points = cwPoints;
    std::swap(points.front(), points.back());
    return points;
}

float Triangle::GetArea() const { return Utils::GetAreaOfConvexPolygon(cwPoints); }

}  // namespace tarvisk
