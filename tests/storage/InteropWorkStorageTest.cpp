#include "StorageTestWorks.h"
#include "ToolProcess.h"

#include "engine/io/DataDirectory.h"
#include "engine/io/TempDirectory.h"
#include "engine/log/LogCapture.h"
#include "storage/WorkDataReader.h"
#include "storage/WorkStorage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

// Our work store against .NET's BinaryFormatter on Mono, through the C# peer of
// tests/interop/storage/WorkPeer.cs (compiled here with mcs). Mono is required: without it these
// tests fail.

namespace tarvisk::testing {
namespace {

namespace fs = std::filesystem;
using engine::LogCapture;
using engine::LogLevel;

fs::path FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':'))
        if (!folder.empty() && fs::is_regular_file(fs::path(folder) / name)) return fs::path(folder) / name;
    return {};
}

class InteropWorkStorage : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        peerFolder = new engine::TempDirectory("tarvisk-peer-");
        mono = FindProgram("mono");
        if (mono.empty() || FindProgram("mcs").empty()) {
            problem = "mono and mcs are needed (Debian packages mono-runtime and mono-mcs)";
            return;
        }
        const fs::path script = fs::path(TARVISK_SOURCE_DIR) / "tests" / "interop" / "storage" / "build-peer.sh";
        ToolRun build = RunProgram("/bin/sh", {script.string(), peerFolder->Path().string()});
        if (build.status != 0) problem = "the C# peer did not build: " + build.err + build.out;
    }
    static void TearDownTestSuite() {
        delete peerFolder;
        peerFolder = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(problem.empty()) << problem; }

    static ToolRun Peer(const std::vector<std::string>& arguments) {
        std::vector<std::string> all{(peerFolder->Path() / "Tarvisk.exe").string()};
        all.insert(all.end(), arguments.begin(), arguments.end());
        return RunProgram(mono, all);
    }
    static std::string PeerDump(const fs::path& file) {
        ToolRun run = Peer({"dump", file.string()});
        EXPECT_EQ(run.status, 0) << run.err;
        return run.out;
    }

    engine::TempDirectory dir{"tarvisk-interop-"};
    WorkStorage store{engine::DataDirectory(dir.Path())};

    static inline engine::TempDirectory* peerFolder = nullptr;
    static inline fs::path mono;
    static inline std::string problem;
};

TEST_F(InteropWorkStorage, AWorkWrittenByMonoLoadsInOurStore) {
    const fs::path file = store.WorkFilePath("fields/mono");
    fs::create_directories(file.parent_path());
    ToolRun run = Peer({"write-work", file.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    LogCapture log;
    std::optional<WorkData> work = store.Load("fields/mono");
    ASSERT_TRUE(work);
    EXPECT_EQ(Stream(*work), Stream(SampleWork()));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Data read from main file: " + file.string()));
    // Byte for byte what our writer writes for the same graph.
    EXPECT_EQ(ReadBytes(file), Stream(SampleWork()));
}

TEST_F(InteropWorkStorage, OurWorkFileReadsBackInMono) {
    ASSERT_TRUE(store.Save("ours", SampleWork()));
    const fs::path theirs = dir.Resolve("theirs.twd");
    ASSERT_EQ(Peer({"write-work", theirs.string()}).status, 0);
    const std::string dump = PeerDump(store.WorkFilePath("ours"));
    EXPECT_EQ(dump, PeerDump(theirs));
    EXPECT_NE(dump.find("root.refPathList[0].pathName = str \"Kamie\\xc5\\x84\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("root.excludedList[0].holes[1].Count = 0"), std::string::npos) << dump;
}

TEST_F(InteropWorkStorage, ALargerWorkSurvivesARoundTripThroughMono) {
    const WorkData work = GenerationWork(42, 30000);
    ASSERT_TRUE(store.Save("big", work));
    const fs::path back = store.WorkFilePath("back");
    ToolRun run = Peer({"reserialize", store.WorkFilePath("big").string(), back.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    std::optional<WorkData> loaded = store.Load("back");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(GenerationOf(*loaded, 30000), 42);
    EXPECT_EQ(ReadBytes(back), ReadBytes(store.WorkFilePath("big")));
}

TEST_F(InteropWorkStorage, TheFixturesAreWhatThePeerWrites) {
    ToolRun run = Peer({"write-fixtures", dir.Path().string()});
    ASSERT_EQ(run.status, 0) << run.err;
    for (const char* name : {"work.twd", "legacy.twd", "settings.dat", "not-work.twd"})
        EXPECT_EQ(ReadBytes(dir.Resolve(name)), ReadBytes(StorageFixture(name))) << name;
    // The legacy fixture reads as frame 0 with the migration shape of 76 coordinates.
    WorkData legacy = WorkDataReader::Read(ReadBytes(dir.Resolve("legacy.twd")));
    EXPECT_EQ(legacy.frameVersion, 0);
}

} // namespace
} // namespace tarvisk::testing
