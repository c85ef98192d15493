#pragma once

#include "frontend/services/TileKey.h"

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

struct sqlite3;

namespace tarvisk::frontend {

// An offline tile set a user copied onto the tablet: an SQLite file with the usual "tiles" table (rows
// counted from the south) and an optional "metadata" table. Opened read-only; never written.
// Thread-safe.
class MbTilesFile {
public:
    explicit MbTilesFile(const std::filesystem::path& path);
    ~MbTilesFile();
    MbTilesFile(const MbTilesFile&) = delete;
    MbTilesFile& operator=(const MbTilesFile&) = delete;

    bool IsOpen() const { return db != nullptr; }
    // Why the file could not be used, when it could not.
    const std::string& Error() const { return error; }
    std::optional<std::string> Get(const TileKey& key);
    // A metadata value ("attribution", "name", ...), when the file has one.
    std::optional<std::string> Metadata(const std::string& name);

private:
    sqlite3* db = nullptr;
    std::string error;
    std::mutex mutex;
};

}  // namespace tarvisk::frontend
