#include "StorageTestWorks.h"

#include "engine/io/TempDirectory.h"
#include "engine/log/LogCapture.h"
#include "storage/BinarySerializer.h"
#include "storage/WorkDataWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarvisk::testing {
namespace {

namespace fs = std::filesystem;
using engine::LogCapture;
using engine::LogLevel;
using engine::LogLine;

class BinarySerializerTest : public ::testing::Test {
public:
    engine::TempDirectory dir{"tarvisk-serializer-"};
    const fs::path work = dir.Resolve("fields/north.twd");
    const fs::path temporary = dir.Resolve("fields/north.tmp");
    LogCapture log;

    void Put(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
        fs::create_directories(path.parent_path());
        WriteBytes(path, bytes);
    }
    std::vector<LogLine> Lines() const { return log.Lines(); }
};

TEST(BinarySerializerPaths, TemporaryFileAndFolder) {
    struct Case {
        const char* path;
        const char* temporary;
        const char* folder;
    };
    const Case cases[] = {{"a/b.twd", "a/b.tmp", "a"},
                          {"a/b", "a/b.tmp", "a"},
                          {"a.d/b.2024.twd", "a.d/b.2024.tmp", "a.d"},
                          {"b.twd", "b.tmp", ""},
                          {"/x/y/z.TWD", "/x/y/z.tmp", "/x/y"}};
    for (const Case& c : cases) {
        EXPECT_EQ(BinarySerializer::MakeTempFilePath(c.path), fs::path(c.temporary)) << c.path;
        EXPECT_EQ(BinarySerializer::GetDirectoryPath(c.path), fs::path(c.folder)) << c.path;
    }
}

TEST_F(BinarySerializerTest, SaveWritesTheWorkAndTellsSoWithoutALogLine) {
    ASSERT_TRUE(BinarySerializer::Save(GenerationWork(1), work));
    ASSERT_TRUE(BinarySerializer::Save(GenerationWork(2), work));
    EXPECT_EQ(ReadBytes(work), Stream(GenerationWork(2)));
    EXPECT_FALSE(fs::exists(temporary));
    EXPECT_TRUE(Lines().empty());
}

TEST_F(BinarySerializerTest, LoadReadsTheWorkFile) {
    Put(work, Stream(SampleWork()));
    std::optional<WorkData> loaded = BinarySerializer::Load(work);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(Stream(*loaded), Stream(SampleWork()));
    EXPECT_EQ(Lines(), (std::vector<LogLine>{{LogLevel::Info, "Data read from main file: " + work.string()}}));
}

TEST_F(BinarySerializerTest, ACompleteTemporaryFileWinsAndBecomesTheWorkFile) {
    for (bool withWorkFile : {true, false}) {
        log.Clear();
        fs::remove(work);
        if (withWorkFile) Put(work, Stream(GenerationWork(1)));
        Put(temporary, Stream(GenerationWork(2)));
        std::optional<WorkData> loaded = BinarySerializer::Load(work);
        ASSERT_TRUE(loaded) << withWorkFile;
        EXPECT_EQ(GenerationOf(*loaded), 2) << withWorkFile;
        EXPECT_EQ(ReadBytes(work), Stream(GenerationWork(2))) << withWorkFile;
        EXPECT_FALSE(fs::exists(temporary)) << withWorkFile;
        EXPECT_EQ(Lines(), (std::vector<LogLine>{{LogLevel::Info, "Recovered valid save from temp file: " + temporary.string()}}));
    }
}

TEST_F(BinarySerializerTest, AnEmptyTemporaryFileIsLeftAlone) {
    Put(work, Stream(GenerationWork(1)));
    Put(temporary, {});
    std::optional<WorkData> loaded = BinarySerializer::Load(work);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(GenerationOf(*loaded), 1);
    EXPECT_TRUE(fs::exists(temporary));
    EXPECT_EQ(fs::file_size(temporary), 0u);
    EXPECT_EQ(Lines(), (std::vector<LogLine>{{LogLevel::Info, "Data read from main file: " + work.string()}}));
}

TEST_F(BinarySerializerTest, MissingOrEmptyWorkFileIsNothingWithoutALogLine) {
    EXPECT_FALSE(BinarySerializer::Load(work));
    Put(work, {});
    EXPECT_FALSE(BinarySerializer::Load(work));
    EXPECT_TRUE(Lines().empty());
}

TEST_F(BinarySerializerTest, ADamagedTemporaryFileIsIgnored) {
    std::vector<std::uint8_t> cut = Stream(GenerationWork(2));
    cut.resize(cut.size() / 2);
    const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> damaged = {
        {"(at byte ", cut}, {"not a WorkData record", ReadBytes(StorageFixture("not-work.twd"))}};
    for (const auto& [reason, bytes] : damaged) {
        log.Clear();
        Put(work, Stream(GenerationWork(1)));
        Put(temporary, bytes);
        std::optional<WorkData> loaded = BinarySerializer::Load(work);
        ASSERT_TRUE(loaded) << reason;
        EXPECT_EQ(GenerationOf(*loaded), 1) << reason;
        EXPECT_FALSE(fs::exists(temporary)) << reason;
        std::vector<LogLine> lines = Lines();
        ASSERT_EQ(lines.size(), 2u) << reason;
        EXPECT_EQ(lines[0].level, LogLevel::Warning);
        EXPECT_TRUE(lines[0].text.starts_with("Temp file is corrupted, ignoring it: ")) << lines[0].text;
        EXPECT_NE(lines[0].text.find(reason), std::string::npos) << reason << ": " << lines[0].text;
        EXPECT_EQ(lines[1], (LogLine{LogLevel::Info, "Data read from main file: " + work.string()}));
    }
}

TEST_F(BinarySerializerTest, ADamagedTemporaryFileWithoutAWorkFileIsKeptAside) {
    std::vector<std::uint8_t> cut = Stream(GenerationWork(2));
    cut.resize(100);
    Put(temporary, cut);
    EXPECT_FALSE(BinarySerializer::Load(work));
    EXPECT_FALSE(fs::exists(temporary));
    EXPECT_EQ(ReadBytes(temporary.string() + ".damaged"), cut);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Damaged work file kept as: " + temporary.string() + ".damaged"));
}

TEST_F(BinarySerializerTest, ADamagedWorkFileIsNothingAndStaysAsItIs) {
    const std::vector<std::uint8_t> damaged = ReadBytes(StorageFixture("damaged.twd"));
    Put(work, damaged);
    EXPECT_FALSE(BinarySerializer::Load(work));
    EXPECT_EQ(ReadBytes(work), damaged);
    std::vector<LogLine> lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, LogLevel::Warning);
    EXPECT_TRUE(lines[0].text.starts_with("Failed to load main file " + work.string() + ": ")) << lines[0].text;
}

