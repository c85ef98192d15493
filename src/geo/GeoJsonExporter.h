#pragma once

#include "geo/ExportHelper.h"
#include "geo/GeoFrame.h"

#include <optional>
#include <string>
#include <vector>

namespace tarvisk {

// Writes the selected boundaries, paths and points as one GeoJSON feature collection in WGS 84, UTF-8
// with a byte-order mark. Polygon rings are written counter-clockwise, as RFC 7946 asks.
class GeoJsonExporter {
public:
    static std::optional<std::string> Export(const std::string& filePath, const std::vector<ExportItem>* items,
                                             const GeoFrame* frame);
    static std::string BuildDocument(const std::vector<ExportItem>& selected, const GeoFrame& frame);
    // A JSON string literal; none gives null. Every control character is escaped.
    static std::string JsonString(const std::optional<std::string>& value);
};

}  // namespace tarvisk
