#pragma once

#include "geo/GeoFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tarvisk {

// Reads every Shapefile of a ZIP package into one layer each, in WGS 84. A Shapefile's companions
// (.shx, .dbf, .prj, .cpg) are the members beside its .shp (same folder in the archive, same base
// name, the extension's letter case ignored). Members are never extracted under their own names: each
// Shapefile is unpacked into a fresh scratch folder under fixed names, and the folder is removed
// whatever happens. Text columns are read in the code page the .cpg names, else as UTF-8.
// A package that cannot be read whole throws GeoImportError with one line; no layer of it is kept.
class ShapefilePackageLoader {
public:
    static constexpr std::size_t kMaxPrjBytes = 64 * 1024;

    static std::vector<Layer> LoadFromZip(const std::string& zipPath);
    static std::vector<Layer> LoadFromZipBytes(std::vector<std::uint8_t> bytes, const std::string& zipPath);
};

}  // namespace tarvisk
