#pragma once

#include "engine/math/Vector3.h"
#include "geo/GeoFile.h"
#include "geo/GeoFrame.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvisk {

// A coordinate transform between two systems (PROJ underneath), with geographic coordinates as
// (longitude, latitude) and projected ones as (easting, northing), whatever the systems' own axis
// order. One object is used by one thread at a time.
class CoordinateTransform {
public:
    ~CoordinateTransform();
    CoordinateTransform(const CoordinateTransform&) = delete;
    CoordinateTransform& operator=(const CoordinateTransform&) = delete;

    // Transforms the pairs in place; false when one cannot be transformed (it is then left infinite).
    bool Transform(std::vector<GeoCoordinate>& coordinates) const;

private:
    friend class ProjectionHelper;
    CoordinateTransform() = default;
    struct Handles;
    std::unique_ptr<Handles> handles;
};

class ProjectionHelper {
public:
    // The fixed WGS 84 definition the layers are transformed to.
    static constexpr std::string_view Wgs84Wkt =
        "GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563]],PRIMEM[\"Greenwich\",0],"
        "UNIT[\"degree\",0.0174532925199433]]";

    // From the system a WKT text (any dialect PROJ reads: ESRI .prj, WKT1, WKT2) describes to WGS 84
    // geographic; none for an empty text, or when PROJ cannot use it (logged as "Coordinate system not
    // supported: " and the reason).
    static std::shared_ptr<const CoordinateTransform> BuildTransformationToWgs84(const std::optional<std::string>& prjText);
    // The same failure as a message, for callers that report it themselves; nothing on success.
    static std::shared_ptr<const CoordinateTransform> TryBuildTransformationToWgs84(std::string_view prjText,
                                                                                   std::string& error);
    // WGS 84 geographic → WGS 84 / UTM of `zone` (1–60), in its northern form when `north` (no false
    // northing, so a southern northing is negative, as the work frame keeps it); none for a zone out of
    // range or when PROJ cannot build it (logged as "Coordinate system not supported: ").
    static std::shared_ptr<const CoordinateTransform> BuildTransformationToUTM(std::int32_t zone, bool north);
    // The definition as ESRI WKT (what a .prj holds), or none when PROJ cannot read it.
    static std::optional<std::string> ToEsriWkt(std::string_view definition);

    // Copy with every coordinate transformed; none without a transform. Throws GeoImportError when a
    // coordinate cannot be transformed.
    static std::optional<GeoGeometry> ReprojectGeometry(const GeoGeometry& geom, const CoordinateTransform* transform);
    // Copy of a WGS 84 geometry placed in the frame: x = world x, y = world z.
    static GeoGeometry TransformGeometry(const GeoGeometry& geom, const GeoFrame& frame);

    static bool LooksLikeWgs84(const GeoGeometry* geom);

    // On geometries placed in the world (TransformGeometry).
    static std::vector<std::vector<engine::Vector3>> GeometryPolygonsToVector3(const GeoGeometry& geom);
    static std::vector<engine::Vector3> GeometryLineStringToVector3(const GeoGeometry& geom);
    static engine::Vector3 GeometryPointToVector3(const GeoGeometry& geom);
};

}  // namespace tarvisk
