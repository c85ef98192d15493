#pragma once

#include <cstdint>
#include <vector>

namespace tarvisk::engine {

// A picture in memory, as map tiles and textured materials carry it.
struct RgbaImage {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> pixels;  // four bytes a pixel, row by row from the top
};

}  // namespace tarvisk::engine