TEST_F(BinarySerializerTest, AFailedSaveSaysSoAndKeepsThePreviousContent) {
    struct Case {
        std::string name;
        std::function<void(BinarySerializerTest&)> arrange;
        fs::path path;
        bool keepsPrevious;
    };
    const std::vector<Case> cases = {
        {"the temporary file cannot be created",
         [](BinarySerializerTest& t) { fs::create_directories(t.temporary / "inside"); }, work, true},
        {"the work file cannot be replaced",
         [](BinarySerializerTest& t) {
             fs::remove(t.work);
             fs::create_directories(t.work / "inside");
         },
         work, false},
        {"the folder cannot be made",
         [](BinarySerializerTest& t) { t.Put(t.dir.Resolve("blocked"), {1}); }, dir.Resolve("blocked/w.twd"), false},
        {"the work file has the temporary extension", [](BinarySerializerTest&) {}, dir.Resolve("fields/north.tmp"), false},
    };
    for (const Case& c : cases) {
        fs::remove_all(dir.Resolve("fields"));
        Put(work, Stream(GenerationWork(1)));
        c.arrange(*this);
        log.Clear();
        EXPECT_FALSE(BinarySerializer::Save(GenerationWork(2), c.path)) << c.name;
        std::vector<LogLine> lines = Lines();
        ASSERT_EQ(lines.size(), 1u) << c.name;
        EXPECT_EQ(lines[0].level, LogLevel::Error) << c.name;
        EXPECT_TRUE(lines[0].text.starts_with("Safe Save failed for: " + c.path.string() + " | ")) << lines[0].text;
        if (c.keepsPrevious) {
            EXPECT_EQ(ReadBytes(work), Stream(GenerationWork(1))) << c.name;
        }
        EXPECT_FALSE(fs::is_regular_file(temporary)) << c.name;
    }
}

TEST_F(BinarySerializerTest, AFullDiskFailsTheSaveAndKeepsThePreviousContent) {
    Put(work, Stream(GenerationWork(1, 30)));
    const std::size_t limit = Stream(GenerationWork(1, 30)).size() + 1000;
    ASSERT_LT(limit, Stream(GenerationWork(2)).size());
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The file size limit stands in for a full disk: writes past it fail with EFBIG.
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit small{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &small);
        LogCapture childLog;
        bool saved = BinarySerializer::Save(GenerationWork(2), work);
        bool logged = childLog.ContainsSubstring(LogLevel::Error, "Safe Save failed for: " + work.string() + " | cannot write");
        ::_exit(!saved && logged ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save did not fail as a failure";
    EXPECT_FALSE(fs::exists(temporary));
    std::optional<WorkData> loaded = BinarySerializer::Load(work);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(GenerationOf(*loaded, 30), 1);
}

TEST_F(BinarySerializerTest, SavesAndLoadsFromSeveralThreadsNeverMeetHalfWay) {
    ASSERT_TRUE(BinarySerializer::Save(GenerationWork(0), work));
    std::atomic<bool> bad{false};
    std::vector<std::thread> threads;
    for (int t = 1; t <= 3; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 10; ++i)
                if (!BinarySerializer::Save(GenerationWork(t * 100 + i), work)) bad = true;
        });
    threads.emplace_back([&] {
        for (int i = 0; i < 30; ++i) {
            std::optional<WorkData> loaded = BinarySerializer::Load(work);
            if (!loaded || GenerationOf(*loaded) < 0) bad = true;
        }
    });
    for (std::thread& thread : threads) thread.join();
    EXPECT_FALSE(bad);
    EXPECT_FALSE(log.ContainsSubstring(LogLevel::Warning, ""));
    EXPECT_FALSE(log.ContainsSubstring(LogLevel::Error, ""));
}

} // namespace
} // namespace tarvisk::testing
