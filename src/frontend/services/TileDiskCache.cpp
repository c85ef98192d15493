/*
 * Keeps tile files on disk within a byte limit and drops the least recently used ones first. An
 * index in memory mirrors the folder: items maps a key to its size and its place in uses, whose
 * front is the latest use, and totalBytes is the sum of the sizes. The constructor fills the index
 * through Scan, after which Get and Put keep it in step with the files. The public methods take
 * the mutex; the private helpers do not and rely on the caller holding it.
 */
#include "frontend/services/TileDiskCache.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>
#include <vector>

namespace tarvisk::frontend {
namespace {

std::optional<std::int32_t> Number(const std::string& text) {
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number: "12a", "-1", an empty name and a value too large for 32
    // bits are all refused.
    if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
    return value;
}

}  // namespace

TileDiskCache::TileDiskCache(std::filesystem::path folder, std::int64_t maxBytes, std::chrono::seconds maxAge)
    : folder(std::move(folder)), maxBytes(maxBytes), maxAge(maxAge) {
    // Needs no lock, as no other thread can know the object yet.
    Scan();
}

std::filesystem::path TileDiskCache::PathOf(const TileKey& key) const {
    // Zoom 17, x 5, y 9 becomes 17/5/9.tile under the folder; Scan reads the key back from these
    // three names.
    return folder / std::to_string(key.zoom) / std::to_string(key.x) / (std::to_string(key.y) + ".tile");
}

// The tiles a previous run left, oldest use first by their file times.
void TileDiskCache::Scan() {
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) return;
    std::vector<std::pair<std::filesystem::file_time_type, std::pair<TileKey, std::int64_t>>> found;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        // A partial file left by an interrupted Put ends in ".part" and is passed over here.
        if (!it->is_regular_file(error) || it->path().extension() != ".tile") continue;
        const auto y = Number(it->path().stem().string());
        const auto x = Number(it->path().parent_path().filename().string());
        const auto zoom = Number(it->path().parent_path().parent_path().filename().string());
        // Depth 0 is the folder itself, so zoom/x/y.tile sits at depth 2.
        if (!x || !y || !zoom || it.depth() != 2) continue;
        const auto size = static_cast<std::int64_t>(it->file_size(error));
        if (error) continue;
        found.push_back({it->last_write_time(error), {TileKey{*zoom, *x, *y}, size}});
    }
    // Newest first, so that push_back leaves the oldest at the back, where eviction starts. These
    // are write times: Get does not change them, so reads of an earlier run do not count.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [time, tile] : found) {
        uses.push_back(tile.first);
        items[tile.first] = Item{tile.second, std::prev(uses.end())};
        totalBytes += tile.second;
    }
    // The limit may be smaller than what the folder already holds.
    EvictOverLimit();
}

void TileDiskCache::Touch(Item& item, const TileKey& key) {
    // The old node goes before key is used again, so key must not refer to an element of uses.
    uses.erase(item.use);
    uses.push_front(key);
    item.use = uses.begin();
}

std::optional<TileDiskCache::Entry> TileDiskCache::Get(const TileKey& key) {
    std::lock_guard lock(mutex);
    const auto it = items.find(key);
    if (it == items.end()) return std::nullopt;
    const std::filesystem::path path = PathOf(key);
    std::ifstream in(path, std::ios::binary);
    std::error_code error;
    const auto written = std::filesystem::last_write_time(path, error);
    // The file may have vanished behind the index; the entry is dropped so that its size no longer
    // counts.
    if (!in || error) {
        Forget(key);
        return std::nullopt;
    }
    Entry entry;
    entry.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Age runs from the last write, so only a new Put makes a tile young again. A stale tile is
    // still returned, and the caller decides.
    entry.stale = std::filesystem::file_time_type::clock::now() - written > maxAge;
    Touch(it->second, key);
    return entry;
}

bool TileDiskCache::Put(const TileKey& key, const std::string& bytes) {
    // A tile larger than the whole limit would push out everything, itself included.
    if (static_cast<std::int64_t>(bytes.size()) > maxBytes) return false;
    std::lock_guard lock(mutex);
    const std::filesystem::path path = PathOf(key);
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (error) return false;
    // Written beside the target and then renamed over it, so a failed write leaves the earlier
    // tile whole.
    std::filesystem::path partial = path;
    partial += ".part";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closed before the test because buffered data may only fail when flushed.
        out.close();
        if (!out) {
            std::filesystem::remove(partial, error);
            return false;
        }
    }
    std::filesystem::rename(partial, path, error);
    if (error) {
        std::filesystem::remove(partial, error);
        return false;
    }
    const auto it = items.find(key);
    if (it != items.end()) {
        // Only the difference counts: replacing 300 bytes with 500 adds 200.
        totalBytes += static_cast<std::int64_t>(bytes.size()) - it->second.size;
        it->second.size = static_cast<std::int64_t>(bytes.size());
        Touch(it->second, key);
    } else {
        uses.push_front(key);
        items[key] = Item{static_cast<std::int64_t>(bytes.size()), uses.begin()};
        totalBytes += static_cast<std::int64_t>(bytes.size());
    }
    // The new tile is at the front and fits the limit by itself, so it survives this.
    EvictOverLimit();
    return true;
}

// Changes the index only; the file is the caller's concern.
void TileDiskCache::Forget(const TileKey& key) {
    const auto it = items.find(key);
    if (it == items.end()) return;
    totalBytes -= it->second.size;
    uses.erase(it->second.use);
    items.erase(it);
}

void TileDiskCache::EvictOverLimit() {
    // With a limit of 100 and sizes 60, 30 and 40 from newest to oldest, removing the 40 leaves 90
    // and the loop stops. An entry goes even if its file cannot be deleted, so the loop ends.
    while (totalBytes > maxBytes && !uses.empty()) {
        const TileKey oldest = uses.back();
        std::error_code error;
        std::filesystem::remove(PathOf(oldest), error);
        Forget(oldest);
    }
}

std::int64_t TileDiskCache::SizeBytes() const {
    std::lock_guard lock(mutex);
    return totalBytes;
}

std::size_t TileDiskCache::TileCount() const {
    std::lock_guard lock(mutex);
    return items.size();
}

}  // namespace tarvisk::frontend
