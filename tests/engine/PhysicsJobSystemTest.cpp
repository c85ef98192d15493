#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

#include "engine/jobs/JobSystem.h"

namespace tarvisk::engine {
namespace {

TEST(PhysicsJobSystem, EveryIndexRunsExactlyOnce) {
    JobSystem jobs(3);
    struct Case {
        int count, minPerJob;
    };
    for (Case c : {Case{0, 1}, Case{1, 1}, Case{7, 100}, Case{10000, 1}, Case{10001, 64}}) {
        std::vector<std::atomic<int>> runs(static_cast<std::size_t>(c.count));
        jobs.ScheduleParallelFor(c.count, c.minPerJob, [&](int b, int e) {
                for (int i = b; i < e; ++i) runs[i].fetch_add(1);
            }).Complete();
        int wrong = 0;
        for (auto& r : runs) wrong += r.load() != 1;
        EXPECT_EQ(wrong, 0) << c.count;
    }
}

TEST(PhysicsJobSystem, DependentJobStartsAfterItsDependency) {
    JobSystem jobs(2);
    std::vector<int> a(5000, 0), b(5000, 0);
    JobHandle first = jobs.ScheduleParallelFor(5000, 10, [&](int s, int e) {
        for (int i = s; i < e; ++i) a[i] = i;
    });
    JobHandle second = jobs.ScheduleParallelFor(5000, 10, [&](int s, int e) {
        for (int i = s; i < e; ++i) b[i] = a[(i * 7) % 5000] + 1;
    }, first);
    JobHandle third = jobs.ScheduleParallelFor(0, 1, [](int, int) {}, second);  // empty, still ordered
    third.Complete();
    EXPECT_TRUE(first.IsCompleted());
    EXPECT_TRUE(second.IsCompleted());
    int wrong = 0;
    for (int i = 0; i < 5000; ++i) wrong += b[i] != (i * 7) % 5000 + 1;
    EXPECT_EQ(wrong, 0);
}

TEST(PhysicsJobSystem, WaitingThreadRunsTheWorkWhenThereAreNoWorkers) {
    JobSystem jobs(0);
    int sum = 0;
    JobHandle h = jobs.ScheduleParallelFor(100, 1, [&](int b, int e) {
        for (int i = b; i < e; ++i) sum += i;
    });
    JobHandle copy = h;
    EXPECT_FALSE(h.IsCompleted());
    copy.Complete();
    EXPECT_TRUE(h.IsCompleted());
    EXPECT_EQ(sum, 4950);
    EXPECT_TRUE(JobHandle().IsCompleted());
    JobHandle().Complete();
}

TEST(PhysicsJobSystem, ExceptionsReachTheWaiterAndPendingJobsFinishWithTheSystem) {
    JobHandle failing, pending;
    int ran = 0;
    {
        JobSystem jobs(0);
        failing = jobs.ScheduleParallelFor(10, 1, [](int b, int) {
            if (b == 0) throw std::runtime_error("chunk failed");
        });
        EXPECT_THROW(failing.Complete(), std::runtime_error);
        pending = jobs.ScheduleParallelFor(4, 1, [&](int b, int e) { ran += e - b; });
    }
    EXPECT_TRUE(pending.IsCompleted());
    EXPECT_EQ(ran, 4);
    EXPECT_TRUE(failing.IsCompleted());
}

}  // namespace
}  // namespace tarvisk::engine
