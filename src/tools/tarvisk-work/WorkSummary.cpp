#include "tools/tarvisk-work/WorkSummary.h"

#include "guidance/Utils.h"
#include "storage/WorkDataMigration.h"

#include <cmath>
#include <cstdio>

namespace tarvisk::tools {

namespace {

std::string Format(const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

std::string Hectares(double squareMetres) { return Format("%.3f", squareMetres / 10000.0) + " ha"; }

template <class T>
std::string Count(const std::optional<std::vector<T>>& list) {
    return list ? std::to_string(list->size()) : "none (absent)";
}

// Vertices of encoded mesh data as the mesh reader would take them, without its log lines.
std::size_t MeshVertices(const std::optional<std::vector<std::uint8_t>>& mesh) {
    if (!mesh || mesh->size() < 30) return 0;
    std::size_t size = (*mesh)[4] == 1 ? 6 : (*mesh)[4] == 3 ? 11 : 0;
    if (size == 0) return 0;
    std::size_t n = (mesh->size() - 29) / size;
    return n - n % 3;
}

} // namespace

std::string WorkSummary::Text(const WorkData& work, const std::string& fileName) {
    std::string text = "Work file: " + fileName + "\n";
    text += "Written by app version: " + work.appVersion.value_or("unknown") + "\n";
    text += "Frame version: " + std::to_string(work.frameVersion) +
            (work.frameVersion >= WorkDataMigration::currentFrameVersion ? " (current frame)\n"
             : !work.utmObject ? " (no origin, nothing to convert)\n"
             : std::isfinite(Utils::OriginConvergence(*work.utmObject))
                 ? " (legacy frame, converted when the work is opened)\n"
                 : " (legacy frame; its origin gives no grid convergence, so it cannot be converted)\n");
    if (work.utmObject) {
        const SerializableUtmObject& utm = *work.utmObject;
        LatLon origin = Utils::OriginLatLon(utm);
        text += "Origin: UTM zone " + std::to_string(utm.UtmZone) + ", easting " + Format("%.3f", utm.EZero) +
                " m, northing " + Format("%.3f", utm.NZero) + " m" + (utm.IsSouthern() ? " (southern hemisphere)" : "") + "\n";
        text += "Origin latitude, longitude: " + Format("%.7f", origin.latitude) + ", " + Format("%.7f", origin.longitude) + "\n";
    } else {
        text += "Origin: none recorded\n";
    }
    std::size_t vertices = 0;
    double worked = 0.0;
    if (work.cultivationList)
        for (const SerializableCultivationObject& pass : *work.cultivationList) {
            vertices += MeshVertices(pass.meshData);
            worked += pass.totalArea;
        }
    text += "Reference lines: " + Count(work.refPathList) + "\n";
    text += "Field boundaries: " + Count(work.areaObjectList) + "\n";
    text += "Coverage passes: " + Count(work.cultivationList) + " (" + std::to_string(vertices) + " mesh vertices)\n";
    text += "Points: " + Count(work.pointList) + "\n";
    text += "Exclusion areas: " + Count(work.excludedList) + "\n";
    text += "Worked area: " + Hectares(worked) + "\n";
    if (work.areaObjectList && !work.areaObjectList->empty()) {
        text += "Boundaries:\n";
        for (const SerializableAreaObject& area : *work.areaObjectList)
            text += "  - " + area.name.value_or("(no name)") + ": " + Hectares(area.area2DValue) + "\n";
    }
    return text;
}

} // namespace tarvisk::tools
