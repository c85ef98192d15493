#pragma once

#include "engine/time/Clock.h"

#include <chrono>

namespace tarvisk::engine {

// Monotonic wall time, in seconds since the clock was made.
class RealClock final : public Clock {
public:
    RealClock() : origin(std::chrono::steady_clock::now()) {}

    double Now() const override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - origin).count();
    }

private:
    std::chrono::steady_clock::time_point origin;
};

} // namespace tarvisk::engine
