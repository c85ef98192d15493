#pragma once

#include "geo/ExportHelper.h"
#include "geo/GeoFile.h"
#include "geo/GeoFrame.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvisk {

// Writes the selected boundaries, paths and points as up to three Shapefiles in WGS 84 ("areas",
// "paths", "points"), each with .shp, .shx, .dbf, .prj and a .cpg naming UTF-8, packed into one ZIP
// archive that replaces the target in one rename. Exterior rings are written clockwise.
class ShapefileExporter {
public:
    static constexpr std::string_view PrjText =
        "GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137,298.257223563]],"
        "PRIMEM[\"Greenwich\",0],UNIT[\"Degree\",0.0174532925199433]]";
    static constexpr std::size_t kNameBytes = 254;

    static std::optional<std::string> ExportToZip(const std::string& zipPath, const std::vector<ExportItem>* items,
                                                  const GeoFrame* frame);
    // The outline in longitude/latitude, closed, clockwise; none for fewer than 3 points.
    static std::optional<GeoGeometry> BuildPolygon(const std::optional<std::vector<engine::Vector3>>& outerRing,
                                                   const GeoFrame& frame);
};

}  // namespace tarvisk
