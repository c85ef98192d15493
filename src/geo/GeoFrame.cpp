#include "geo/GeoFrame.h"

#include <cmath>
#include <stdexcept>

namespace tarvisk {

GeoFrame::GeoFrame(const std::optional<SerializableUtmObject>& utmObject) {
    if (!utmObject) throw std::invalid_argument("utmObject");
    utm = *utmObject;
    const double gamma = Utils::OriginConvergence(utm);
    cos = std::cos(gamma);
    sin = -std::sin(gamma);
}

engine::Vector3 GeoFrame::UtmToWorld(double easting, double northing, float y) const {
    const double dE = easting - utm.EZero;
    const double dN = northing - utm.NZero;
    const double x = dE * cos - dN * sin;
    const double z = dN * cos + dE * sin;
    return {static_cast<float>(x), y, static_cast<float>(z)};
}

UtmCoordinates GeoFrame::WorldToUtm(engine::Vector3 point) const {
    const double x = point.x, z = point.z;
    return {cos * x + sin * z + utm.EZero, cos * z - sin * x + utm.NZero};
}

engine::Vector3 GeoFrame::LatLonToWorld(double latitude, double longitude, float y) const {
    // In the origin's own convention, so that a southern work's points need no false northing.
    const UtmCoordinates grid = Utils::LatLonToFrameUtm(latitude, longitude, utm);
    return UtmToWorld(grid.easting, grid.northing, y);
}

LatLon GeoFrame::WorldToLatLon(engine::Vector3 point) const {
    const UtmCoordinates grid = WorldToUtm(point);
    LatLon result;
    Utils::UtmToLatLon(grid.easting, grid.northing, utm.UtmZone, true, result.latitude, result.longitude);
    return result;
}

}  // namespace tarvisk
