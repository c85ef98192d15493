#include <gtest/gtest.h>

#include "engine/time/FrameLoop.h"
#include "engine/time/ManualClock.h"
#include "support/FrameLoopDriver.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tarvisk::engine {
namespace {

using testing::FrameLoopDriver;

class TimeFrameLoop : public ::testing::Test {
protected:
    void RunFor(double seconds, double frameStep) { FrameLoopDriver::RunFor(loop, clock, seconds, frameStep); }

    ManualClock clock{100.0}; // the loop's time starts at its first frame, not at the clock's zero
    FrameLoop loop{clock};
};

TEST_F(TimeFrameLoop, FirstFrameStartsTimeAtZero) {
    std::vector<Time> seen;
    loop.update = [&] { seen.push_back(loop.GetTime()); };
    loop.RunFrame();
    clock.Advance(0.25);
    loop.RunFrame();
    clock.Advance(0.5);
    loop.RunFrame();

    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].time, 0.0);
    EXPECT_EQ(seen[0].deltaTime, 0.0f);
    EXPECT_EQ(seen[0].frameCount, 0);
    EXPECT_EQ(seen[1].time, 0.25);
    EXPECT_EQ(seen[1].deltaTime, 0.25f);
    EXPECT_EQ(seen[1].frameCount, 1);
    EXPECT_EQ(seen[2].time, 0.75);
    EXPECT_EQ(seen[2].deltaTime, 0.5f);
    EXPECT_EQ(loop.GetTime().frameCount, 3);
}

TEST_F(TimeFrameLoop, PhasesRunInFrameOrder) {
    std::string order;
    loop.fixedStep = [&] { order += 'F'; };
    loop.update = [&] { order += 'U'; };
    loop.lateUpdate = [&] { order += 'L'; };
    loop.endOfFrame = [&] { order += 'E'; };
    loop.Timers().Schedule(this, 0.05, [&] { order += 'T'; });
    loop.RunFrame();
    order += '|';
    loop.Queue().Post([&] { order += 'Q'; });
    clock.Advance(0.05);
    loop.RunFrame();
    EXPECT_EQ(order, "ULE|QFFUTLE");
}

TEST_F(TimeFrameLoop, RepeatingTimerFiresOnTheRightFrames) {
    std::vector<std::int64_t> frames;
    std::vector<double> times;
    loop.Timers().ScheduleRepeating(this, 0.1, 0.1, [&] {
        frames.push_back(loop.GetTime().frameCount);
        times.push_back(loop.GetTime().time);
    });
    RunFor(1.0, 1.0 / 60.0);

    EXPECT_EQ(frames, (std::vector<std::int64_t>{6, 12, 18, 24, 30, 36, 42, 48, 54, 60}));
    for (std::size_t i = 0; i < times.size(); ++i) EXPECT_NEAR(times[i], 0.1 * static_cast<double>(i + 1), 1e-9);
}

TEST_F(TimeFrameLoop, OneShotTimerFiresAfterItsDelay) {
    std::vector<std::int64_t> frames;
    loop.Timers().Schedule(this, 1.0, [&] { frames.push_back(loop.GetTime().frameCount); });
    RunFor(2.0, 1.0 / 60.0);
    EXPECT_EQ(frames, std::vector<std::int64_t>{60});
}

TEST_F(TimeFrameLoop, TimersCountFromTheFrameTheyAreMadeIn) {
    std::vector<double> firedAt;
    int frame = 0;
    loop.update = [&] {
        // Made in an update, a zero delay fires in the same frame, after the update.
        if (frame++ == 3) {
            loop.Timers().Schedule(this, 0.0, [&] { firedAt.push_back(loop.GetTime().time); });
            loop.Timers().Schedule(this, 0.5, [&] { firedAt.push_back(loop.GetTime().time); });
        }
    };
    RunFor(1.5, 0.25);
    ASSERT_EQ(firedAt.size(), 2u);
    EXPECT_DOUBLE_EQ(firedAt[0], 0.75);
    EXPECT_DOUBLE_EQ(firedAt[1], 1.25);
}

TEST_F(TimeFrameLoop, FixedStepsKeepTheirRateWhateverTheFrameRate) {
    for (double frameStep : {1.0 / 60.0, 1.0 / 30.0, 0.02, 0.007, 0.019, 0.021, 0.1, 0.25, 0.3}) {
        SCOPED_TRACE(frameStep);
        ManualClock frameClock;
        FrameLoop frameLoop(frameClock);
        int steps = 0;
        frameLoop.fixedStep = [&] { ++steps; };
        FrameLoopDriver::RunFor(frameLoop, frameClock, 1.0, frameStep);
        EXPECT_EQ(steps, 50);
        EXPECT_NEAR(frameLoop.GetTime().fixedTime, 1.0, 1e-12);
    }
}

TEST_F(TimeFrameLoop, StepLengthsThatAreInexactFloatsStillAddUp) {
    for (float step : {0.1f, 0.01f, 0.03f, 0.005f}) {
        SCOPED_TRACE(step);
        ManualClock frameClock;
        FrameLoop frameLoop(frameClock);
        frameLoop.SetFixedDeltaTime(step);
        int steps = 0;
        frameLoop.fixedStep = [&] { ++steps; };
        FrameLoopDriver::RunFor(frameLoop, frameClock, 3.0, 1.0 / 60.0);
        EXPECT_EQ(steps, static_cast<int>(std::floor(3.0 / step + 1e-4)));
    }
}

