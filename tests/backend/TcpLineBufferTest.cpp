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
