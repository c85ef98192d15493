#pragma once

#include "engine/io/TempDirectory.h"
#include "geo/GeoFile.h"
#include "geo/GeoFrame.h"
#include "vehicle/SerializableUtmObject.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tarvisk::geotest {

namespace fs = std::filesystem;

// A work origin in zone 34 near Warsaw, east of the central meridian (so the frame is turned).
SerializableUtmObject WarsawOrigin();

void WriteText(const fs::path& path, std::string_view text);
std::string ReadText(const fs::path& path);
std::vector<std::uint8_t> ReadBytes(const fs::path& path);

// A ZIP package of (member name, bytes), built with libzip.
void WriteZip(const fs::path& path, const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& members);
// Every file of a folder under `prefix` + its name (optionally upper-cased), sorted by name.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> FolderMembers(const fs::path& folder,
                                                                             const std::string& prefix = "",
                                                                             bool upperCase = false);
std::vector<std::string> ZipNames(const fs::path& path);

// A Shapefile written with shapelib: polygons of one ring each (as given) or points, with a NAME
// column; `prj` written beside it when given.
struct ShapeSpec {
    int shapeType = 5;  // SHPT_POLYGON
    std::vector<std::vector<GeoCoordinate>> shapes;
    std::vector<std::string> names;
    std::optional<std::string> prj;
    std::optional<std::string> cpg;
    int dbfRecords = -1;  // -1: one per shape
};
void WriteShapefile(const fs::path& base, const ShapeSpec& spec);

// A shell command's exit status and standard output.
struct CommandResult {
    int status = -1;
    std::string out;
};
CommandResult RunCommand(const std::string& command);
bool HaveTool(const std::string& tool);
std::string Quote(const fs::path& path);

// The tarvisk-geo program beside the test programs (<build>/src/tools/tarvisk-geo); empty if absent.
fs::path GeoToolPath();

}  // namespace tarvisk::geotest
