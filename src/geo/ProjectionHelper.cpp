/*
 * Builds PROJ transforms between coordinate systems, applies them to geometries and turns
 * geometries placed in the world into engine vectors. Both builders follow one path: open a
 * context, create a transformation, put its axes in x-first order, and store the result in a
 * Handles object that keeps it together with its context. A geometry goes through
 * ReprojectGeometry to reach WGS 84, then TransformGeometry to reach the frame, and then one of
 * the Vector3 helpers. A transform that cannot be built comes back as null, while a coordinate
 * that cannot be transformed throws.
 */
#include "geo/ProjectionHelper.h"

#include "engine/log/Log.h"
#include "guidance/Utils.h"

#include <proj.h>

#include <cmath>

namespace tarvisk {

namespace {

// PROJ reports why it refused a definition through its log, not through the error number alone.
void RememberMessage(void* data, int level, const char* message) {
    // A newer error overwrites the older one, so Reason() reports the latest. Messages of other
    // levels are dropped.
    if (level == PJ_LOG_ERROR && message) *static_cast<std::string*>(data) = message;
}

// A PROJ context and the error text its log callback writes. PROJ holds the address of
// lastMessage, so a Context must stay where it was constructed. ctx may be null, and callers test
// it before use.
struct Context {
    PJ_CONTEXT* ctx = nullptr;
    std::string lastMessage;
    Context() : ctx(proj_context_create()) {
        if (!ctx) return;
        proj_log_func(ctx, &lastMessage, RememberMessage);
        // With the network off, PROJ works with the grids installed locally and downloads none, so
        // building a transform does not wait on a server.
        proj_context_set_enable_network(ctx, 0);
    }
    ~Context() {
        if (ctx) proj_context_destroy(ctx);
    }
    // Prefers the logged text, then the text of the context's error number, then the caller's
    // fallback, so that a failure has some explanation even when PROJ logged nothing.
    std::string Reason(const char* fallback) const {
        if (!lastMessage.empty()) return lastMessage;
        const int err = proj_context_errno(ctx);
        if (err != 0) return proj_context_errno_string(ctx, err);
        return fallback;
    }
};

// Owns one PJ, which may be null. Copying is deleted so that proj_destroy runs once for each
// object.
struct Pj {
    PJ* p = nullptr;
    explicit Pj(PJ* p) : p(p) {}
    ~Pj() {
        if (p) proj_destroy(p);
    }
    Pj(const Pj&) = delete;
    Pj& operator=(const Pj&) = delete;
};

}  // namespace

// The destructor body runs before the members are destroyed, so the transform is released while
// the context it was created in is still alive.
struct CoordinateTransform::Handles {
    Context context;
    PJ* transform = nullptr;
    ~Handles() {
        if (transform) proj_destroy(transform);
    }
};

CoordinateTransform::~CoordinateTransform() = default;

bool CoordinateTransform::Transform(std::vector<GeoCoordinate>& coordinates) const {
    if (coordinates.empty()) return true;
    // The strides below walk the vector as interleaved doubles, which holds only while a
    // coordinate is exactly x and y with no padding.
    static_assert(sizeof(GeoCoordinate) == 2 * sizeof(double));
    double* xs = &coordinates[0].x;
    double* ys = &coordinates[0].y;
    const std::size_t stride = sizeof(GeoCoordinate);
    // x and y are read from the same array, one double apart, with a stride of 16 bytes for 8-byte
    // doubles. Height and time are passed as null with a count of 0.
    proj_trans_generic(handles->transform, PJ_FWD, xs, stride, coordinates.size(), ys, stride, coordinates.size(),
                       nullptr, 0, 0, nullptr, 0, 0);
    // PROJ marks a failed point with an infinite value, so the results are checked rather than the
    // returned count. The other points of the vector have been overwritten by then.
    for (const auto& c : coordinates)
        if (!std::isfinite(c.x) || !std::isfinite(c.y)) return false;
    return true;
}

std::shared_ptr<const CoordinateTransform> ProjectionHelper::TryBuildTransformationToWgs84(std::string_view prjText,
                                                                                          std::string& error) {
    error.clear();
    // Declared before the Pj holders, so on every early return they are destroyed first and the
    // context last.
    std::shared_ptr<CoordinateTransform> result(new CoordinateTransform());
    result->handles = std::make_unique<CoordinateTransform::Handles>();
    Context& c = result->handles->context;
    if (!c.ctx) {
        error = "cannot start the coordinate system library";
        return nullptr;
    }
    const std::string text(prjText);
    // PROJ takes a C string and would silently stop at the first NUL, reading just the front part
    // of the definition.
    if (text.find('\0') != std::string::npos) {
        error = "the definition holds a NUL character";
        return nullptr;
    }
    Pj source(proj_create(c.ctx, text.c_str()));
    // PROJ also creates objects that are not coordinate systems, such as ellipsoids or pipelines;
    // those are turned away here.
    if (!source.p || !proj_is_crs(source.p)) {
        error = c.Reason("not a coordinate system definition");
        return nullptr;
    }
    // PROJ may log an error for a source it still accepts. Clearing it keeps that text out of the
    // reasons given below.
    c.lastMessage.clear();
    Pj target(proj_create(c.ctx, std::string(Wgs84Wkt).c_str()));
    if (!target.p) {
        error = c.Reason("cannot define WGS 84");
        return nullptr;
    }
    Pj raw(proj_create_crs_to_crs_from_pj(c.ctx, source.p, target.p, nullptr, nullptr));
    if (!raw.p) {
        error = c.Reason("no transformation to WGS 84");
        return nullptr;
    }
    // Easting before northing and longitude before latitude, whatever the definitions say.
    PJ* normalised = proj_normalize_for_visualization(c.ctx, raw.p);
    if (!normalised) {
        error = c.Reason("cannot normalise the axis order");
        return nullptr;
    }
    // The normalised PJ is an object of its own, so raw, source and target can be destroyed at the
    // end of this function.
    result->handles->transform = normalised;
    return result;
}

std::shared_ptr<const CoordinateTransform> ProjectionHelper::BuildTransformationToWgs84(
    const std::optional<std::string>& prjText) {
    if (!prjText || prjText->empty()) return nullptr;
    std::string error;
    auto transform = TryBuildTransformationToWgs84(*prjText, error);
    if (!transform) engine::Log::Warning("Coordinate system not supported: " + error);
    return transform;
}

std::shared_ptr<const CoordinateTransform> ProjectionHelper::BuildTransformationToUTM(std::int32_t zone, bool north) {
    if (zone < 1 || zone > 60) return nullptr;
    // The EPSG codes of the UTM zones are a base plus the zone: zone 33 gives 32600 + 33 =
    // EPSG:32633 in the north and 32700 + 33 = EPSG:32733 in the south.
    const std::string target = "EPSG:" + std::to_string((north ? 32600 : 32700) + zone);
    std::shared_ptr<CoordinateTransform> result(new CoordinateTransform());
    result->handles = std::make_unique<CoordinateTransform::Handles>();
    Context& c = result->handles->context;
    Pj raw(c.ctx ? proj_create_crs_to_crs(c.ctx, "EPSG:4326", target.c_str(), nullptr) : nullptr);
    // Longitude first on the way in, easting first on the way out, whatever the systems' own order.
    PJ* normalised = raw.p ? proj_normalize_for_visualization(c.ctx, raw.p) : nullptr;
    if (!normalised) {
        engine::Log::Warning("Coordinate system not supported: " + target);
        return nullptr;
    }
    result->handles->transform = normalised;
    return result;
}

std::optional<std::string> ProjectionHelper::ToEsriWkt(std::string_view definition) {
    Context c;
    if (!c.ctx) return std::nullopt;
    const std::string text(definition);
    Pj crs(proj_create(c.ctx, text.c_str()));
    if (!crs.p || !proj_is_crs(crs.p)) return std::nullopt;
    const char* options[] = {"MULTILINE=NO", nullptr};
    const char* wkt = proj_as_wkt(c.ctx, crs.p, PJ_WKT1_ESRI, options);
    if (!wkt) return std::nullopt;
    // The text PROJ returned belongs to crs and goes away with it, so it is copied before the
    // return.
    return std::string(wkt);
}

std::optional<GeoGeometry> ProjectionHelper::ReprojectGeometry(const GeoGeometry& geom,
                                                               const CoordinateTransform* transform) {
    if (!transform) return std::nullopt;
    GeoGeometry copy = geom;
    for (auto& member : copy.members)
        for (auto& path : member)
            if (!transform->Transform(path))
                throw GeoImportError("a coordinate cannot be transformed to WGS 84 (outside the coordinate system's area)");
    return copy;
}

GeoGeometry ProjectionHelper::TransformGeometry(const GeoGeometry& geom, const GeoFrame& frame) {
    GeoGeometry copy = geom;
    for (auto& member : copy.members)
        for (auto& path : member)
            for (auto& c : path) {
                // The frame takes latitude first, while geometries hold longitude in x, hence c.y
                // before c.x. The height is fixed at 0 and the resulting w.y is dropped.
                const engine::Vector3 w = frame.LatLonToWorld(c.y, c.x, 0.0f);
                c = {w.x, w.z};
            }
    return copy;
}

// One coordinate out of range is enough for false. A geometry without coordinates gives true, and
// small projected values can pass as degrees, so this is a plausibility test and no proof.
bool ProjectionHelper::LooksLikeWgs84(const GeoGeometry* geom) {
    if (!geom) return false;
    for (const auto& member : geom->members)
        for (const auto& path : member)
            for (const auto& c : path)
                if (!Utils::IsValidLongitude(c.x) || !Utils::IsValidLatitude(c.y)) return false;
    return true;
}

// Ring 0 is the exterior and the following rings are its holes. Other geometry types, MultiPolygon
// included, give an empty result. Stored y becomes world z, with height 0.
std::vector<std::vector<engine::Vector3>> ProjectionHelper::GeometryPolygonsToVector3(const GeoGeometry& geom) {
    std::vector<std::vector<engine::Vector3>> rings;
    if (geom.type != GeoGeometryType::Polygon || geom.members.empty()) return rings;
    for (const auto& ring : geom.members[0]) {
        std::vector<engine::Vector3> points;
        points.reserve(ring.size());
        for (const auto& c : ring) points.emplace_back(static_cast<float>(c.x), 0.0f, static_cast<float>(c.y));
        rings.push_back(std::move(points));
    }
    return rings;
}

std::vector<engine::Vector3> ProjectionHelper::GeometryLineStringToVector3(const GeoGeometry& geom) {
    std::vector<engine::Vector3> points;
    if (geom.type != GeoGeometryType::LineString || geom.members.empty() || geom.members[0].empty()) return points;
    for (const auto& c : geom.members[0][0]) points.emplace_back(static_cast<float>(c.x), 0.0f, static_cast<float>(c.y));
    return points;
}

engine::Vector3 ProjectionHelper::GeometryPointToVector3(const GeoGeometry& geom) {
    if (geom.type != GeoGeometryType::Point || geom.Empty()) return {};
    const GeoCoordinate c = geom.members[0][0][0];
    return {static_cast<float>(c.x), 0.0f, static_cast<float>(c.y)};
}

}  // namespace tarvisk
