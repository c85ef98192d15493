#include "hostsim/NoiseSource.h"

#include <cmath>
#include <numbers>

namespace tarvisk::hostsim {
namespace {

std::mt19937 Streamed(std::uint32_t seed, std::uint32_t stream) {
    std::seed_seq sequence{seed, stream};
    return std::mt19937(sequence);
}

}  // namespace

NoiseSource::NoiseSource(std::uint32_t seed, std::uint32_t stream) : generator(Streamed(seed, stream)) {}

double NoiseSource::Uniform() {
    return (static_cast<double>(generator()) + 0.5) / 4294967296.0;
}

double NoiseSource::Normal() {
    if (hasSpare) {
        hasSpare = false;
        return spare;
    }
    // Box-Muller: two draws for two values.
    const double r = std::sqrt(-2.0 * std::log(Uniform()));
    const double phi = 2.0 * std::numbers::pi * Uniform();
    spare = r * std::sin(phi);
    hasSpare = true;
    return r * std::cos(phi);
}

GaussMarkov::GaussMarkov(double sigma, double correlationTime, NoiseSource& noise)
    : sigma(sigma), correlationTime(correlationTime), value(sigma * noise.Normal()) {}

double GaussMarkov::Advance(double dt, NoiseSource& noise) {
    const double draw = noise.Normal();  // drawn whatever the parameters, so that one stream stays in step
    if (!(correlationTime > 0.0)) {
        value = sigma * draw;
    } else if (dt > 0.0) {
        const double keep = std::exp(-dt / correlationTime);
        value = keep * value + sigma * std::sqrt(1.0 - keep * keep) * draw;
    }
    return value;
}

}  // namespace tarvisk::hostsim
