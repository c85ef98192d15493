#include "engine/time/TimerService.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace tarvisk::engine {

namespace {

constexpr std::int64_t Never = std::numeric_limits<std::int64_t>::max();

// Saturates instead of overflowing: a timer centuries away is a timer that never fires.
std::int64_t ToNanoseconds(double seconds) {
    double ns = std::round(seconds * 1e9);
    if (ns >= 9.2e18) return Never;
    if (ns <= -9.2e18) return -Never;
    return static_cast<std::int64_t>(ns);
}

std::int64_t DueAfter(std::int64_t start, std::int64_t count, std::int64_t step) {
    std::int64_t offset;
    std::int64_t due;
    if (__builtin_mul_overflow(count, step, &offset) || __builtin_add_overflow(start, offset, &due)) return Never;
    return due;
}

} // namespace

TimerId TimerService::Schedule(const void* owner, double delaySeconds, std::function<void()> callback) {
    return Add(owner, delaySeconds, 0.0, std::move(callback));
}

TimerId TimerService::ScheduleRepeating(const void* owner, double firstDelaySeconds, double intervalSeconds,
                                        std::function<void()> callback) {
    if (!(intervalSeconds > 0.0) || !std::isfinite(intervalSeconds)) {
        throw std::out_of_range("TimerService::ScheduleRepeating: the interval must be greater than 0");
    }
    return Add(owner, firstDelaySeconds, intervalSeconds, std::move(callback));
}

TimerId TimerService::Add(const void* owner, double delaySeconds, double intervalSeconds,
                          std::function<void()> callback) {
    if (!callback) throw std::invalid_argument("TimerService: a timer needs a callback");
    if (std::isnan(delaySeconds)) throw std::out_of_range("TimerService: the delay is not a number");

    std::uint64_t id = nextId++;
    Timer& timer = timers[id];
    timer.owner = owner;
    timer.firstDue = DueAfter(ToNanoseconds(now), 1, ToNanoseconds(std::max(0.0, delaySeconds)));
    timer.due = timer.firstDue;
    // At least a nanosecond, so that a repeating timer always moves on.
    timer.interval = intervalSeconds > 0.0 ? std::max<std::int64_t>(1, ToNanoseconds(intervalSeconds)) : 0;
    timer.callback = std::make_shared<const std::function<void()>>(std::move(callback));
    if (ticking) {
        arrivals.push_back(id);
    } else {
        Enqueue(id, timer);
    }
    return TimerId{id};
}

void TimerService::Enqueue(std::uint64_t id, Timer& timer) {
    queue.emplace(timer.due, id);
    timer.queued = true;
}

void TimerService::EnqueueArrivals() {
    for (std::uint64_t id : arrivals) {
        auto it = timers.find(id);
        if (it != timers.end()) Enqueue(id, it->second);
    }
    arrivals.clear();
}

bool TimerService::Cancel(TimerId id) {
    auto it = timers.find(id.value);
    if (it == timers.end()) return false;
    if (it->second.queued) queue.erase({it->second.due, id.value});
    timers.erase(it);
    return true;
}

std::size_t TimerService::CancelAll(const void* owner) {
    std::size_t cancelled = 0;
    for (auto it = timers.begin(); it != timers.end();) {
        if (it->second.owner != owner) {
            ++it;
            continue;
        }
        if (it->second.queued) queue.erase({it->second.due, it->first});
        it = timers.erase(it);
        ++cancelled;
    }
    return cancelled;
}

bool TimerService::IsPending(TimerId id) const { return timers.contains(id.value); }

bool TimerService::HasAny(const void* owner) const {
    return std::any_of(timers.begin(), timers.end(),
                       [owner](const auto& entry) { return entry.second.owner == owner; });
}

void TimerService::SetNow(double value) {
    if (!std::isfinite(value)) throw std::out_of_range("TimerService: the time must be finite");
    now = value;
}

void TimerService::Tick(double value) {
    if (ticking) throw std::logic_error("TimerService::Tick: called from a timer callback");
    SetNow(value);
    const Nanoseconds until = ToNanoseconds(now);
    ticking = true;
    struct EndOfTick {
        TimerService& service;
        ~EndOfTick() {
            service.ticking = false;
            service.EnqueueArrivals();
        }
    } endOfTick{*this};

    while (!queue.empty()) {
        auto [due, id] = *queue.begin();
        if (due > until) break;
        queue.erase(queue.begin());

        auto it = timers.find(id);
        Timer& timer = it->second;
        // Held here: the callback may cancel its own timer and so destroy the stored copy.
        std::shared_ptr<const std::function<void()>> callback = timer.callback;
        if (timer.interval > 0) {
            ++timer.fired;
            timer.due = DueAfter(timer.firstDue, timer.fired, timer.interval);
            queue.emplace(timer.due, id);
        } else {
            timers.erase(it);
        }
        (*callback)();
    }
}

} // namespace tarvisk::engine
