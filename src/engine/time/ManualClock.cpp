#include "engine/time/ManualClock.h"

#include <cmath>
#include <stdexcept>

namespace tarvisk::engine {

void ManualClock::Advance(double seconds) {
    if (!(seconds >= 0.0) || !std::isfinite(seconds)) {
        throw std::out_of_range("ManualClock::Advance: the step must be finite and not negative");
    }
    now.fetch_add(seconds);
}

void ManualClock::Set(double seconds) {
    if (!std::isfinite(seconds)) throw std::out_of_range("ManualClock::Set: the time must be finite");
    double current = now.load();
    do {
        if (seconds < current) throw std::out_of_range("ManualClock::Set: the clock cannot go backwards");
    } while (!now.compare_exchange_weak(current, seconds));
}

} // namespace tarvisk::engine
