#include "guidance/Utils.h"

#include <cmath>
#include <stdexcept>

namespace tarvisk {

using engine::Vector2;
using engine::Vector3;

namespace {

// Vertices closer than this (grid units) to a neighbour, or to the line of their neighbours, are dropped.
constexpr double kCleanDistance = 1.415;
constexpr double kMiterLimit = 2.0;
constexpr double kArcTolerance = 0.25;
// 2 cm on the grid: the float 0.02 scaled in double, as the outline has always been grown.
constexpr double kOutlineGrowth = static_cast<double>(0.02f) * 100.0;

}  // namespace

ClipperLib::IntPoint Utils::ToGrid(Vector3 point) {
    return {static_cast<ClipperLib::cInt>(point.x * gridScale), static_cast<ClipperLib::cInt>(point.z * gridScale)};
}

ClipperLib::Path Utils::ToGrid(std::span<const Vector3> points) {
    ClipperLib::Path grid;
    grid.reserve(points.size());
    for (Vector3 p : points) grid.push_back(ToGrid(p));
    return grid;
}

Vector3 Utils::FromGrid(const ClipperLib::IntPoint& point, float y) {
    return {static_cast<float>(point.X) / gridScale, y, static_cast<float>(point.Y) / gridScale};
}

std::vector<Vector3> Utils::FromGrid(const ClipperLib::Path& points, float y) {
    std::vector<Vector3> world;
    world.reserve(points.size());
    for (const ClipperLib::IntPoint& p : points) world.push_back(FromGrid(p, y));
    return world;
}

float Utils::GetAreaOfConvexPolygon(std::span<const Vector3> points) {
    const std::size_t n = points.size();
    float sum = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        const Vector3& a = points[i];
        const Vector3& b = points[(i + 1) % n];
        sum += a.x * b.z - b.x * a.z;
    }
    return std::fabs(0.5f * sum);
}

double Utils::GetPolygonArea(std::span<const Vector3> poly) {
    return ClipperLib::Area(ToGrid(poly)) / 10000.0;
}

float Utils::GetAreaOutlinePath(std::vector<Vector3>& path, std::span<const Vector3> originalPath) {
    ClipperLib::Path grid = ToGrid(originalPath);

    ClipperLib::Path cleaned;
    ClipperLib::CleanPolygon(grid, cleaned, kCleanDistance);
    ClipperLib::Paths simple;
    ClipperLib::SimplifyPolygon(cleaned, simple, ClipperLib::pftEvenOdd);

    ClipperLib::ClipperOffset offsetter(kMiterLimit, kArcTolerance);
    offsetter.AddPaths(simple, ClipperLib::jtSquare, ClipperLib::etClosedLine);
    ClipperLib::Paths grown;
    offsetter.Execute(grown, kOutlineGrowth);
    ClipperLib::CleanPolygons(grown, kCleanDistance);

    ClipperLib::Path outline;
    double area = GetBiggestAreaPolygon(outline, grown);
    const ClipperLib::Path& appended = area > 0.0 ? outline : grid;
    if (!appended.empty()) {
        const float y = originalPath.front().y;
        path.reserve(path.size() + appended.size());
        for (const ClipperLib::IntPoint& p : appended) path.push_back(FromGrid(p, y));
    }
    return area > 0.0 ? static_cast<float>(area / 10000.0) : 0.0f;
}

std::vector<Vector3> Utils::GetAreaOutlinePath(std::span<const Vector3> originalPath) {
    std::vector<Vector3> path;
    GetAreaOutlinePath(path, originalPath);
    return path;
}

double Utils::GetBiggestAreaPolygon(ClipperLib::Path& result, const ClipperLib::Paths& polygons) {
    double best = 0.0;
    for (const ClipperLib::Path& polygon : polygons) {
        double a = ClipperLib::Area(polygon);
        if (a > best) {
            best = a;
            result = polygon;
        }
    }
    return best;
}

Vector2 Utils::GetCentroid(std::span<const Vector2> poly) {
    const std::size_t n = poly.size();
    float area = 0.0f, sx = 0.0f, sy = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        const Vector2& p = poly[i];
        const Vector2& q = poly[i == 0 ? n - 1 : i - 1];
        float c = p.x * q.y - q.x * p.y;
        area += c;
        sx += c * (p.x + q.x);
        sy += c * (p.y + q.y);
    }
    if (std::fabs(area) < 1e-7f) {
        if (n == 0) throw std::out_of_range("GetCentroid of a degenerate polygon needs at least one point");
        return poly[0];
    }
    return {sx / (3.0f * area), sy / (3.0f * area)};
}

Vector3 Utils::GetCenterPoint(std::span<const Vector3> points) {
    if (points.empty()) return Vector3::zero();
    std::vector<Vector2> flat;
    flat.reserve(points.size());
    for (Vector3 p : points) flat.push_back(Vector3ToXZPlane(p));
    Vector2 c = GetCentroid(flat);
    return {c.x, points[0].y, c.y};
}

float Utils::CalculatePerimeter(std::span<const Vector3> points) {
    if (points.size() < 2) return 0.0f;
    float sum = 0.0f;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) sum += Vector3::Distance(points[i], points[i + 1]);
    return sum + Vector3::Distance(points.back(), points.front());
}

}  // namespace tarvisk
