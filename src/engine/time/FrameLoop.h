#pragma once

#include "engine/time/Clock.h"
#include "engine/time/MainThreadQueue.h"
#include "engine/time/Time.h"
#include "engine/time/TimerService.h"

#include <cstdint>
#include <functional>

namespace tarvisk::engine {

// The main loop's frame. Each RunFrame reads the clock once and then, in this order: runs the work
// posted from other threads, beginFrame (input is latched there), the physics steps that have come due
// (fixedStep), update, the due timers, lateUpdate and endOfFrame. Physics steps keep a fixed length whatever the frame rate; after a long
// stall at most maximumDeltaTime worth of them run and the rest of the time is dropped.
class FrameLoop {
public:
    // Slack against rounding when deciding whether a physics step has come due.
    static constexpr double Epsilon = 1e-9;

    explicit FrameLoop(const Clock& clock);

    // Set by the owner; empty hooks are skipped.
    std::function<void()> beginFrame;
    std::function<void()> fixedStep;
    std::function<void()> update;
    std::function<void()> lateUpdate;
    std::function<void()> endOfFrame;

    void RunFrame();

    const Time& GetTime() const { return time; }
    const Clock& GetClock() const { return clock; }
    TimerService& Timers() { return timers; }
    MainThreadQueue& Queue() { return queue; }
    bool HasStarted() const { return started; }

    // Both must be finite and > 0, else std::out_of_range. A new step length applies from the
    // latest physics step on.
    void SetFixedDeltaTime(float seconds);
    void SetMaximumDeltaTime(float seconds);

private:
    void RunFixedSteps();
    double FixedTimeAfter(std::int64_t steps) const { return fixedBase + static_cast<double>(steps) * fixedStepLength; }

    const Clock& clock;
    Time time;
    TimerService timers;
    MainThreadQueue queue;

    bool started = false;
    double firstNow = 0.0;
    double previousNow = 0.0;
    // Physics step times are fixedBase + n * fixedStepLength, in double precision from the step length's
    // decimal value: adding up the float 0.1f ten times overshoots one second and would lose a step.
    double fixedStepLength = 0.02;
    double fixedBase = 0.0;
    std::int64_t fixedSteps = 0;
};

} // namespace tarvisk::engine
