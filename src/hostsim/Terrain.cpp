#include "hostsim/Terrain.h"

#include <cmath>
#include <numbers>

namespace tarvisk::hostsim {
namespace {

constexpr double degree = std::numbers::pi / 180.0;

}  // namespace

Terrain::Terrain(const Scenario::Terrain& config, double baseHeight) : baseHeight(baseHeight) {
    const double fall = std::tan(config.slope * degree);
    tilt = {-fall * std::sin(config.downhill * degree), -fall * std::cos(config.downhill * degree)};
    for (const auto& wave : config.waves) {
        if (!(wave.wavelength > 0.0) || wave.amplitude == 0.0) continue;
        waves.push_back({wave.amplitude, 2.0 * std::numbers::pi / wave.wavelength, std::sin(wave.direction * degree),
                         std::cos(wave.direction * degree), wave.phase * degree});
    }
}

double Terrain::Height(double x, double y) const {
    double height = baseHeight + tilt.east * x + tilt.north * y;
    for (const auto& w : waves) height += w.amplitude * std::sin(w.wavenumber * (w.east * x + w.north * y) + w.phase);
    return height;
}

Terrain::Gradient Terrain::Slope(double x, double y) const {
    Gradient g = tilt;
    for (const auto& w : waves) {
        const double rise = w.amplitude * w.wavenumber * std::cos(w.wavenumber * (w.east * x + w.north * y) + w.phase);
        g.east += rise * w.east;
        g.north += rise * w.north;
    }
    return g;
}

Attitude Terrain::Under(double x, double y, double yaw) const {
    const Gradient g = Slope(x, y);
    const double ahead = g.east * std::cos(yaw) + g.north * std::sin(yaw);
    const double toTheRight = g.east * std::sin(yaw) - g.north * std::cos(yaw);
    // The body's up axis is the ground's normal; its right-hand component is the sine of the roll.
    const double normal = std::sqrt(1.0 + g.east * g.east + g.north * g.north);
    return {yaw, std::atan(ahead), std::asin(-toTheRight / normal)};
}

}  // namespace tarvisk::hostsim
