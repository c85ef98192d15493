#include "hostsim/FrameMapper.h"

#include <cmath>
#include <numbers>

namespace tarvisk::hostsim {

namespace {

// The northern form of a zone, carried on past the equator: the app's form of every northing.
constexpr bool north = true;

}  // namespace

FrameMapper::FrameMapper(UtmProjection& projection, const Scenario::Origin& origin) : projection(projection) {
    const std::int32_t zone = origin.utmZone > 0 ? origin.utmZone : UtmProjection::ZoneOf(origin.longitude);
    const UtmProjection::Geographic anchor{origin.latitude, origin.longitude};
    const UtmProjection::Grid grid = projection.ToUtm(anchor, zone, north);
    scenarioOrigin = {zone, grid.easting, grid.northing};
    scenarioConvergence = projection.Convergence(anchor, zone, north);
    workOrigin = scenarioOrigin;
    workConvergence = scenarioConvergence;
}

void FrameMapper::SetWorkOrigin(const WorkOrigin& origin) {
    if (origin == workOrigin) return;
    const UtmProjection::Geographic anchor =
        projection.ToGeographic({origin.easting, origin.northing}, origin.zone, north);
    workConvergence = projection.Convergence(anchor, origin.zone, north);
    workOrigin = origin;
}

UtmProjection::Grid FrameMapper::ToWorkZone(double x, double y) {
    const double c = std::cos(scenarioConvergence);
    const double s = std::sin(scenarioConvergence);
    const UtmProjection::Grid grid{scenarioOrigin.easting + x * c - y * s, scenarioOrigin.northing + y * c + x * s};
    if (workOrigin.zone == scenarioOrigin.zone) return grid;
    return projection.ToUtm(projection.ToGeographic(grid, scenarioOrigin.zone, north), workOrigin.zone, north);
}

FrameMapper::Pose FrameMapper::ToWork(double x, double y, double yaw) {
    const double c = std::cos(workConvergence);
    const double s = std::sin(workConvergence);
    auto toWork = [&](UtmProjection::Grid g) {
        const double de = g.easting - workOrigin.easting;
        const double dn = g.northing - workOrigin.northing;
        return std::pair{de * c + dn * s, dn * c - de * s};
    };
    const auto [wx, wz] = toWork(ToWorkZone(x, y));
    // The heading through a point a metre ahead, so that it turns with the frames as well.
    const auto [ax, az] = toWork(ToWorkZone(x + std::cos(yaw), y + std::sin(yaw)));
    return {wx, wz, std::atan2(az - wz, ax - wx) * 180.0 / std::numbers::pi};
}

}  // namespace tarvisk::hostsim
