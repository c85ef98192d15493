#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace tarvisk::engine {

struct TimerId {
    std::uint64_t value = 0; // 0: no timer

    bool IsValid() const { return value != 0; }
    friend auto operator<=>(const TimerId&, const TimerId&) = default;
};

// One-shot and repeating timers, each owned by an object so that the object can cancel all of its
// timers at once when it goes away. Main thread only: there is no locking; worker threads hand work
// over through the MainThreadQueue instead.
//
// Tick(now) fires every occurrence due by `now`, earliest first and, at equal times, in the order the
// timers were scheduled. Times are compared in whole nanoseconds, so that rounding in the callers'
// arithmetic (six frames of 1/60 s against a 0.1 s delay) neither makes nor breaks a tie. A repeating
// timer that fell behind fires each missed occurrence; its occurrences stay on the grid
// firstDue + n * interval, so they never drift. Callbacks may schedule and cancel any timer, themselves
// included; timers scheduled during a Tick fire at the next Tick at the earliest. An exception from a
// callback leaves Tick and reaches the caller; the service stays consistent (that occurrence counts as
// fired).
class TimerService {
public:
    explicit TimerService(double now = 0.0) : now(now) {}

    // Delays count from Now(); a negative delay means "at the next Tick", an infinite one "never".
    // An empty callback is refused with std::invalid_argument, a NaN delay with std::out_of_range.
    TimerId Schedule(const void* owner, double delaySeconds, std::function<void()> callback);
    // `interval` must be finite and > 0, else std::out_of_range.
    TimerId ScheduleRepeating(const void* owner, double firstDelaySeconds, double intervalSeconds,
                              std::function<void()> callback);

    // Cancel tells whether the timer was still pending; CancelAll, how many of the owner's were.
    bool Cancel(TimerId id);
    std::size_t CancelAll(const void* owner);

    bool IsPending(TimerId id) const;
    bool HasAny(const void* owner) const;
    std::size_t Count() const { return timers.size(); }

    // The time new delays count from. The frame loop sets it at the start of every frame.
    double Now() const { return now; }
    void SetNow(double value);

    // Sets Now() to `now` (finite, else std::out_of_range), then fires what is due. Calling it from a
    // timer callback throws std::logic_error.
    void Tick(double now);

private:
    using Nanoseconds = std::int64_t;

    struct Timer {
        const void* owner = nullptr;
        Nanoseconds firstDue = 0;
        Nanoseconds interval = 0; // 0 for a one-shot timer
        std::int64_t fired = 0;
        Nanoseconds due = 0;
        bool queued = false;
        std::shared_ptr<const std::function<void()>> callback;
    };

    TimerId Add(const void* owner, double delaySeconds, double intervalSeconds, std::function<void()> callback);
    void Enqueue(std::uint64_t id, Timer& timer);
    void EnqueueArrivals();

    double now;
    std::uint64_t nextId = 1;
    bool ticking = false;
    std::map<std::uint64_t, Timer> timers;
    std::set<std::pair<Nanoseconds, std::uint64_t>> queue; // (due, id): ids grow with scheduling order
    std::vector<std::uint64_t> arrivals;              // scheduled during the running Tick
};

} // namespace tarvisk::engine
