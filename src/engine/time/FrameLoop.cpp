#include "engine/time/FrameLoop.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

namespace tarvisk::engine {

namespace {

// The double nearest to the shortest decimal form of `value`: 0.02f becomes 0.02, not 0.0199999995.
double DecimalValue(float value) {
    char text[32];
    auto written = std::to_chars(text, text + sizeof text, value);
    double result = value;
    std::from_chars(text, written.ptr, result);
    return result;
}

void CheckPositive(float seconds, const char* what) {
    if (!(seconds > 0.0f) || !std::isfinite(seconds)) throw std::out_of_range(what);
}

} // namespace

FrameLoop::FrameLoop(const Clock& clock) : clock(clock) {
    fixedStepLength = DecimalValue(time.fixedDeltaTime);
}

void FrameLoop::SetFixedDeltaTime(float seconds) {
    CheckPositive(seconds, "FrameLoop::SetFixedDeltaTime: the step must be greater than 0");
    time.fixedDeltaTime = seconds;
    fixedStepLength = DecimalValue(seconds);
    fixedBase = time.fixedTime;
    fixedSteps = 0;
}

void FrameLoop::SetMaximumDeltaTime(float seconds) {
    CheckPositive(seconds, "FrameLoop::SetMaximumDeltaTime: the time must be greater than 0");
    time.maximumDeltaTime = seconds;
}

void FrameLoop::RunFrame() {
    double now = clock.Now();
    if (!started) {
        started = true;
        firstNow = now;
        previousNow = now;
    }
    // A clock is monotonic; this only keeps a misbehaving one from making time run backwards.
    now = std::max(now, previousNow);
    time.time = now - firstNow;
    time.deltaTime = static_cast<float>(now - previousNow);
    previousNow = now;
    timers.SetNow(time.time);

    queue.Drain();
    if (beginFrame) beginFrame();
    RunFixedSteps();
    if (update) update();
    timers.Tick(time.time);
    if (lateUpdate) lateUpdate();
    if (endOfFrame) endOfFrame();
    ++time.frameCount;
}

void FrameLoop::RunFixedSteps() {
    // Restores the frame's values even when a step throws.
    struct FrameValues {
        Time& time;
        float deltaTime;
        ~FrameValues() {
            time.inFixedStep = false;
            time.deltaTime = deltaTime;
        }
    } frameValues{time, time.deltaTime};

    const double stepsPerMaximum = DecimalValue(time.maximumDeltaTime) / fixedStepLength;
    const int maximumSteps = std::max(1, static_cast<int>(std::floor(stepsPerMaximum + Epsilon)));
    for (int run = 0; FixedTimeAfter(fixedSteps + 1) <= time.time + Epsilon; ++run) {
        if (run == maximumSteps) {
            // Drop the time the steps could not catch up with, staying on the step grid.
            auto reached = static_cast<std::int64_t>(std::floor((time.time - fixedBase + Epsilon) / fixedStepLength));
            fixedSteps = std::max(fixedSteps, reached);
            time.fixedTime = FixedTimeAfter(fixedSteps);
            break;
        }
        ++fixedSteps;
        time.fixedTime = FixedTimeAfter(fixedSteps);
        time.inFixedStep = true;
        time.deltaTime = time.fixedDeltaTime;
        if (fixedStep) fixedStep();
        time.inFixedStep = false;
        time.deltaTime = frameValues.deltaTime;
    }
}

} // namespace tarvisk::engine
