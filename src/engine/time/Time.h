#pragma once

#include <cstdint>

namespace tarvisk::engine {

// The frame loop's view of time, read by everything that runs on the main loop.
struct Time {
    double time = 0.0;              // seconds since the loop's first frame
    float deltaTime = 0.0f;         // seconds since the previous frame; equals fixedDeltaTime in a fixed step
    float fixedDeltaTime = 0.02f;   // length of one physics step
    float maximumDeltaTime = 0.3333f; // at most this much time is caught up with physics steps per frame
    double fixedTime = 0.0;         // time of the latest physics step
    std::int64_t frameCount = 0;    // frames completed before the current one
    bool inFixedStep = false;       // a physics step is running
};

} // namespace tarvisk::engine
