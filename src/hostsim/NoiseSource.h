#pragma once

#include <cstdint>
#include <initializer_list>
#include <random>

namespace tarvisk::hostsim {

// Seeded random draws that come out the same on every platform: taken from the generator's raw 32-bit
// output, which the standard fixes, rather than from a distribution, which it does not.
class NoiseSource {
public:
    explicit NoiseSource(std::uint32_t seed) : generator(seed) {}
    // One of several independent streams of one seed.
    NoiseSource(std::uint32_t seed, std::uint32_t stream);

    double Uniform();  // in (0, 1)
    double Normal();   // standard normal

private:
    std::mt19937 generator;
    double spare = 0.0;
    bool hasSpare = false;
};

// A first-order Gauss-Markov process: a value that wanders with standard deviation `sigma` and
// forgets itself over `correlationTime` seconds. It starts in its stationary state; a correlation
// time of 0 makes it white.
class GaussMarkov {
public:
    GaussMarkov(double sigma, double correlationTime, NoiseSource& noise);

    // Moves the process on by `dt` seconds (exactly, however long) and returns its value.
    double Advance(double dt, NoiseSource& noise);
    double Value() const { return value; }

private:
    double sigma;
    double correlationTime;
    double value;
};

}  // namespace tarvisk::hostsim
