#pragma once

#include "engine/time/FrameLoop.h"
#include "engine/time/ManualClock.h"

namespace tarvisk::testing {

// Runs a frame loop on the manual clock it reads, one clock step per frame. Frame times are computed
// from the start (start + i * frameStep), so long runs do not collect rounding error.
class FrameLoopDriver {
public:
    // Runs frames until `seconds` have passed on the clock; the last step is shortened so that the
    // clock ends exactly `seconds` later. A loop that has not run yet first runs its initial frame
    // at the current clock time. Throws std::invalid_argument when `loop` does not read `clock` or
    // `frameStep` is not > 0.
    static void RunFor(engine::FrameLoop& loop, engine::ManualClock& clock, double seconds, double frameStep);

    // Runs `count` frames, each `frameStep` later than the one before (plus the initial frame, as above).
    static void RunFrames(engine::FrameLoop& loop, engine::ManualClock& clock, int count, double frameStep);
};

} // namespace tarvisk::testing
