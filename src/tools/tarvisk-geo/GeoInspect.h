#pragma once

#include "engine/log/LogCapture.h"
#include "geo/ExportHelper.h"
#include "geo/GeoFile.h"

#include <optional>
#include <string>
#include <vector>

namespace tarvisk::tools {

// What the importer made of a file, as JSON: per layer its name, geometry type, projection text and
// notes, per feature the geometry type, the ring sizes of each of its members, its first and last
// coordinate (longitude, latitude) and its attributes in order; then the log lines of the load.
std::string InspectJson(const GeoFile& file, const std::vector<engine::LogLine>& log);

// The file's features as the work objects an export takes: polygons as boundaries (exterior rings;
// each member of a multi-polygon its own), lines as reference paths, points as points, all in a frame
// anchored at the first coordinate. What cannot be carried over is listed in `lost`.
struct ConvertedWork {
    std::optional<SerializableUtmObject> origin;
    std::vector<ExportItem> items;
    std::vector<std::string> lost;
};
ConvertedWork ToExportItems(const GeoFile& file);

}  // namespace tarvisk::tools
