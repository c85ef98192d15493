/*
 * Answers tile and metadata lookups from an SQLite file over one read-only connection. The
 * constructor either leaves db open or closes it, nulls it and records the reason in error, and
 * both lookups return nothing while db is null. Each lookup prepares its own statement under the
 * mutex and copies the value out before that statement is finalised.
 */
#include "frontend/services/MbTilesFile.h"

#include <sqlite3.h>

namespace tarvisk::frontend {
namespace {

// One prepared statement, finalised however the lookup ends.
struct Statement {
    sqlite3_stmt* handle = nullptr;
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &handle, nullptr); }
    ~Statement() { sqlite3_finalize(handle); }
};

std::optional<std::string> Blob(sqlite3_stmt* statement) {
    if (sqlite3_step(statement) != SQLITE_ROW) return std::nullopt;
    const void* data = sqlite3_column_blob(statement, 0);
    const int size = sqlite3_column_bytes(statement, 0);
    if (!data || size <= 0) return std::nullopt;
    return std::string(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

}  // namespace

MbTilesFile::MbTilesFile(const std::filesystem::path& path) {
    const std::string name = path.string();
    if (sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
        // A failed open can still leave a connection to close, and its message must be copied
        // before that.
        error = db ? sqlite3_errmsg(db) : "cannot open";
        sqlite3_close(db);
        db = nullptr;
        return;
    }
    // Prepared but never stepped: preparing alone fails when the table or one of these columns is
    // missing.
    Statement check(db, "SELECT zoom_level, tile_column, tile_row, tile_data FROM tiles LIMIT 0");
    if (!check.handle) {
        error = "no tile table: " + std::string(sqlite3_errmsg(db));
        sqlite3_close(db);
        db = nullptr;
    }
}

MbTilesFile::~MbTilesFile() { sqlite3_close(db); }

std::optional<std::string> MbTilesFile::Get(const TileKey& key) {
    if (!db || key.zoom < 0 || key.zoom > 30) return std::nullopt;
    std::lock_guard lock(mutex);
    // Declared after the lock, so it is finalised before the mutex is released.
    Statement statement(db, "SELECT tile_data FROM tiles WHERE zoom_level = ? AND tile_column = ? AND tile_row = ?");
    if (!statement.handle) return std::nullopt;
    const std::int64_t rows = std::int64_t{1} << key.zoom;
    sqlite3_bind_int(statement.handle, 1, key.zoom);
    sqlite3_bind_int64(statement.handle, 2, key.x);
    // Flips the row to the table's count from the south: zoom 3 has 8 rows, so y 0 looks up row 7.
    sqlite3_bind_int64(statement.handle, 3, rows - 1 - key.y);
    return Blob(statement.handle);
}

std::optional<std::string> MbTilesFile::Metadata(const std::string& name) {
    if (!db) return std::nullopt;
    std::lock_guard lock(mutex);
    Statement statement(db, "SELECT value FROM metadata WHERE name = ?");
    if (!statement.handle) return std::nullopt;
    sqlite3_bind_text(statement.handle, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(statement.handle) != SQLITE_ROW) return std::nullopt;
    const unsigned char* text = sqlite3_column_text(statement.handle, 0);
    return text ? std::optional<std::string>(reinterpret_cast<const char*>(text)) : std::nullopt;
}

}  // namespace tarvisk::frontend
