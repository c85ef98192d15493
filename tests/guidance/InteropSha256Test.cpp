#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

#include "guidance/ToolRunner.h"
#include "guidance/Utils.h"

namespace tarvisk {
namespace {

// Lengths around the padding's block boundaries, and bytes outside ASCII, against coreutils' digest.
TEST(InteropSha256sum, HashStringMatchesTheTool) {
    if (!testing::HaveTool("sha256sum")) GTEST_SKIP() << "sha256sum is not installed";
    std::string texts[] = {std::string(55, 'x'), std::string(56, 'x'), std::string(63, 'x'), std::string(64, 'x'),
                           std::string(65, 'x'), std::string(119, 'y'), std::string(120, 'y'), "Grüße, Ølbær ✓"};
    for (const std::string& text : texts) {
        const std::optional<std::string> out = testing::RunTool("sha256sum", text);
        ASSERT_TRUE(out.has_value());
        std::string expected = out->substr(0, 64);
        std::transform(expected.begin(), expected.end(), expected.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        EXPECT_EQ(Utils::GetHashString(text), expected) << text.size() << " bytes";
    }
}

}  // namespace
}  // namespace tarvisk
