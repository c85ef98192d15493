#pragma once

#include "engine/time/Clock.h"

#include <atomic>

namespace tarvisk::engine {

// A clock that moves only when told to. Any thread may read or move it.
class ManualClock final : public Clock {
public:
    explicit ManualClock(double start = 0.0) : now(start) {}

    double Now() const override { return now.load(); }

    // Both throw std::out_of_range rather than let the clock go backwards.
    void Advance(double seconds);
    void Set(double seconds);

private:
    std::atomic<double> now;
};

} // namespace tarvisk::engine
