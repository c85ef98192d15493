#include <gtest/gtest.h>

#include "engine/time/MainThreadQueue.h"

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tarvisk::engine {
namespace {

TEST(TimeMainThreadQueue, WorkPostedDuringADrainWaitsForTheNextDrain) {
    MainThreadQueue queue;
    std::string ran;
    queue.Post([&] {
        ran += 'a';
        queue.Post([&] { ran += 'c'; });
    });
    queue.Post([&] { ran += 'b'; });

    EXPECT_EQ(queue.Drain(), 2u);
    EXPECT_EQ(ran, "ab");
    EXPECT_EQ(queue.Pending(), 1u);
    EXPECT_EQ(queue.Drain(), 1u);
    EXPECT_EQ(ran, "abc");
    EXPECT_EQ(queue.Drain(), 0u);
}

TEST(TimeMainThreadQueue, KeepsEachThreadsOrder) {
    constexpr int threadCount = 8;
    constexpr int itemsPerThread = 1000;
    MainThreadQueue queue;
    std::vector<std::vector<int>> ran(threadCount);

    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < itemsPerThread; ++i) queue.Post([&ran, t, i] { ran[t].push_back(i); });
        });
    }
    // Draining while they post: every item runs exactly once, whichever drain takes it.
    std::size_t total = 0;
    while (total < threadCount * itemsPerThread) total += queue.Drain();
    for (std::thread& thread : threads) thread.join();

    EXPECT_EQ(queue.Drain(), 0u);
    for (int t = 0; t < threadCount; ++t) {
        ASSERT_EQ(ran[t].size(), static_cast<std::size_t>(itemsPerThread));
        for (int i = 0; i < itemsPerThread; ++i) ASSERT_EQ(ran[t][i], i);
    }
}

TEST(TimeMainThreadQueue, ItemsAfterAThrowingOneStayQueuedAheadOfNewerOnes) {
    MainThreadQueue queue;
    std::string ran;
    queue.Post([&] { ran += 'a'; });
    queue.Post([&] {
        queue.Post([&] { ran += 'd'; });
        throw std::runtime_error("boom");
    });
    queue.Post([&] { ran += 'b'; });
    queue.Post([&] { ran += 'c'; });

    EXPECT_THROW(queue.Drain(), std::runtime_error);
    EXPECT_EQ(ran, "a");
    EXPECT_EQ(queue.Drain(), 3u);
    EXPECT_EQ(ran, "abcd");
}

TEST(TimeMainThreadQueue, RefusesEmptyWork) {
    MainThreadQueue queue;
    EXPECT_THROW(queue.Post(nullptr), std::invalid_argument);
    EXPECT_EQ(queue.Pending(), 0u);
}

} // namespace
} // namespace tarvisk::engine
