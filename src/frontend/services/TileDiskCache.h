#pragma once

#include "frontend/services/TileKey.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace tarvisk::frontend {

// Fetched map tiles kept on disk, one file a tile ("<zoom>/<x>/<y>.tile") under the cache folder, within a
// size limit: the tiles used longest ago go first. A tile older than the expiry is still served, marked
// stale, so that a map without network shows what it last had while a fresh copy is asked for.
// Thread-safe: the decoding workers read it, the main loop writes it.
class TileDiskCache {
public:
    struct Entry {
        std::string bytes;
        bool stale = false;
    };

    TileDiskCache(std::filesystem::path folder, std::int64_t maxBytes, std::chrono::seconds maxAge);

    std::optional<Entry> Get(const TileKey& key);
    // Replaces the tile atomically; a failed write leaves the cache as it was.
    bool Put(const TileKey& key, const std::string& bytes);

    std::int64_t SizeBytes() const;
    std::size_t TileCount() const;
    std::filesystem::path PathOf(const TileKey& key) const;

private:
    struct Item {
        std::int64_t size = 0;
        std::list<TileKey>::iterator use;
    };
    void Scan();
    void Touch(Item& item, const TileKey& key);
    void EvictOverLimit();
    void Forget(const TileKey& key);

    const std::filesystem::path folder;
    const std::int64_t maxBytes;
    const std::chrono::seconds maxAge;
    mutable std::mutex mutex;
    std::unordered_map<TileKey, Item, TileKeyHash> items;
    std::list<TileKey> uses;  // front: used last
    std::int64_t totalBytes = 0;
};

}  // namespace tarvisk::frontend
