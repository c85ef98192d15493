/*
 * Builds a KML document in memory from the selected items and then writes it to disk in one go.
 * Export checks its input, picks the selected items and calls BuildDocument, which sorts them by
 * kind and appends one folder per kind that has items. The placemark writers all append to the
 * same string, so the order of calls is the order of the file. They refer to the shared styles by
 * id, and every position passes through WriteLonLat. Failures from building or writing are logged
 * and end as an empty result.
 */
#include "geo/KmlExporter.h"

#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "geo/GeoIo.h"

#include <exception>
#include <stdexcept>

namespace tarvisk {

namespace {

// The ids must match the styleUrl values in the placemark writers. KML colours are written alpha,
// blue, green, red: ff0000ff is opaque red, ff00ff00 opaque green, and 4d0000ff red with an alpha
// of 77 out of 255, about 30 percent.
void WriteStyles(std::string& sb) {
    sb += "<Style id=\"areaStyle\">\n";
    sb += "<LineStyle><color>ff0000ff</color><width>2</width></LineStyle>\n";
    sb += "<PolyStyle><color>4d0000ff</color></PolyStyle>\n";
    sb += "</Style>\n";
    sb += "<Style id=\"pathStyle\">\n";
    sb += "<LineStyle><color>ff00ff00</color><width>2</width></LineStyle>\n";
    sb += "</Style>\n";
    sb += "<Style id=\"pointStyle\">\n";
    sb += "<IconStyle><color>ff0000ff</color><scale>1.0</scale></IconStyle>\n";
    sb += "</Style>\n";
}

// Vector3ToWgs84 fills latitude before longitude, but KML wants longitude first, so the order is
// swapped on writing. Longitude 16.5 and latitude 48.25 give 16.500000000,48.250000000,0 with the
// altitude fixed at zero.
void WriteLonLat(std::string& sb, engine::Vector3 p, const GeoFrame& frame) {
    double lat = 0.0, lon = 0.0;
    ExportHelper::Vector3ToWgs84(p, frame, lat, lon);
    sb += KmlExporter::FormatCoord(lon);
    sb += ',';
    sb += KmlExporter::FormatCoord(lat);
    sb += ",0";
}

// Spaces separate the positions, so there must be none inside one. With closeRing the first
// position is written again at the end, as a KML ring requires: A, B, C becomes A B C A. An empty
// list writes nothing.
void WriteCoordinateList(std::string& sb, const std::vector<engine::Vector3>& points, const GeoFrame& frame, bool closeRing) {
    for (const auto& p : points) {
        WriteLonLat(sb, p, frame);
        sb += ' ';
    }
    if (closeRing && !points.empty()) WriteLonLat(sb, points.front(), frame);
}

// Needs AreaData to be set; BuildDocument passes no area without it.
void WriteAreaPlacemark(std::string& sb, const ExportItem& item, const GeoFrame& frame) {
    const auto& area = *item.AreaData;
    sb += "<Placemark>\n";
    sb += "<name>" + KmlExporter::EscapeXml(item.Name) + "</name>\n";
    sb += "<styleUrl>#areaStyle</styleUrl>\n";
    sb += "<description>Area: " + geoio::FormatFixed(area.area2DValue, 1) + " m\xC2\xB2</description>\n";
    sb += "<Polygon>\n";
    sb += "<outerBoundaryIs><LinearRing><coordinates>\n";
    // Takes the place of a missing outline, so the placemark is still written, with an empty
    // coordinate list.
    static const std::vector<engine::Vector3> none;
    WriteCoordinateList(sb, area.outlinePoints ? *area.outlinePoints : none, frame, true);
    sb += "</coordinates></LinearRing></outerBoundaryIs>\n";
    sb += "</Polygon>\n";
    sb += "</Placemark>\n";
}

void WritePathPlacemark(std::string& sb, const ExportItem& item, const GeoFrame& frame) {
    const auto& path = *item.PathData;
    // A LineString needs two positions, so a shorter path writes nothing. This comes before the
    // first append, so no half-open element is left in the document.
    if (!path.mainPath || path.mainPath->size() < 2) return;
    sb += "<Placemark>\n";
    sb += "<name>" + KmlExporter::EscapeXml(item.Name) + "</name>\n";
    sb += "<styleUrl>#pathStyle</styleUrl>\n";
    sb += "<LineString><coordinates>\n";
    WriteCoordinateList(sb, *path.mainPath, frame, false);
    sb += "</coordinates></LineString>\n";
    sb += "</Placemark>\n";
}

// Needs PointData to be set, which BuildDocument has checked.
void WritePointPlacemark(std::string& sb, const ExportItem& item, const GeoFrame& frame) {
    sb += "<Placemark>\n";
    sb += "<name>" + KmlExporter::EscapeXml(item.Name) + "</name>\n";
    sb += "<styleUrl>#pointStyle</styleUrl>\n";
    sb += "<Point><coordinates>";
    WriteLonLat(sb, item.PointData->position, frame);
    sb += "</coordinates></Point>\n";
    sb += "</Placemark>\n";
}

}  // namespace

// A degree of latitude is about 111 km, so the ninth decimal stands for roughly 0.1 mm.
std::string KmlExporter::FormatCoord(double value) { return geoio::FormatFixed(value, 9); }

// One pass over the input, so the ampersands it inserts are not escaped again: a<b & c becomes
// a&lt;b &amp; c. The escaped characters are all ASCII, so the bytes of longer UTF-8 characters
// pass through unchanged.
std::string KmlExporter::EscapeXml(const std::optional<std::string>& text) {
    if (!text || text->empty()) return {};
    std::string out;
    out.reserve(text->size());
    for (char c : *text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string KmlExporter::BuildDocument(const std::vector<ExportItem>& selected, const GeoFrame& frame) {
    // Pointers into selected, which outlives them. Items keep their order within a kind; one whose
    // data does not match its type is left out.
    std::vector<const ExportItem*> areas, paths, points;
    for (const auto& item : selected) {
        if (item.Type == ExportItem::ItemType::Area && item.AreaData) areas.push_back(&item);
        else if (item.Type == ExportItem::ItemType::Path && item.PathData) paths.push_back(&item);
        else if (item.Type == ExportItem::ItemType::Point && item.PointData) points.push_back(&item);
    }
    std::string sb;
    sb += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    sb += "<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n";
    sb += "<Document>\n";
    sb += "<name>Tarvisk Export</name>\n";
    WriteStyles(sb);
    if (!areas.empty()) {
        sb += "<Folder>\n<name>Areas</name>\n";
        for (const auto* item : areas) WriteAreaPlacemark(sb, *item, frame);
        sb += "</Folder>\n";
    }
    if (!paths.empty()) {
        sb += "<Folder>\n<name>Paths</name>\n";
        for (const auto* item : paths) WritePathPlacemark(sb, *item, frame);
        sb += "</Folder>\n";
    }
    if (!points.empty()) {
        sb += "<Folder>\n<name>Points</name>\n";
        for (const auto* item : points) WritePointPlacemark(sb, *item, frame);
        sb += "</Folder>\n";
    }
    sb += "</Document>\n";
    sb += "</kml>\n";
    return sb;
}

std::optional<std::string> KmlExporter::Export(const std::string& filePath, const std::vector<ExportItem>* items,
                                               const GeoFrame* frame) {
    if (!items || !frame) {
        engine::Log::Error("KmlExporter: items or UTM object is null");
        return std::nullopt;
    }
    const auto selected = ExportHelper::GetSelectedItems(*items);
    if (selected.empty()) {
        engine::Log::Warning("KmlExporter: no items selected for export");
        return std::nullopt;
    }
    try {
        // The document is complete before the file is touched, so an error while building it
        // leaves an existing file as it was.
        const std::string document = BuildDocument(selected, *frame);
        // A failed write is turned into an exception, so it is logged and returned in the same way
        // as an error from building.
        if (auto result = engine::Files::WriteAtomically(filePath, document); !result) throw std::runtime_error(result.error);
        engine::Log::Info("KmlExporter: exported to " + filePath);
        return filePath;
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("KmlExporter: export failed: ") + e.what());
        return std::nullopt;
    }
}

}  // namespace tarvisk
