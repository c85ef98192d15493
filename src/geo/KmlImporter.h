#pragma once

#include "geo/GeoFile.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct _xmlNode;

namespace tarvisk {

// Reads a .kml file, or the first .kml member of a .kmz archive, into point, line and polygon layers.
// The XML is parsed without DTD loading, entity substitution or network access, and text is taken
// from text and CDATA nodes only, so neither external nor nested entities are ever expanded.
// A file that cannot be read whole throws GeoImportError; nothing of it is kept.
class KmlImporter {
public:
    static constexpr std::string_view KML_NS = "http://www.opengis.net/kml/2.2";

    static std::vector<Layer> LoadFromFile(const std::string& filePath);
    // The same on text already read; `filePath` names the layers and the log lines.
    static std::vector<Layer> LoadFromText(std::string_view text, const std::string& filePath);
    static std::optional<std::string> ExtractKmlFromKmz(const std::string& kmzPath);
    static std::optional<std::string> ExtractKmlFromKmzBytes(std::vector<std::uint8_t> bytes, const std::string& kmzPath);
    static std::vector<GeoCoordinate> ParseCoordinatesString(std::string_view coordsText);

    static _xmlNode* FindChild(_xmlNode* parent, std::string_view localName);
    static std::vector<_xmlNode*> FindChildren(_xmlNode* parent, std::string_view localName);
    static std::string GetChildText(_xmlNode* parent, std::string_view localName);
    static std::string InnerText(_xmlNode* node);
};

}  // namespace tarvisk
