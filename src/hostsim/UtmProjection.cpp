#include "hostsim/UtmProjection.h"

#include <proj.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace tarvisk::hostsim {

UtmProjection::UtmProjection() : context(proj_context_create()) {
    if (!context) throw std::runtime_error("PROJ: cannot create a context");
}

UtmProjection::~UtmProjection() {
    for (auto& [key, transform] : transforms) proj_destroy(transform);
    proj_context_destroy(context);
}

std::int32_t UtmProjection::ZoneOf(double longitude) {
    const double wrapped = longitude - 360.0 * std::floor((longitude + 180.0) / 360.0);  // [-180, 180)
    const auto zone = static_cast<std::int32_t>(std::floor((wrapped + 180.0) / 6.0)) + 1;
    return std::min(zone, 60);
}

PJ* UtmProjection::Transform(std::int32_t zone, bool north) {
    if (zone < 1 || zone > 60) throw std::runtime_error("UTM zone out of range: " + std::to_string(zone));
    const auto key = std::make_pair(zone, north);
    if (auto it = transforms.find(key); it != transforms.end()) return it->second;

    const std::string target = "EPSG:" + std::to_string((north ? 32600 : 32700) + zone);
    PJ* raw = proj_create_crs_to_crs(context, "EPSG:4326", target.c_str(), nullptr);
    if (!raw)
        throw std::runtime_error("PROJ: no transformation to " + target + ": " +
                                 proj_context_errno_string(context, proj_context_errno(context)));
    // EPSG:4326 is latitude first; this makes it longitude, latitude.
    PJ* normalised = proj_normalize_for_visualization(context, raw);
    proj_destroy(raw);
    if (!normalised) throw std::runtime_error("PROJ: cannot normalise the axis order for " + target);
    transforms.emplace(key, normalised);
    return normalised;
}

UtmProjection::Grid UtmProjection::ToUtm(Geographic point, std::int32_t zone, bool north) {
    PJ* transform = Transform(zone, north);
    const PJ_COORD out = proj_trans(transform, PJ_FWD, proj_coord(point.longitude, point.latitude, 0.0, 0.0));
    if (!std::isfinite(out.xy.x) || !std::isfinite(out.xy.y))
        throw std::runtime_error("PROJ: cannot project the point to UTM");
    return {out.xy.x, out.xy.y};
}

UtmProjection::Geographic UtmProjection::ToGeographic(Grid point, std::int32_t zone, bool north) {
    PJ* transform = Transform(zone, north);
    const PJ_COORD out = proj_trans(transform, PJ_INV, proj_coord(point.easting, point.northing, 0.0, 0.0));
    if (!std::isfinite(out.xy.x) || !std::isfinite(out.xy.y))
        throw std::runtime_error("PROJ: cannot take the UTM point back to latitude/longitude");
    return {out.xy.y, out.xy.x};
}

double UtmProjection::Convergence(Geographic point, std::int32_t zone, bool north) {
    // The grid direction of a short step along the meridian, centred on the point.
    constexpr double step = 1e-5;  // degrees of latitude, about a metre
    const Grid a = ToUtm({point.latitude - step, point.longitude}, zone, north);
    const Grid b = ToUtm({point.latitude + step, point.longitude}, zone, north);
    return std::atan2(-(b.easting - a.easting), b.northing - a.northing);
}

}  // namespace tarvisk::hostsim
