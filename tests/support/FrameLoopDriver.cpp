#include "support/FrameLoopDriver.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tarvisk::testing {

namespace {

void Prepare(engine::FrameLoop& loop, engine::ManualClock& clock, double frameStep) {
    if (&loop.GetClock() != &clock) throw std::invalid_argument("FrameLoopDriver: the loop reads another clock");
    if (!(frameStep > 0.0) || !std::isfinite(frameStep)) {
        throw std::invalid_argument("FrameLoopDriver: the frame step must be greater than 0");
    }
    if (!loop.HasStarted()) loop.RunFrame();
}

} // namespace

void FrameLoopDriver::RunFor(engine::FrameLoop& loop, engine::ManualClock& clock, double seconds, double frameStep) {
    Prepare(loop, clock, frameStep);
    const double start = clock.Now();
    const auto frames = static_cast<long long>(std::ceil(seconds / frameStep - 1e-9));
    for (long long i = 1; i <= frames; ++i) {
        clock.Set(start + std::min(static_cast<double>(i) * frameStep, seconds));
        loop.RunFrame();
    }
}

void FrameLoopDriver::RunFrames(engine::FrameLoop& loop, engine::ManualClock& clock, int count, double frameStep) {
    Prepare(loop, clock, frameStep);
    const double start = clock.Now();
    for (int i = 1; i <= count; ++i) {
        clock.Set(start + static_cast<double>(i) * frameStep);
        loop.RunFrame();
    }
}

} // namespace tarvisk::testing
