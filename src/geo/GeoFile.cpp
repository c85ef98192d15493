#include "geo/GeoFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace tarvisk {

const char* GeoGeometryTypeName(GeoGeometryType type) {
    switch (type) {
    case GeoGeometryType::Point: return "Point";
    case GeoGeometryType::LineString: return "LineString";
    case GeoGeometryType::Polygon: return "Polygon";
    case GeoGeometryType::MultiPoint: return "MultiPoint";
    case GeoGeometryType::MultiLineString: return "MultiLineString";
    case GeoGeometryType::MultiPolygon: return "MultiPolygon";
    }
    return "Point";
}

std::string GeoGeometry::TypeName() const { return GeoGeometryTypeName(type); }

std::size_t GeoGeometry::CoordinateCount() const {
    std::size_t n = 0;
    for (const auto& member : members)
        for (const auto& path : member) n += path.size();
    return n;
}

double SignedRingArea(const GeoPath& ring) {
    const std::size_t n = ring.size();
    if (n < 3) return 0.0;
    // About the first point, so that large eastings and northings keep their precision.
    const GeoCoordinate o = ring[0];
    double twice = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const GeoCoordinate& a = ring[i];
        const GeoCoordinate& b = ring[(i + 1) % n];
        twice += (a.x - o.x) * (b.y - o.y) - (b.x - o.x) * (a.y - o.y);
    }
    return twice / 2.0;
}

bool RingClosed(const GeoPath& ring) { return !ring.empty() && ring.front() == ring.back(); }

void OrientRings(GeoGeometry& geometry, bool outerClockwise) {
    if (geometry.type != GeoGeometryType::Polygon && geometry.type != GeoGeometryType::MultiPolygon) return;
    for (auto& rings : geometry.members) {
        for (std::size_t i = 0; i < rings.size(); ++i) {
            const bool outer = i == 0;
            const double area = SignedRingArea(rings[i]);
            const bool clockwise = area < 0.0;
            const bool wantClockwise = outer == outerClockwise;
            if (area != 0.0 && clockwise != wantClockwise) std::reverse(rings[i].begin(), rings[i].end());
        }
    }
}

std::optional<std::string> GeoAttributeValue::Display() const {
    switch (kind) {
    case Kind::Missing: return std::nullopt;
    case Kind::Text:
    case Kind::Date: return text;
    case Kind::Logical: return logical ? "true" : "false";
    case Kind::Number: {
        if (!std::isfinite(number)) return std::nullopt;
        char buffer[64];
        auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, number);
        return std::string(buffer, end);
    }
    }
    return std::nullopt;
}

void GeoAttributes::Set(std::string key, GeoAttributeValue value) {
    for (auto& entry : entries) {
        if (entry.first == key) {
            entry.second = std::move(value);
            return;
        }
    }
    entries.emplace_back(std::move(key), std::move(value));
}

const GeoAttributeValue* GeoAttributes::Find(std::string_view key) const {
    for (const auto& entry : entries)
        if (entry.first == key) return &entry.second;
    return nullptr;
}

}  // namespace tarvisk
