#include <gtest/gtest.h>

#include "backend/TcpLineBuffer.h"

#include <string>
#include <vector>

namespace tarvisk {
namespace {

struct Step {
    std::string read;
    std::string handedOver;
    bool overflowed = false;
};

struct Case {
    const char* name;
    std::size_t limit;
    std::vector<Step> steps;
};

TEST(TcpLineBufferTest, HandsOverCompleteLinesWithTheReadThatCompletesThem) {
    const std::vector<Case> cases = {
        {"one line", 100, {{"a\r\n", "a\r\n"}}},
        {"two lines in one read", 100, {{"a\r\nb\r\n", "a\r\nb\r\n"}}},
        {"split line delivered once, complete", 100, {{"{\"ev\":", ""}, {"\"Ping\"}\r\n", "{\"ev\":\"Ping\"}\r\n"}}},
        {"complete lines are not held back by an unfinished tail", 100,
         {{"a\r\nb\r\nc", "a\r\nb\r\n"}, {"d", ""}, {"\r\ne", "cd\r\n"}}},
        {"CR at the end of one read, LF at the start of the next", 100, {{"a\r", ""}, {"\nb", "a\r\n"}}},
        {"a bare LF is no line end", 100, {{"a\nb", ""}, {"\r\n", "a\nb\r\n"}}},
        {"bytes above 127 arrive as ?", 100, {{"\xC3\xA4\r\n", "??\r\n"}}},
        {"a tail past the limit is dropped up to its line end", 8,
         {{"ok\r\n123456789", "ok\r\n", true}, {"more of it", ""}, {"end\r\nnext\r\n", "next\r\n"}}},
        {"dropping stops at a CR LF split over two reads", 4, {{"123456", "", true}, {"7\r", ""}, {"\nx\r\n", "x\r\n"}}},
        {"a lone CR while dropping does not end the line", 4, {{"123456", "", true}, {"\rz\n", ""}, {"y\r\n", ""}, {"w\r\n", "w\r\n"}}},
        {"a tail at the limit is kept", 4, {{"1234", ""}, {"\r\n", "1234\r\n"}}},
    };
    for (const Case& c : cases) {
        TcpLineBuffer buffer(c.limit);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            const TcpLineBuffer::Result result = buffer.Append(step.read);
            EXPECT_EQ(std::string(result.lines), step.handedOver) << c.name << ", read " << i;
            EXPECT_EQ(result.overflowed, step.overflowed) << c.name << ", read " << i;
        }
    }
}

// Feeds `stream` in reads of `chunk` bytes and collects what is handed over.
struct Fed {
    std::string lines;
    int overflows = 0;
};

Fed Feed(TcpLineBuffer& buffer, const std::string& stream, std::size_t chunk) {
    Fed fed;
    for (std::size_t at = 0; at < stream.size(); at += chunk) {
        const TcpLineBuffer::Result result = buffer.Append(std::string_view(stream).substr(at, chunk));
        fed.lines += result.lines;
        fed.overflows += result.overflowed ? 1 : 0;
    }
    return fed;
}

TEST(TcpLineBufferTest, TheLimitIsExactWhereverTheReadsSplitTheLine) {
    constexpr std::size_t Limit = 16;
    const std::string x15(15, 'x');
    // A CR inside a line is one of its bytes; only CR LF ends it.
    const std::vector<std::string> lines = {"",         "x",        x15,          x15 + "x",   x15 + "xx",
                                            x15 + "xxx", x15 + "\r", x15 + "x\r", "\r" + x15, std::string(40, 'y')};
    for (const std::string& line : lines) {
        const std::string stream = "before\r\n" + line + "\r\nafter\r\n";
        const bool passes = line.size() <= Limit;
        // Every read size, so that the limit and the CR LF fall on and around every read boundary.
        for (std::size_t chunk = 1; chunk <= stream.size(); ++chunk) {
            TcpLineBuffer buffer(Limit);
            const Fed fed = Feed(buffer, stream, chunk);
            EXPECT_EQ(fed.lines, passes ? stream : "before\r\nafter\r\n") << line.size() << " bytes, reads of " << chunk;
            EXPECT_EQ(fed.overflows, passes ? 0 : 1) << line.size() << " bytes, reads of " << chunk;
            EXPECT_EQ(buffer.TailSize(), 0u);
        }
    }
}

TEST(TcpLineBufferTest, TheDefaultLimitIsExactInTheClientsReadSize) {
    constexpr std::size_t Limit = TcpLineBuffer::DefaultLimit;
    struct Case {
        std::size_t length;
        bool passes;
    };
    const std::vector<Case> cases = {{Limit - 1, true}, {Limit, true}, {Limit + 1, false}, {Limit + 1022, false},
                                     {Limit + 1023, false}};
    for (const Case& c : cases) {
        const std::string stream = std::string(c.length, 'x') + "\r\nnext\r\n";
        for (std::size_t chunk : {std::size_t{1024}, std::size_t{1000}}) {
            TcpLineBuffer buffer;
            const Fed fed = Feed(buffer, stream, chunk);
            EXPECT_EQ(fed.lines.size(), (c.passes ? c.length + 2 : 0) + 6) << c.length << ", reads of " << chunk;
            EXPECT_EQ(fed.lines.substr(fed.lines.size() - 6), "next\r\n");
            EXPECT_EQ(fed.overflows, c.passes ? 0 : 1) << c.length << ", reads of " << chunk;
        }
    }
}

TEST(TcpLineBufferTest, ALongLineLeavesNoLargeBuffersBehind) {
    const std::string longLine = std::string(TcpLineBuffer::DefaultLimit, 'x') + "\r\n";
    const std::string overLong = std::string(TcpLineBuffer::DefaultLimit + 5000, 'y') + "\r\n";
    for (const std::string* stream : {&longLine, &overLong}) {
        TcpLineBuffer buffer;
        Feed(buffer, *stream, 1024);
        Feed(buffer, "{\"ev\":\"Ping\"}\r\n", 1024);
        EXPECT_LE(buffer.Capacity(), 2 * TcpLineBuffer::NormalCapacity) << stream->size() << " bytes";
    }
}

TEST(TcpLineBufferTest, ClearForgetsTheTailAndAnyDropping) {
    TcpLineBuffer buffer(4);
    buffer.Append("123456");
    buffer.Clear();
    EXPECT_EQ(std::string(buffer.Append("ab\r\n").lines), "ab\r\n");
    buffer.Append("partial");
    buffer.Clear();
    EXPECT_EQ(buffer.TailSize(), 0u);
    EXPECT_EQ(std::string(buffer.Append("x\r\n").lines), "x\r\n");
}

} // namespace
} // namespace tarvisk
