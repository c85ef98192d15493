#pragma once

#include <cstdint>
#include <functional>

namespace tarvisk::frontend {

// One web-map tile: zoom and indices, y counted from the north.
struct TileKey {
    std::int32_t zoom = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;

    friend bool operator==(const TileKey& a, const TileKey& b) { return a.zoom == b.zoom && a.x == b.x && a.y == b.y; }
};

struct TileKeyHash {
    std::size_t operator()(const TileKey& key) const {
        return std::hash<std::uint64_t>()((static_cast<std::uint64_t>(key.zoom) << 58) ^
                                          (static_cast<std::uint64_t>(static_cast<std::uint32_t>(key.x)) << 29) ^
                                          static_cast<std::uint32_t>(key.y));
    }
};

}  // namespace tarvisk::frontend
