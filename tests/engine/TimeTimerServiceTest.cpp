#include <gtest/gtest.h>

#include "engine/time/TimerService.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace tarvisk::engine {
namespace {

// Owners are only compared by address.
char ownerA;
char ownerB;

TEST(TimeTimerService, OneShotFiresOnceWhenDue) {
    TimerService timers;
    int fired = 0;
    TimerId id = timers.Schedule(&ownerA, 1.0, [&] { ++fired; });
    EXPECT_TRUE(id.IsValid());
    EXPECT_TRUE(timers.IsPending(id));

    timers.Tick(0.999);
    EXPECT_EQ(fired, 0);
    timers.Tick(1.0);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(timers.IsPending(id));
    EXPECT_FALSE(timers.HasAny(&ownerA));
    timers.Tick(5.0);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(timers.Cancel(id));
}

TEST(TimeTimerService, DelaysCountFromNow) {
    TimerService timers(10.0);
    std::vector<double> firedAt;
    timers.Schedule(&ownerA, 0.5, [&] { firedAt.push_back(timers.Now()); });
    timers.Tick(10.4);
    timers.SetNow(20.0);
    timers.Schedule(&ownerA, 0.5, [&] { firedAt.push_back(timers.Now()); });
    timers.Schedule(&ownerA, -3.0, [&] { firedAt.push_back(-timers.Now()); }); // due at once
    timers.Tick(20.0);
    timers.Tick(20.5);
    // The first timer was overdue since 10.5 and goes first.
    EXPECT_EQ(firedAt, (std::vector<double>{20.0, -20.0, 20.5}));
}

TEST(TimeTimerService, DueTimersFireByDueTimeThenSchedulingOrder) {
    TimerService timers;
    std::string order;
    timers.ScheduleRepeating(&ownerA, 0.3, 0.3, [&] { order += 'A'; });
    timers.ScheduleRepeating(&ownerB, 0.2, 0.2, [&] { order += 'B'; });
    timers.Schedule(&ownerA, 0.6, [&] { order += 'c'; });
    timers.Schedule(&ownerB, 0.0, [&] { order += 'd'; });

    // One late Tick catches everything up: B.2 A.3 B.4 A.6 B.6 c.6 B.8 A.9 B1.0, d first at 0.
    timers.Tick(1.0);
    EXPECT_EQ(order, "dBABABcBAB");
}

TEST(TimeTimerService, RepeatingTimerCatchesUpWithoutDrift) {
    TimerService timers;
    int fired = 0;
    timers.ScheduleRepeating(&ownerA, 0.1, 0.1, [&] { ++fired; });
    timers.Tick(0.35);
    EXPECT_EQ(fired, 3);
    timers.Tick(0.4);
    EXPECT_EQ(fired, 4);
    // Occurrences stay on the 0.1 s grid however many there are.
    timers.Tick(1000.0);
    EXPECT_EQ(fired, 10000);
    timers.Tick(1000.05);
    EXPECT_EQ(fired, 10000);
    timers.Tick(1000.1);
    EXPECT_EQ(fired, 10001);
}

TEST(TimeTimerService, NearlyEqualTimesAreEqual) {
    TimerService timers;
    int fired = 0;
    timers.Schedule(&ownerA, 0.1, [&] { ++fired; });
    double sixFrames = 0.0;
    for (int i = 0; i < 6; ++i) sixFrames += 1.0 / 60.0;
    ASSERT_LT(sixFrames, 0.1);
    timers.Tick(sixFrames);
    EXPECT_EQ(fired, 1);
}

TEST(TimeTimerService, AnInfiniteDelayNeverComes) {
    TimerService timers;
    TimerId never = timers.Schedule(&ownerA, std::numeric_limits<double>::infinity(), [] { FAIL(); });
    timers.Tick(1e9);
    EXPECT_TRUE(timers.IsPending(never));
}

TEST(TimeTimerService, RefusesBadArguments) {
    TimerService timers;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (double interval : {0.0, -0.1, nan, inf}) {
        EXPECT_THROW(timers.ScheduleRepeating(&ownerA, 0.0, interval, [] {}), std::out_of_range) << interval;
    }
    EXPECT_THROW(timers.Schedule(&ownerA, nan, [] {}), std::out_of_range);
    EXPECT_THROW(timers.Schedule(&ownerA, 1.0, nullptr), std::invalid_argument);
    EXPECT_THROW(timers.Tick(nan), std::out_of_range);
    EXPECT_THROW(timers.SetNow(inf), std::out_of_range);
    EXPECT_EQ(timers.Count(), 0u);
}

TEST(TimeTimerService, CancelAllRemovesOnlyThatOwnersTimers) {
    TimerService timers;
    std::string fired;
    timers.ScheduleRepeating(&ownerA, 0.1, 0.1, [&] { fired += 'a'; });
    timers.Schedule(&ownerA, 0.5, [&] { fired += 'A'; });
    TimerId b = timers.Schedule(&ownerB, 0.5, [&] { fired += 'b'; });
    timers.Schedule(nullptr, 0.5, [&] { fired += 'n'; });

    EXPECT_EQ(timers.CancelAll(&ownerA), 2u);
    EXPECT_FALSE(timers.HasAny(&ownerA));
    EXPECT_TRUE(timers.HasAny(&ownerB));
    EXPECT_EQ(timers.CancelAll(&ownerA), 0u);
    timers.Tick(1.0);
    EXPECT_EQ(fired, "bn");
    EXPECT_FALSE(timers.IsPending(b));
    EXPECT_EQ(timers.Count(), 0u);
}

TEST(TimeTimerService, CallbacksMayCancelThemselvesAndOthers) {
    TimerService timers;
    std::string fired;
    TimerId self;
    int count = 0;
    self = timers.ScheduleRepeating(&ownerA, 0.1, 0.1, [&] {
        fired += 's';
        if (++count == 3) timers.Cancel(self);
    });
    // Due in the same Tick as the canceller, but later: must not fire.
    TimerId victim = timers.Schedule(&ownerB, 0.25, [&] { fired += 'v'; });
    timers.Schedule(&ownerA, 0.2, [&] {
        fired += 'k';
        EXPECT_TRUE(timers.Cancel(victim));
    });
    timers.Schedule(&ownerB, 0.3, [&] {
        fired += 'o';
        timers.CancelAll(&ownerB); // its own owner, itself already under way
    });

    timers.Tick(1.0);
    EXPECT_EQ(fired, "sskso");
    EXPECT_FALSE(timers.IsPending(self));
    EXPECT_EQ(timers.Count(), 0u);
}

TEST(TimeTimerService, TimersScheduledDuringATickWaitForTheNextTick) {
    TimerService timers;
    std::vector<std::string> fired;
    TimerId rescheduled;
    timers.Schedule(&ownerA, 0.1, [&] {
        fired.push_back("first");
        timers.Schedule(&ownerA, 0.0, [&] { fired.push_back("immediate"); });
        timers.Schedule(&ownerA, -1.0, [&] { fired.push_back("overdue"); });
        rescheduled = timers.ScheduleRepeating(&ownerA, 0.0, 0.5, [&] { fired.push_back("repeat"); });
        timers.Schedule(&ownerA, 0.05, [&] { fired.push_back("cancelled"); });
        timers.CancelAll(&ownerA);
        timers.Schedule(&ownerB, 0.0, [&] { fired.push_back("kept"); });
    });
    timers.Tick(1.0);
    EXPECT_EQ(fired, std::vector<std::string>{"first"});
    EXPECT_TRUE(timers.HasAny(&ownerB));
    EXPECT_FALSE(timers.IsPending(rescheduled));

    timers.Tick(1.0);
    EXPECT_EQ(fired, (std::vector<std::string>{"first", "kept"}));
}

TEST(TimeTimerService, ACallbackThatThrowsLeavesTheServiceUsable) {
    TimerService timers;
    int repeats = 0;
    bool later = false;
    timers.ScheduleRepeating(&ownerA, 0.1, 0.1, [&] { ++repeats; });
    timers.Schedule(&ownerB, 0.15, [&] {
        timers.Schedule(&ownerB, 0.0, [&] { later = true; });
        throw std::runtime_error("boom");
    });

    EXPECT_THROW(timers.Tick(1.0), std::runtime_error);
    EXPECT_EQ(repeats, 1);
    // The rest of the due occurrences, and the timer made before the throw, come with the next Tick.
    EXPECT_NO_THROW(timers.Tick(1.0));
    EXPECT_EQ(repeats, 10);
    EXPECT_TRUE(later);
}

} // namespace
} // namespace tarvisk::engine
