#include "geo/GeoJsonExporter.h"

#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "geo/GeoIo.h"
#include "guidance/Utils.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace tarvisk {

namespace {

void WriteCoordinate(std::string& sb, engine::Vector3 p, const GeoFrame& frame) {
    double lat = 0.0, lon = 0.0;
    ExportHelper::Vector3ToWgs84(p, frame, lat, lon);
    sb += '[';
    sb += geoio::FormatFixed(lon, 9);
    sb += ", ";
    sb += geoio::FormatFixed(lat, 9);
    sb += ']';
}

void WritePointGeometry(std::string& sb, const SerializablePointObject& point, const GeoFrame& frame) {
    sb += "{\n";
    sb += "        \"type\": \"Point\",\n";
    sb += "        \"coordinates\": ";
    WriteCoordinate(sb, point.position, frame);
    sb += "\n      }";
}

void WriteLineStringGeometry(std::string& sb, const SerializableReferencePath& path, const GeoFrame& frame) {
    if (!path.mainPath || path.mainPath->size() < 2) {
        sb += "null";
        return;
    }
    sb += "{\n";
    sb += "        \"type\": \"LineString\",\n";
    sb += "        \"coordinates\": [";
    bool first = true;
    for (const auto& p : *path.mainPath) {
        if (!first) sb += ", ";
        first = false;
        WriteCoordinate(sb, p, frame);
    }
    sb += "]\n      }";
}

void WritePolygonGeometry(std::string& sb, const SerializableAreaObject& area, const GeoFrame& frame) {
    if (!area.outlinePoints || area.outlinePoints->size() < 3) {
        sb += "null";
        return;
    }
    // The exterior ring counter-clockwise (RFC 7946); world x is east and z north, as on a map.
    std::vector<engine::Vector3> ring = *area.outlinePoints;
    if (Utils::GetPolygonArea(ring) < 0.0) std::reverse(ring.begin(), ring.end());
    sb += "{\n";
    sb += "        \"type\": \"Polygon\",\n";
    sb += "        \"coordinates\": [[";
    for (const auto& p : ring) {
        WriteCoordinate(sb, p, frame);
        sb += ", ";
    }
    WriteCoordinate(sb, ring.front(), frame);
    sb += "]]\n      }";
}

void WriteFeature(std::string& sb, const ExportItem& item, const GeoFrame& frame) {
    sb += "    {\n";
    sb += "      \"type\": \"Feature\",\n";
    sb += "      \"geometry\": ";
    switch (item.Type) {
    case ExportItem::ItemType::Point: WritePointGeometry(sb, *item.PointData, frame); break;
    case ExportItem::ItemType::Path: WriteLineStringGeometry(sb, *item.PathData, frame); break;
    case ExportItem::ItemType::Area: WritePolygonGeometry(sb, *item.AreaData, frame); break;
    }
    sb += ",\n";
    sb += "      \"properties\": {\n";
    sb += "        \"name\": " + GeoJsonExporter::JsonString(item.Name) + ",\n";
    switch (item.Type) {
    case ExportItem::ItemType::Point: sb += "        \"type\": \"point\"\n"; break;
    case ExportItem::ItemType::Path:
        sb += "        \"type\": \"path\",\n";
        sb += "        \"offset\": " + geoio::FormatFixed(item.PathData->offset, 2) + "\n";
        break;
    case ExportItem::ItemType::Area:
        sb += "        \"type\": \"area\",\n";
        sb += "        \"area_m2\": " + geoio::FormatFixed(item.AreaData->area2DValue, 2) + "\n";
        break;
    }
    sb += "      }\n";
    sb += "    }";
}

bool HasData(const ExportItem& item) {
    switch (item.Type) {
    case ExportItem::ItemType::Area: return item.AreaData.has_value();
    case ExportItem::ItemType::Path: return item.PathData.has_value();
    case ExportItem::ItemType::Point: return item.PointData.has_value();
    }
    return false;
}

}  // namespace

std::string GeoJsonExporter::JsonString(const std::optional<std::string>& value) {
    if (!value) return "null";
    std::string out = "\"";
    for (char ch : *value) {
        const auto c = static_cast<unsigned char>(ch);
        switch (ch) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7F) {
                static const char hex[] = "0123456789abcdef";
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 0xF];
            } else {
                out += ch;
            }
        }
    }
    out += '"';
    return out;
}

std::string GeoJsonExporter::BuildDocument(const std::vector<ExportItem>& selected, const GeoFrame& frame) {
    std::string sb = "{\n";
    sb += "  \"type\": \"FeatureCollection\",\n";
    sb += "  \"features\": [\n";
    std::vector<const ExportItem*> items;
    for (const auto& item : selected)
        if (HasData(item)) items.push_back(&item);
    for (std::size_t i = 0; i < items.size(); ++i) {
        WriteFeature(sb, *items[i], frame);
        sb += i + 1 < items.size() ? ",\n" : "\n";
    }
    sb += "  ]\n";
    sb += "}\n";
    return sb;
}

std::optional<std::string> GeoJsonExporter::Export(const std::string& filePath, const std::vector<ExportItem>* items,
                                                   const GeoFrame* frame) {
    if (!items || !frame) {
        engine::Log::Error("GeoJsonExporter: items or UTM object is null");
        return std::nullopt;
    }
    const auto selected = ExportHelper::GetSelectedItems(*items);
    if (selected.empty()) {
        engine::Log::Warning("GeoJsonExporter: no items selected for export");
        return std::nullopt;
    }
    try {
        const std::string document = "\xEF\xBB\xBF" + BuildDocument(selected, *frame);
        if (auto result = engine::Files::WriteAtomically(filePath, document); !result) throw std::runtime_error(result.error);
        engine::Log::Info("GeoJsonExporter: exported to " + filePath);
        return filePath;
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("GeoJsonExporter: export failed: ") + e.what());
        return std::nullopt;
    }
}

}  // namespace tarvisk
