#include "mapview/MapUtmProjection.h"

#include "engine/log/Log.h"

#include <proj.h>

#include <cmath>
#include <string>

namespace tarvisk {

struct MapUtmProjection::Handles {
    PJ_CONTEXT* context = nullptr;
    PJ* transform = nullptr;
    ~Handles() {
        if (transform) proj_destroy(transform);
        if (context) proj_context_destroy(context);
    }
};

MapUtmProjection::~MapUtmProjection() = default;

std::shared_ptr<const MapUtmProjection> MapUtmProjection::Build(std::int32_t zone) {
    if (zone < 1 || zone > 60) return nullptr;
    std::shared_ptr<MapUtmProjection> result(new MapUtmProjection());
    result->handles = std::make_unique<Handles>();
    Handles& h = *result->handles;
    h.context = proj_context_create();
    if (!h.context) return nullptr;
    proj_context_set_enable_network(h.context, 0);
    const std::string target = "EPSG:" + std::to_string(32600 + zone);
    PJ* raw = proj_create_crs_to_crs(h.context, "EPSG:4326", target.c_str(), nullptr);
    if (!raw) {
        engine::Log::Warning("Coordinate system not supported: " + target);
        return nullptr;
    }
    // Longitude first on the way in, easting first on the way out, whatever the systems' own order.
    h.transform = proj_normalize_for_visualization(h.context, raw);
    proj_destroy(raw);
    if (!h.transform) {
        engine::Log::Warning("Coordinate system not supported: " + target);
        return nullptr;
    }
    return result;
}

bool MapUtmProjection::Transform(std::vector<Point>& points) const {
    if (points.empty()) return true;
    static_assert(sizeof(Point) == 2 * sizeof(double));
    const std::size_t stride = sizeof(Point);
    proj_trans_generic(handles->transform, PJ_FWD, &points[0].x, stride, points.size(), &points[0].y, stride,
                       points.size(), nullptr, 0, 0, nullptr, 0, 0);
    bool all = true;
    for (const Point& p : points) all = all && std::isfinite(p.x) && std::isfinite(p.y);
    return all;
}

}  // namespace tarvisk
