#include <gtest/gtest.h>

#include "engine/io/Files.h"
#include "engine/io/ResourceStore.h"
#include "engine/io/TempDirectory.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tarvisk::engine {
namespace {

namespace fs = std::filesystem;

class IoResourceStore : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root.Resolve("resources/sounds"));
        Write("resources/tarvisk_pl-PL.txt", "Yes=Tak\n");
        Write("resources/tarvisk_en-US", "no extension");
        Write("resources/both.txt", "with .txt");
        Write("resources/both", "exact");
        Write("resources/bom.txt", "\xEF\xBB\xBFkey=value");
        Write("resources/sounds/click.txt", "click");
        Write("outside.txt", "must stay unreachable");
    }
    void Write(const char* relative, std::string_view text) {
        ASSERT_TRUE(Files::WriteAtomically(root.Resolve(relative), text));
    }

    TempDirectory root;
};

TEST_F(IoResourceStore, FindsResourcesByName) {
    ResourceStore store(root.Resolve("resources"));
    struct Case {
        const char* name;
        std::optional<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"tarvisk_pl-PL", "Yes=Tak\n"},
        {"tarvisk_pl-PL.txt", "Yes=Tak\n"},
        {"tarvisk_en-US", "no extension"},
        {"both", "with .txt"},
        {"bom", "key=value"},
        {"sounds/click", "click"},
        {"tarvisk_de-DE", std::nullopt},
        {"TARVISK_PL-PL", std::nullopt},
        {"", std::nullopt},
        {"sounds", std::nullopt},
        {"../outside", std::nullopt},
        {"sounds/../../outside", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(store.LoadText(c.name), c.expected) << c.name;
    EXPECT_EQ(store.LoadText(root.Resolve("outside.txt").string()), std::nullopt);
}

TEST_F(IoResourceStore, AMissingRootHasNoResources) {
    ResourceStore store(root.Resolve("nowhere"));
    EXPECT_EQ(store.LoadText("tarvisk_pl-PL"), std::nullopt);
}

} // namespace
} // namespace tarvisk::engine
