#include "hostsim/TestPicture.h"

#include <array>
#include <cstdlib>

namespace tarvisk::hostsim {
namespace {

constexpr std::array<std::uint16_t, 8> bars = {0xFFFF, 0xFFE0, 0x07FF, 0x07E0, 0xF81F, 0xF800, 0x001F, 0x0000};
constexpr std::int32_t barWidth = TestPicture::width / 8;
constexpr std::int32_t rampTop = TestPicture::height * 3 / 4;
constexpr std::int32_t square = 64;
constexpr std::int32_t mark = 48;
constexpr std::uint16_t markColour = 0xFD20;

// 0, 1, ..., span, span - 1, ..., 0, ...
std::int64_t Bounce(std::int64_t t, std::int64_t span) {
    const std::int64_t period = 2 * span;
    const std::int64_t phase = ((t % period) + period) % period;
    return phase <= span ? phase : period - phase;
}

}  // namespace

std::uint16_t TestPicture::Pixel(std::int32_t x, std::int32_t y, std::int64_t frame) {
    if (x < mark && y < mark) return markColour;

    const std::int64_t sx = Bounce(frame * 7, width - square);
    const std::int64_t sy = Bounce(frame * 5, rampTop - square);
    if (x >= sx && x < sx + square && y >= sy && y < sy + square) return 0xFFFF;

    if (y >= rampTop) {
        // Grey ramp, dark on the left: 5 bits of red and blue, 6 of green.
        const std::uint32_t level = static_cast<std::uint32_t>(x) * 64 / width;
        return static_cast<std::uint16_t>(((level >> 1) << 11) | (level << 5) | (level >> 1));
    }
    const std::int64_t shifted = ((x - frame * 4) % width + width) % width;
    return bars[static_cast<std::size_t>(shifted / barWidth)];
}

void TestPicture::Render(std::int64_t frame, bool flipHorizontal, bool flipVertical, std::vector<std::uint8_t>& out) {
    out.resize(static_cast<std::size_t>(width) * height * 2);
    std::size_t i = 0;
    for (std::int32_t oy = 0; oy < height; ++oy) {
        const std::int32_t y = flipVertical ? height - 1 - oy : oy;
        for (std::int32_t ox = 0; ox < width; ++ox) {
            const std::int32_t x = flipHorizontal ? width - 1 - ox : ox;
            const std::uint16_t p = Pixel(x, y, frame);
            out[i++] = static_cast<std::uint8_t>(p & 0xFF);
            out[i++] = static_cast<std::uint8_t>(p >> 8);
        }
    }
}

}  // namespace tarvisk::hostsim
