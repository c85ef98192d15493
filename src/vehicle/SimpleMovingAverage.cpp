#include "vehicle/SimpleMovingAverage.h"

#include <stdexcept>

namespace tarvisk {

SimpleMovingAverage::SimpleMovingAverage(std::int32_t k) : _k(k) {
    if (k <= 0) throw std::invalid_argument("k: Must be greater than 0");
}

float SimpleMovingAverage::Update(float nextInput) {
    _sum += nextInput;
    _values.push_back(nextInput);
    if (static_cast<std::int64_t>(_values.size()) > _k) {
        _sum -= _values.front();
        _values.pop_front();
    }
    return _sum / static_cast<float>(_values.size());
}

}  // namespace tarvisk
