#pragma once

#include <cstdint>
#include <vector>

namespace tarvisk::hostsim {

// The desktop camera's moving picture: colour bars scrolling to the right above a grey ramp, a white
// square bouncing about, and an orange mark in the picture's own top-left corner, so that motion and
// mirroring are both plain to see.
class TestPicture {
public:
    static constexpr std::int32_t width = 1280;
    static constexpr std::int32_t height = 720;

    // The picture's pixel at (x, y) of frame `frame`, unmirrored, RGB 5-6-5.
    static std::uint16_t Pixel(std::int32_t x, std::int32_t y, std::int64_t frame);

    // Frame `frame`, mirrored as asked, row by row, two bytes a pixel, low byte first.
    static void Render(std::int64_t frame, bool flipHorizontal, bool flipVertical, std::vector<std::uint8_t>& out);
};

}  // namespace tarvisk::hostsim
