#pragma once

#include <cstdint>
#include <deque>

namespace tarvisk {

// Mean of the last k inputs; until k have arrived, the mean of those there are.
class SimpleMovingAverage {
public:
    // Throws std::invalid_argument("k: Must be greater than 0") for k <= 0.
    explicit SimpleMovingAverage(std::int32_t k);

    float Update(float nextInput);

private:
    std::int32_t _k;
    std::deque<float> _values;  // oldest first
    float _sum = 0.0f;
};

}  // namespace tarvisk
