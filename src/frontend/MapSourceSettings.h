#pragma once

#include "engine/io/DataDirectory.h"
#include "frontend/services/QtMapTileRenderer.h"

#include <filesystem>

namespace tarvisk::frontend {

// Where the desktop's map tiles come from, decided by what the user put in the data directory (the
// settings file is not involved, so other programs that read it are not either):
//   "MapTiles/"            the disk cache of fetched tiles;
//   "offline-map.mbtiles"  an offline tile file copied there before going to a field without coverage;
//                          without it the demo file that comes with the program (when there is one);
//   "map-source.json"      {"urlTemplate": "https://…/{z}/{x}/{y}.png", "attribution": "…"}; without it,
//                          or with an empty template, nothing is fetched from the network.
// A file that cannot be read is logged once and left out; the map then shows what the rest gives.
struct MapSourceSettings {
    static constexpr const char* cacheFolderName = "MapTiles";
    static constexpr const char* offlineFileName = "offline-map.mbtiles";
    static constexpr const char* sourceFileName = "map-source.json";

    static MapTileSourceConfig Load(const engine::DataDirectory& dataDirectory,
                                    const std::filesystem::path& demoFile);
};

}  // namespace tarvisk::frontend