TEST_F(TimeFrameLoop, FixedStepSeesTheStepLengthAsDeltaTime) {
    struct Seen {
        float deltaTime;
        bool inFixedStep;
        double fixedTime;
    };
    std::vector<Seen> inStep;
    std::vector<Seen> inUpdate;
    auto now = [&] {
        const Time& t = loop.GetTime();
        return Seen{t.deltaTime, t.inFixedStep, t.fixedTime};
    };
    loop.fixedStep = [&] { inStep.push_back(now()); };
    loop.update = [&] { inUpdate.push_back(now()); };
    loop.RunFrame();
    clock.Advance(0.05);
    loop.RunFrame();

    ASSERT_EQ(inStep.size(), 2u);
    for (const Seen& s : inStep) {
        EXPECT_EQ(s.deltaTime, 0.02f);
        EXPECT_TRUE(s.inFixedStep);
    }
    EXPECT_DOUBLE_EQ(inStep[0].fixedTime, 0.02);
    EXPECT_DOUBLE_EQ(inStep[1].fixedTime, 0.04);
    ASSERT_EQ(inUpdate.size(), 2u);
    EXPECT_EQ(inUpdate[1].deltaTime, 0.05f);
    EXPECT_FALSE(inUpdate[1].inFixedStep);
}

TEST_F(TimeFrameLoop, AStallCatchesUpAtMostTheMaximumAndDropsTheRest) {
    int steps = 0;
    loop.fixedStep = [&] { ++steps; };
    loop.RunFrame();
    clock.Advance(2.0);
    loop.RunFrame();
    EXPECT_EQ(steps, 16); // 0.3333 s worth of 0.02 s steps
    EXPECT_DOUBLE_EQ(loop.GetTime().fixedTime, 2.0);

    // Afterwards the steps carry on from the frame's time, one per 0.02 s.
    steps = 0;
    RunFor(0.1, 0.02);
    EXPECT_EQ(steps, 5);

    loop.SetMaximumDeltaTime(0.05f);
    steps = 0;
    clock.Advance(1.0);
    loop.RunFrame();
    EXPECT_EQ(steps, 2);
    EXPECT_DOUBLE_EQ(loop.GetTime().fixedTime, 3.1);
}

TEST_F(TimeFrameLoop, ChangingTheStepLengthAppliesFromTheLatestStep) {
    std::vector<double> stepTimes;
    loop.fixedStep = [&] { stepTimes.push_back(loop.GetTime().fixedTime); };
    RunFor(0.04, 0.04);
    loop.SetFixedDeltaTime(0.5f);
    EXPECT_EQ(loop.GetTime().fixedDeltaTime, 0.5f);
    RunFor(1.0, 0.1);
    ASSERT_EQ(stepTimes.size(), 4u);
    EXPECT_DOUBLE_EQ(stepTimes[2], 0.54);
    EXPECT_DOUBLE_EQ(stepTimes[3], 1.04);
}

TEST_F(TimeFrameLoop, RefusesStepLengthsThatAreNotPositive) {
    for (float bad : {0.0f, -0.02f, NAN, INFINITY}) {
        EXPECT_THROW(loop.SetFixedDeltaTime(bad), std::out_of_range) << bad;
        EXPECT_THROW(loop.SetMaximumDeltaTime(bad), std::out_of_range) << bad;
    }
    EXPECT_EQ(loop.GetTime().fixedDeltaTime, 0.02f);
}

TEST_F(TimeFrameLoop, WorkPostedFromAWorkerRunsOnTheLoop) {
    std::vector<int> ran;
    std::thread::id ranOn;
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i) {
            loop.Queue().Post([&, i] {
                ran.push_back(i);
                ranOn = std::this_thread::get_id();
            });
        }
    });
    worker.join();
    EXPECT_TRUE(ran.empty());
    loop.RunFrame();
    ASSERT_EQ(ran.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(ran[static_cast<std::size_t>(i)], i);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(TimeFrameLoop, DriverEndsExactlyOnTheRequestedTime) {
    std::vector<double> frameTimes;
    loop.update = [&] { frameTimes.push_back(loop.GetTime().time); };
    RunFor(0.05, 0.02);
    ASSERT_EQ(frameTimes.size(), 4u); // the initial frame, then 0.02, 0.04 and a short last one
    EXPECT_NEAR(frameTimes[3], 0.05, 1e-12);
    EXPECT_DOUBLE_EQ(clock.Now(), 100.05);

    FrameLoopDriver::RunFrames(loop, clock, 3, 0.5);
    EXPECT_EQ(frameTimes.size(), 7u);
    EXPECT_NEAR(frameTimes.back(), 1.55, 1e-12);

    ManualClock other;
    EXPECT_THROW(FrameLoopDriver::RunFor(loop, other, 1.0, 0.1), std::invalid_argument);
    EXPECT_THROW(RunFor(1.0, 0.0), std::invalid_argument);
}

} // namespace
} // namespace tarvisk::engine
