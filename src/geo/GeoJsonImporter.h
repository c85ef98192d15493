#pragma once

#include "geo/GeoFile.h"

#include <string>
#include <string_view>
#include <vector>

namespace tarvisk {

// Reads RFC 7946 GeoJSON (a feature collection, one feature or one bare geometry) into point, line and
// polygon layers. The document is parsed as JSON, so members may come in any order; property values
// are kept as text: strings as their value, numbers, true, false and null as written in JSON, arrays
// and objects as compact JSON. Nesting beyond kMaxDepth and text that is not JSON throw GeoImportError.
class GeoJsonImporter {
public:
    static constexpr int kMaxDepth = 64;

    static std::vector<Layer> LoadFromFile(const std::string& filePath);
    static std::vector<Layer> LoadFromText(std::string_view text, const std::string& filePath);
};

}  // namespace tarvisk
