/*
 * Builds the map's tile configuration from the files found in the data directory. The cache folder
 * and the offline file are settled first and the tile server last, and each early return hands
 * back what was gathered so far, so a bad source file costs the server but not the offline map.
 */
#include "frontend/MapSourceSettings.h"

#include "engine/log/Log.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <system_error>

namespace tarvisk::frontend {
namespace {

// Checked before the file is read into memory whole: 65536 bytes still pass, 65537 do not.
constexpr std::uintmax_t kMaxSourceFileBytes = 64 * 1024;

// With the error_code overload a path that cannot be examined counts as no file instead of
// throwing.
bool IsFile(const std::filesystem::path& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

}  // namespace

MapTileSourceConfig MapSourceSettings::Load(const engine::DataDirectory& dataDirectory,
                                            const std::filesystem::path& demoFile) {
    MapTileSourceConfig config;
    config.cacheFolder = dataDirectory.Resolve(cacheFolderName);
    const std::filesystem::path own = dataDirectory.Resolve(offlineFileName);
    if (IsFile(own)) config.offlineFile = own;
    else if (IsFile(demoFile)) config.offlineFile = demoFile;

    const std::filesystem::path source = dataDirectory.Resolve(sourceFileName);
    // Having no source file is a normal setup, so nothing is logged.
    if (!IsFile(source)) return config;
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(source, error);
    if (error || size > kMaxSourceFileBytes) {
        engine::Log::Warning("MapSourceSettings: " + source.string() + " is not a map source file; no tile server");
        return config;
    }
    std::ifstream in(source, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // The last two arguments turn exceptions off and allow comments in the file; a syntax error
    // comes back as a discarded value.
    const nlohmann::json json = nlohmann::json::parse(text.str(), nullptr, false, true);
    if (json.is_discarded() || !json.is_object()) {
        engine::Log::Warning("MapSourceSettings: " + source.string() + " is not valid JSON; no tile server");
        return config;
    }
    // The type is tested first because get<std::string>() throws on a number or an object.
    if (const auto url = json.find("urlTemplate"); url != json.end() && url->is_string())
        config.urlTemplate = url->get<std::string>();
    if (const auto credit = json.find("attribution"); credit != json.end() && credit->is_string())
        config.attribution = credit->get<std::string>();
    return config;
}

}  // namespace tarvisk::frontend
