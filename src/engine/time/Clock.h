#pragma once

namespace tarvisk::engine {

// The one time source of the application: seconds, never going backwards, readable from any thread.
// The app runs on a RealClock; tests drive a ManualClock so that nothing depends on the machine's speed.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double Now() const = 0;
};

} // namespace tarvisk::engine
