#include <gtest/gtest.h>

#include "engine/time/ManualClock.h"
#include "engine/time/RealClock.h"

#include <stdexcept>
#include <thread>
#include <vector>

namespace tarvisk::engine {
namespace {

TEST(TimeClock, ManualClockMovesOnlyForwardWhenTold) {
    ManualClock clock(5.0);
    EXPECT_EQ(clock.Now(), 5.0);
    clock.Advance(0.5);
    EXPECT_EQ(clock.Now(), 5.5);
    clock.Set(7.0);
    clock.Set(7.0);
    EXPECT_EQ(clock.Now(), 7.0);

    EXPECT_THROW(clock.Advance(-0.001), std::out_of_range);
    EXPECT_THROW(clock.Set(6.999), std::out_of_range);
    EXPECT_THROW(clock.Advance(std::numeric_limits<double>::quiet_NaN()), std::out_of_range);
    EXPECT_EQ(clock.Now(), 7.0);
}

TEST(TimeClock, ManualClockAdvancesFromManyThreads) {
    ManualClock clock;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 1000; ++i) clock.Advance(0.25); // exact in binary: no rounding to hide lost updates
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(clock.Now(), 2000.0);
}

TEST(TimeClock, RealClockStartsAtZeroAndNeverGoesBack) {
    RealClock clock;
    double previous = clock.Now();
    EXPECT_GE(previous, 0.0);
    for (int i = 0; i < 1000; ++i) {
        double now = clock.Now();
        ASSERT_GE(now, previous);
        previous = now;
    }
}

} // namespace
} // namespace tarvisk::engine
