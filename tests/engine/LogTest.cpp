#include <gtest/gtest.h>

#include "engine/log/Log.h"
#include "engine/log/LogCapture.h"

#include <string>
#include <thread>
#include <vector>

namespace tarvisk::engine {
namespace {

// Keeps the console quiet for the test and puts the setting back afterwards.
class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        consoleWasEnabled = Log::IsConsoleEnabled();
        Log::SetConsoleEnabled(false);
    }
    void TearDown() override { Log::SetConsoleEnabled(consoleWasEnabled); }

    bool consoleWasEnabled = true;
};

TEST_F(LogTest, LinesAreRecordedExactlyAtTheirLevel) {
    struct Case {
        LogLevel level;
        std::string text;
    };
    // Format fields, patterns and odd characters must come through untouched.
    const std::vector<Case> cases = {
        {LogLevel::Info, "BackendCom: CONNECTED"},
        {LogLevel::Warning, "Queue size: 5, queue is cleared."},
        {LogLevel::Error, "Save failed: {} {0} {:x} %v %l"},
        {LogLevel::Info, ""},
        {LogLevel::Warning, "  leading and trailing spaces  "},
        {LogLevel::Error, "Zażółć gęślą jaźń \t tab"},
    };
    LogCapture capture;
    for (const Case& c : cases) Log::Write(c.level, c.text);
    Log::Info("via Info");
    Log::Warning("via Warning");
    Log::Error("via Error");

    std::vector<LogLine> expected;
    for (const Case& c : cases) expected.push_back({c.level, c.text});
    expected.push_back({LogLevel::Info, "via Info"});
    expected.push_back({LogLevel::Warning, "via Warning"});
    expected.push_back({LogLevel::Error, "via Error"});
    EXPECT_EQ(capture.Lines(), expected);
}

TEST_F(LogTest, QueriesMatchLevelAndText) {
    LogCapture capture;
    Log::Info("Save completed: /data/settings.dat");
    Log::Info("Save completed: /data/settings.dat");
    Log::Warning("Temp file is corrupted, ignoring it: bad header");

    EXPECT_TRUE(capture.Contains(LogLevel::Info, "Save completed: /data/settings.dat"));
    EXPECT_FALSE(capture.Contains(LogLevel::Info, "Save completed: "));
    EXPECT_FALSE(capture.Contains(LogLevel::Error, "Save completed: /data/settings.dat"));
    EXPECT_TRUE(capture.ContainsSubstring(LogLevel::Warning, "corrupted"));
    EXPECT_FALSE(capture.ContainsSubstring(LogLevel::Info, "corrupted"));
    EXPECT_EQ(capture.Count(LogLevel::Info, "Save completed: /data/settings.dat"), 2u);
    EXPECT_EQ(capture.Count(LogLevel::Warning, "Save completed: /data/settings.dat"), 0u);

    capture.Clear();
    EXPECT_TRUE(capture.Lines().empty());
    Log::Error("after clear");
    EXPECT_EQ(capture.Lines(), (std::vector<LogLine>{{LogLevel::Error, "after clear"}}));
}

TEST_F(LogTest, EachCaptureSeesTheLinesOfItsOwnLifetime) {
    Log::Info("before any capture");
    LogCapture outer;
    Log::Info("one");
    {
        LogCapture inner;
        Log::Info("two");
        outer.Clear();
        Log::Info("three");
        EXPECT_EQ(inner.Lines(), (std::vector<LogLine>{{LogLevel::Info, "two"}, {LogLevel::Info, "three"}}));
    }
    Log::Info("four");
    EXPECT_EQ(outer.Lines(), (std::vector<LogLine>{{LogLevel::Info, "three"}, {LogLevel::Info, "four"}}));
}

TEST_F(LogTest, LinesFromManyThreadsReachEveryCapture) {
    constexpr int threadCount = 8;
    constexpr int linesPerThread = 500;
    LogCapture first;
    LogCapture second;

    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < linesPerThread; ++i) {
                Log::Write(i % 2 ? LogLevel::Warning : LogLevel::Info, std::to_string(t) + ":" + std::to_string(i));
            }
        });
    }
    // A capture made and dropped while the others log must neither crash nor disturb them.
    for (int i = 0; i < 50; ++i) LogCapture passing;
    for (std::thread& thread : threads) thread.join();

    for (const LogCapture* capture : {&first, &second}) {
        std::vector<LogLine> lines = capture->Lines();
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(threadCount * linesPerThread));
        // Whole lines, each thread's in the order it wrote them.
        std::vector<int> next(threadCount, 0);
        for (const LogLine& line : lines) {
            std::size_t colon = line.text.find(':');
            ASSERT_NE(colon, std::string::npos) << line.text;
            int t = std::stoi(line.text.substr(0, colon));
            int i = std::stoi(line.text.substr(colon + 1));
            ASSERT_EQ(i, next[t]) << "thread " << t;
            EXPECT_EQ(line.level, i % 2 ? LogLevel::Warning : LogLevel::Info);
            ++next[t];
        }
    }
    EXPECT_EQ(first.Lines(), second.Lines());
}

TEST_F(LogTest, SilencedConsoleStillFeedsCaptures) {
    EXPECT_FALSE(Log::IsConsoleEnabled());
    LogCapture capture;
    Log::Error("not on the console");
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "not on the console"));
    Log::SetConsoleEnabled(true);
    EXPECT_TRUE(Log::IsConsoleEnabled());
}

} // namespace
} // namespace tarvisk::engine
