// tarvisk-geo: geo files as the import and export see them, to check a file before it goes to the
// tractor.
//
//   tarvisk-geo inspect FILE     what the importer makes of FILE (.kml, .kmz, .geojson, .json, or a
//                                zipped Shapefile package), as JSON on the standard output
//   tarvisk-geo convert IN OUT   imports IN and writes it as the export does, in the format OUT's
//                                extension names (.kml, .geojson or .json, .zip for Shapefiles);
//                                what the work objects cannot carry (holes, multi-part features
//                                split) is listed on the error output
//
// A file the importer refuses gives one line on the error output and exit status 1; a wrong command
// line gives the usage and 2.

#include "tools/tarvisk-geo/GeoInspect.h"

#include "engine/log/Log.h"
#include "engine/log/LogCapture.h"
#include "geo/GeoFileManager.h"
#include "geo/GeoFrame.h"
#include "geo/GeoIo.h"
#include "geo/GeoJsonExporter.h"
#include "geo/KmlExporter.h"
#include "geo/ShapefileExporter.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

namespace {

using namespace tarvisk;

int Usage() {
    std::fputs("usage: tarvisk-geo inspect FILE\n"
               "       tarvisk-geo convert IN OUT   (OUT ending .kml, .geojson, .json or .zip)\n",
               stderr);
    return 2;
}

std::string LastProblem(const engine::LogCapture& log) {
    std::string problem;
    for (const auto& line : log.Lines())
        if (line.level != engine::LogLevel::Info) problem = line.text;
    return problem;
}

int Inspect(const std::string& path) {
    engine::LogCapture log;
    auto file = GeoFileManager::LoadFile(path);
    if (!file) {
        std::fprintf(stderr, "tarvisk-geo: %s: no such file\n", path.c_str());
        return 1;
    }
    const std::string json = tools::InspectJson(*file, log.Lines());
    std::fwrite(json.data(), 1, json.size(), stdout);
    return 0;
}

int Convert(const std::string& in, const std::string& out) {
    const std::string extension = geoio::ToLower(std::filesystem::path(out).extension().string());
    if (extension != ".kml" && extension != ".geojson" && extension != ".json" && extension != ".zip") return Usage();
    engine::LogCapture log;
    auto file = GeoFileManager::LoadFile(in);
    if (!file) {
        std::fprintf(stderr, "tarvisk-geo: %s: no such file\n", in.c_str());
        return 1;
    }
    for (const auto& line : log.Lines())
        if (line.level != engine::LogLevel::Info) std::fprintf(stderr, "tarvisk-geo: %s\n", line.text.c_str());
    auto work = tools::ToExportItems(*file);
    if (work.items.empty()) {
        std::fprintf(stderr, "tarvisk-geo: %s: nothing to write (no feature with coordinates)\n", in.c_str());
        return 1;
    }
    for (const auto& note : work.lost) std::fprintf(stderr, "tarvisk-geo: %s\n", note.c_str());
    log.Clear();
    const GeoFrame frame(*work.origin);
    std::optional<std::string> written;
    if (extension == ".kml") written = KmlExporter::Export(out, &work.items, &frame);
    else if (extension == ".zip") written = ShapefileExporter::ExportToZip(out, &work.items, &frame);
    else written = GeoJsonExporter::Export(out, &work.items, &frame);
    if (!written) {
        std::fprintf(stderr, "tarvisk-geo: %s\n", LastProblem(log).c_str());
        return 1;
    }
    std::printf("%s: %zu objects\n", out.c_str(), work.items.size());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    engine::Log::SetConsoleEnabled(false);
    try {
        if (argc == 3 && std::string(argv[1]) == "inspect") return Inspect(argv[2]);
        if (argc == 4 && std::string(argv[1]) == "convert") return Convert(argv[2], argv[3]);
        return Usage();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tarvisk-geo: %s\n", e.what());
        return 1;
    }
}
