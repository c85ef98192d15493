#include <gtest/gtest.h>

#include "engine/io/Files.h"
#include "engine/io/TempDirectory.h"

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace tarvisk::engine {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::uint8_t> Pattern(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>((i * 131) ^ (i >> 8));
    return bytes;
}

// Makes writes beyond `limit` bytes fail with EFBIG instead of killing the process, for the
// lifetime of the object.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit) {
        getrlimit(RLIMIT_FSIZE, &saved);
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved;
        lowered.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
    }

private:
    rlimit saved{};
    void (*previousHandler)(int) = SIG_DFL;
};

TEST(IoAtomicWrite, WritesAndReplacesWithoutLeavingTemporaryFiles) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> oldContent;
        std::vector<std::uint8_t> newContent;
    };
    const std::vector<Case> cases = {
        {"new file", {}, Pattern(100)},
        {"empty content", Pattern(10), {}},
        {"shorter than before", Pattern(5000), Pattern(3)},
        {"with zero bytes", {1, 2}, {0, 0, 0, 7, 0}},
        {"large", Pattern(1), Pattern(3 * 1024 * 1024 + 17)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDirectory dir;
        fs::path target = dir.Resolve("settings.dat");
        if (!c.oldContent.empty()) ASSERT_TRUE(Files::WriteAtomically(target, c.oldContent));

        FileResult result = Files::WriteAtomically(target, c.newContent);
        EXPECT_TRUE(result.success) << result.error;
        EXPECT_EQ(Files::ReadAllBytes(target), c.newContent);
        EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"settings.dat"});
    }
}

TEST(IoAtomicWrite, TextOverloadsRoundTrip) {
    TempDirectory dir;
    fs::path target = dir.Resolve("table.txt");
    ASSERT_TRUE(Files::WriteAtomically(target, std::string_view("a=1\r\nb=\xC5\x82\n")));
    EXPECT_EQ(Files::ReadAllText(target), "a=1\r\nb=\xC5\x82\n");
    ASSERT_TRUE(Files::WriteDurably(target, std::string_view("x")));
    EXPECT_EQ(Files::ReadAllText(target), "x");
}

TEST(IoAtomicWrite, FailedWriteKeepsTheOldContent) {
    TempDirectory dir;
    fs::path target = dir.Resolve("work.twd");
    const std::vector<std::uint8_t> oldContent = Pattern(1000);
    ASSERT_TRUE(Files::WriteAtomically(target, oldContent));

    FileResult result = [&] {
        FileSizeLimit limit(4096); // the device "fills up" part way through the new content
        return Files::WriteAtomically(target, Pattern(64 * 1024));
    }();

    EXPECT_FALSE(result.success);
    EXPECT_NE(result.error.find("File too large"), std::string::npos) << result.error;
    EXPECT_EQ(Files::ReadAllBytes(target), oldContent);
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"work.twd"});
}

TEST(IoAtomicWrite, ImpossibleTargetsFailWithTheirPathAndLeaveNothing) {
    TempDirectory dir;
    fs::create_directories(dir.Resolve("occupied/inside"));

    struct Case {
        const char* name;
        fs::path target;
    };
    const std::vector<Case> cases = {
        {"missing folder", dir.Resolve("missing/settings.dat")},
        {"a folder is in the way", dir.Resolve("occupied")},
        {"no file name", dir.Path() / ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileResult result = Files::WriteAtomically(c.target, std::string_view("content"));
        EXPECT_FALSE(result.success);
        EXPECT_FALSE(static_cast<bool>(result));
        EXPECT_NE(result.error.find(dir.Path().string()), std::string::npos) << result.error;
        EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"occupied"});
        EXPECT_TRUE(fs::is_directory(dir.Resolve("occupied/inside")));
    }
}

TEST(IoFiles, ReadingGivesNothingForWhatIsNotAReadableFile) {
    TempDirectory dir;
    fs::create_directory(dir.Resolve("folder"));
    ASSERT_TRUE(Files::WriteAtomically(dir.Resolve("empty"), std::string_view()));

    EXPECT_EQ(Files::ReadAllBytes(dir.Resolve("missing")), std::nullopt);
    EXPECT_EQ(Files::ReadAllText(dir.Resolve("folder")), std::nullopt);
    // An empty file is content, not an absence.
    EXPECT_EQ(Files::ReadAllBytes(dir.Resolve("empty")), std::vector<std::uint8_t>{});
    EXPECT_EQ(Files::ReadAllText(dir.Resolve("empty")), std::string());
}

TEST(IoFiles, WriteDurablyTruncatesAndReportsFailures) {
    TempDirectory dir;
    fs::path path = dir.Resolve("settings.dat.tmp");
    ASSERT_TRUE(Files::WriteDurably(path, Pattern(5000)));
    ASSERT_TRUE(Files::WriteDurably(path, Pattern(10)));
    EXPECT_EQ(Files::ReadAllBytes(path), Pattern(10));

    FileResult result = Files::WriteDurably(dir.Resolve("missing/x"), Pattern(1));
    EXPECT_FALSE(result.success);
    EXPECT_NE(result.error.find("missing/x"), std::string::npos) << result.error;
}

TEST(IoFiles, CreateFoldersMakesParentsAndRefusesAFileInTheWay) {
    TempDirectory dir;
    EXPECT_TRUE(Files::CreateFolders(dir.Resolve("a/b/c")));
    EXPECT_TRUE(Files::CreateFolders(dir.Resolve("a/b/c")));
    EXPECT_TRUE(fs::is_directory(dir.Resolve("a/b/c")));
    EXPECT_TRUE(Files::SyncFolder(dir.Resolve("a/b")));

    ASSERT_TRUE(Files::WriteAtomically(dir.Resolve("file"), std::string_view("x")));
    FileResult result = Files::CreateFolders(dir.Resolve("file"));
    EXPECT_FALSE(result.success);
    EXPECT_NE(result.error.find("file"), std::string::npos);
    EXPECT_FALSE(Files::CreateFolders(dir.Resolve("file/below")).success);
    EXPECT_FALSE(Files::SyncFolder(dir.Resolve("missing")).success);
}

} // namespace
} // namespace tarvisk::engine
