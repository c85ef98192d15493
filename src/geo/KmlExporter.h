#pragma once

#include "geo/ExportHelper.h"
#include "geo/GeoFrame.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tarvisk {

// Writes the selected boundaries, paths and points as one KML 2.2 document (plain text, UTF-8).
class KmlExporter {
public:
    // The path on success, none on failure (logged).
    static std::optional<std::string> Export(const std::string& filePath, const std::vector<ExportItem>* items,
                                             const GeoFrame* frame);
    static std::string BuildDocument(const std::vector<ExportItem>& selected, const GeoFrame& frame);
    static std::string FormatCoord(double value);
    static std::string EscapeXml(const std::optional<std::string>& text);
};

}  // namespace tarvisk
