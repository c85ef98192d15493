#include <gtest/gtest.h>

#include "engine/log/LogCapture.h"
#include "settings/Settings.h"
#include "settings/SettingsTestFiles.h"

#include <csignal>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// The case tables name only the fields that matter to each case; the rest keep their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace tarvisk {
namespace {

using testing::Bytes;
using testing::Crash;
using testing::FaultyFiles;
using testing::LinesOf;
using testing::MarkerOf;
using testing::SettingsBytes;
using testing::SettingsFolder;
using testing::Truncated;
namespace fs = std::filesystem;

// Lines ending in "…" match any line that starts with the text before it.
void ExpectLines(const std::vector<std::string>& actual, const std::vector<std::string>& expected) {
    ASSERT_EQ(actual.size(), expected.size()) << ::testing::PrintToString(actual);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::string& want = expected[i];
        const std::string ellipsis = "…";
        if (want.ends_with(ellipsis)) {
            std::string prefix = want.substr(0, want.size() - ellipsis.size());
            EXPECT_TRUE(actual[i].starts_with(prefix) && actual[i].size() > prefix.size()) << actual[i];
        } else {
            EXPECT_EQ(actual[i], want);
        }
    }
}

const std::vector<std::uint8_t> kMain = SettingsBytes("10.0.0.1");
const std::vector<std::uint8_t> kTemporary = SettingsBytes("10.0.0.2");
const std::vector<std::uint8_t> kBackup = SettingsBytes("10.0.0.3");
const std::vector<std::uint8_t> kDamaged = Truncated(SettingsBytes("10.0.0.9"));
const std::vector<std::uint8_t> kEmpty;

struct StartCase {
    const char* name;
    std::optional<std::vector<std::uint8_t>> main, temporary, backup;
    std::vector<std::string> lines; // "MAIN" stands for the main file's path
    std::string backendIp;          // what the settings hold after the start
    std::optional<std::string> mainAfter, backupAfter; // the files' markers; nothing: no loadable file
    std::optional<std::vector<std::uint8_t>> backupBytesAfter;
    bool temporaryAfter = false;
};

const std::string kTry = "I Try to load settings: MAIN";
const std::vector<std::string> kSaved = {"I Try to save...", "I Save completed: MAIN"};

std::vector<std::string> Then(std::vector<std::string> lines, const std::vector<std::string>& more) {
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
}

std::vector<StartCase> StartCases() {
    const std::vector<std::string> defaults = {"I No valid save found. Initializing defaults.", "I Default settings used"};
    return {
        {.name = "MainGoodWinsOverEverything", .main = kMain, .temporary = kTemporary, .backup = kBackup,
         .lines = {kTry, "I Loading succeeded! Settings version: v-10.0.0.1"},
         .backendIp = "10.0.0.1", .mainAfter = "10.0.0.1", .backupAfter = "10.0.0.3", .temporaryAfter = true},
        {.name = "MainDamagedBackupGood", .main = kDamaged, .backup = kBackup,
         .lines = Then({kTry, "W Main save corrupted: …", "I Loaded from backup! Settings version: v-10.0.0.3"}, kSaved),
         .backendIp = "10.0.0.3", .mainAfter = "10.0.0.3", .backupBytesAfter = kDamaged},
        {.name = "MainEmptyBackupGood", .main = kEmpty, .backup = kBackup,
         .lines = Then({kTry, "W Main save corrupted: …", "I Loaded from backup! Settings version: v-10.0.0.3"}, kSaved),
         .backendIp = "10.0.0.3", .mainAfter = "10.0.0.3", .backupBytesAfter = kEmpty},
        {.name = "MainMissingBackupGood", .backup = kBackup,
         .lines = Then({kTry, "I Loaded from backup! Settings version: v-10.0.0.3"}, kSaved),
         .backendIp = "10.0.0.3", .mainAfter = "10.0.0.3", .backupAfter = "10.0.0.3"},
        {.name = "BothDamaged", .main = kDamaged, .backup = kDamaged,
         .lines = Then(Then({kTry, "W Main save corrupted: …", "E Backup also corrupted: …"}, defaults), kSaved),
         .backendIp = "127.0.0.1", .mainAfter = "127.0.0.1", .backupBytesAfter = kDamaged},
        {.name = "MainDamagedBackupEmpty", .main = kDamaged, .backup = kEmpty,
         .lines = Then(Then({kTry, "W Main save corrupted: …", "E Backup also corrupted: …"}, defaults), kSaved),
         .backendIp = "127.0.0.1", .mainAfter = "127.0.0.1", .backupBytesAfter = kDamaged},
        {.name = "FirstStart", .lines = Then(Then({kTry}, defaults), kSaved),
         .backendIp = "127.0.0.1", .mainAfter = "127.0.0.1"},
        {.name = "CompleteTemporaryBeforeBackup", .temporary = kTemporary, .backup = kBackup,
         .lines = Then({kTry, "I Loaded from temporary file! Settings version: v-10.0.0.2"}, kSaved),
         .backendIp = "10.0.0.2", .mainAfter = "10.0.0.2", .backupAfter = "10.0.0.2"},
        {.name = "MainDamagedCompleteTemporary", .main = kDamaged, .temporary = kTemporary, .backup = kBackup,
         .lines = Then({kTry, "W Main save corrupted: …", "I Loaded from temporary file! Settings version: v-10.0.0.2"},
                       kSaved),
         .backendIp = "10.0.0.2", .mainAfter = "10.0.0.2", .backupAfter = "10.0.0.2"},
        {.name = "PartialTemporaryIsPassedOver", .temporary = Truncated(kTemporary), .backup = kBackup,
         .lines = Then({kTry, "W Temporary save corrupted: …", "I Loaded from backup! Settings version: v-10.0.0.3"},
                       kSaved),
         .backendIp = "10.0.0.3", .mainAfter = "10.0.0.3", .backupAfter = "10.0.0.3"},
        {.name = "MainOfAnotherRecordType", .main = Bytes(testing::SettingsFixture("not-settings.dat")),
         .backup = kBackup,
         .lines = Then({kTry, "W Main save corrupted: not a PersistentSettings record: …",
                        "I Loaded from backup! Settings version: v-10.0.0.3"},
                       kSaved),
         .backendIp = "10.0.0.3", .mainAfter = "10.0.0.3"},
    };
}

void PrintTo(const StartCase& c, std::ostream* out) { *out << c.name; }

class SettingsStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(SettingsStart, FallsBackInOrderWithItsLogLines) {
    const StartCase& c = GetParam();
    SettingsFolder folder;
    if (c.main) testing::Put(folder.main, *c.main);
    if (c.temporary) testing::Put(folder.temporary, *c.temporary);
    if (c.backup) testing::Put(folder.backup, *c.backup);

    engine::LogCapture log;
    Settings settings(folder.data);
    settings.Start();

    std::vector<std::string> expected;
    for (std::string line : c.lines) {
        if (auto at = line.find("MAIN"); at != std::string::npos) line.replace(at, 4, folder.main.string());
        expected.push_back(line);
    }
    ExpectLines(LinesOf(log), expected);
    EXPECT_EQ(settings.BackendIp(), c.backendIp);
    EXPECT_EQ(MarkerOf(folder.main), c.mainAfter);
    if (c.backupBytesAfter) EXPECT_EQ(Bytes(folder.backup), *c.backupBytesAfter);
    else EXPECT_EQ(MarkerOf(folder.backup), c.backupAfter);
    EXPECT_EQ(fs::exists(folder.temporary), c.temporaryAfter);
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsStart, ::testing::ValuesIn(StartCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsDefaults, FirstStartWritesOneDefaultConfiguration) {
    SettingsFolder folder;
    Settings settings(folder.data);
    settings.Start();
    PersistentSettings written = SettingsSerializer::Read(Bytes(folder.main));
    ASSERT_EQ(written.workConfigs.size(), 1u);
    EXPECT_EQ(written.workConfigs[0]->name, "default");
    EXPECT_EQ(written.workConfigs[0]->sectionsWidth, std::vector<float>(8, 0.75f));
    EXPECT_EQ(written.workConfigName, "default");
    EXPECT_EQ(written.appVersion, std::string(TemporarySettings::kApplicationVersion));
    EXPECT_EQ(settings.WorkConfiguration(), settings.AllWorkConfigurations().front());
}

TEST(SettingsLoad, LeavesTheSettingsAsTheyWereWhenNothingLoads) {
    SettingsFolder folder;
    testing::Put(folder.main, kDamaged);
    Settings settings(folder.data);
    settings.SetBackendIp("10.1.1.1");
    EXPECT_FALSE(settings.Load());
    EXPECT_EQ(settings.BackendIp(), "10.1.1.1");
    EXPECT_EQ(Bytes(folder.main), kDamaged) << "Load alone never writes defaults";
}

TEST(SettingsSave, RotatesMainToBackupAndReportsSuccess) {
    SettingsFolder folder;
    Settings settings(folder.data);
    settings.SetBackendIp("10.0.0.1");
    EXPECT_TRUE(settings.Save());
    settings.SetBackendIp("10.0.0.2");
    EXPECT_TRUE(settings.Save());
    EXPECT_EQ(MarkerOf(folder.main), "10.0.0.2");
    EXPECT_EQ(MarkerOf(folder.backup), "10.0.0.1");
    EXPECT_FALSE(fs::exists(folder.temporary));
}

TEST(SettingsSave, CreatesAMissingDataFolder) {
    engine::TempDirectory temp("tarvisk-settings-");
    engine::DataDirectory data(temp.Path() / "not" / "yet");
    Settings settings(data);
    EXPECT_TRUE(settings.Save());
    EXPECT_TRUE(MarkerOf(settings.MainPath()).has_value());
}

TEST(SettingsSave, InterruptedAfterTheTemporaryFileLeavesTheMainFileUntouched) {
    SettingsFolder folder;
    testing::Put(folder.main, kMain);
    auto files = std::make_shared<FaultyFiles>();
    {
        Settings settings(folder.data, nullptr, files);
        ASSERT_TRUE(settings.Load());
        settings.SetBackendIp("10.0.0.5");
        files->mode = FaultyFiles::Mode::CrashAfter;
        // The next WriteDurably is the temporary file.
        files->crashStep = files->steps + 1;
        EXPECT_THROW(settings.Save(), Crash);
        ASSERT_EQ(files->trace.back(), "WriteDurably settings.dat.tmp");
    }
    EXPECT_EQ(Bytes(folder.main), kMain);
    EXPECT_EQ(MarkerOf(folder.temporary), "10.0.0.5");
    Settings next(folder.data);
    EXPECT_TRUE(next.Load());
    EXPECT_EQ(next.BackendIp(), "10.0.0.1");
}

// The procedure as first written deleted the temporary file whenever a step failed. After a load from
// the backup the damaged main file had just replaced the good backup, so a failure of the last rename
// left no good copy at all.
TEST(SettingsSaveFailure, LastRenameAfterLoadFromBackupKeepsTheTemporaryFile) {
    SettingsFolder folder;
    testing::Put(folder.main, kDamaged);
    testing::Put(folder.backup, kBackup);
    auto files = std::make_shared<FaultyFiles>();
    files->failOperation = "Rename";
    files->failPath = folder.temporary;
    {
        engine::LogCapture log;
        Settings settings(folder.data, nullptr, files);
        EXPECT_TRUE(settings.Load()) << "the backup's content was loaded even though writing it back failed";
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Save failed: injected failure"));
        EXPECT_EQ(settings.BackendIp(), "10.0.0.3");
    }
    EXPECT_FALSE(fs::exists(folder.main));
    EXPECT_EQ(Bytes(folder.backup), kDamaged);
    EXPECT_EQ(MarkerOf(folder.temporary), "10.0.0.3");

    engine::LogCapture log;
    Settings next(folder.data);
    next.Start();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Loaded from temporary file! Settings version: " +
                                                         std::string(TemporarySettings::kApplicationVersion)));
    EXPECT_EQ(next.BackendIp(), "10.0.0.3");
    EXPECT_EQ(MarkerOf(folder.main), "10.0.0.3");
}

struct FailureCase {
    const char* name;
    std::string operation;
    const char* path; // "main", "temporary" or "" for any
    std::optional<std::string> mainAfter;
    std::optional<std::string> temporaryAfter;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class SettingsSaveFailure : public ::testing::TestWithParam<FailureCase> {};

// Main file "10.0.0.1", backup "10.0.0.3"; the save of "10.0.0.7" fails at one step.
TEST_P(SettingsSaveFailure, ReportsFailureAndKeepsAGoodCopy) {
    const FailureCase& c = GetParam();
    SettingsFolder folder;
    testing::Put(folder.main, kMain);
    testing::Put(folder.backup, kBackup);
    auto files = std::make_shared<FaultyFiles>();
    Settings settings(folder.data, nullptr, files);
    ASSERT_TRUE(settings.Load());
    settings.SetBackendIp("10.0.0.7");
    files->failOperation = c.operation;
    if (std::string(c.path) == "main") files->failPath = folder.main;
    if (std::string(c.path) == "temporary") files->failPath = folder.temporary;

    engine::LogCapture log;
    EXPECT_FALSE(settings.Save());
    ExpectLines(LinesOf(log), {"I Try to save...", "E Save failed: injected failure"});
    EXPECT_EQ(MarkerOf(folder.main), c.mainAfter);
    EXPECT_EQ(MarkerOf(folder.temporary), c.temporaryAfter);

    Settings next(folder.data);
    ASSERT_TRUE(next.Load());
    std::set<std::string> acceptable = {"10.0.0.1", "10.0.0.7"};
    EXPECT_TRUE(acceptable.contains(next.BackendIp())) << next.BackendIp();
}

INSTANTIATE_TEST_SUITE_P(
    Steps, SettingsSaveFailure,
    ::testing::Values(FailureCase{"CreateFolder", "CreateFolders", "", "10.0.0.1", {}},
                      FailureCase{"WriteTemporary", "WriteDurably", "temporary", "10.0.0.1", {}},
                      FailureCase{"MoveMainToBackup", "Rename", "main", "10.0.0.1", {}},
                      FailureCase{"MoveTemporaryToMain", "Rename", "temporary", {}, "10.0.0.7"},
                      // The files are in place but not known to be on the device: not reported as done.
                      FailureCase{"FlushFolder", "SyncFolder", "", "10.0.0.7", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsSaveFailure, TemporaryFileHoldingTheOnlyGoodCopyIsNeverOverwritten) {
    SettingsFolder folder;
    testing::Put(folder.main, kDamaged);
    testing::Put(folder.temporary, kTemporary);
    testing::Put(folder.backup, kBackup);
    auto files = std::make_shared<FaultyFiles>();
    files->failOperation = "WriteDurably";
    {
        Settings settings(folder.data, nullptr, files);
        EXPECT_TRUE(settings.Load());
        EXPECT_EQ(settings.BackendIp(), "10.0.0.2");
    }
    // Before anything was written over it, the temporary file became the main file.
    EXPECT_EQ(MarkerOf(folder.main), "10.0.0.2");
    EXPECT_EQ(MarkerOf(folder.backup), "10.0.0.3");
}

TEST(SettingsSaveFailure, TemporaryFileStaysWhenItCannotBecomeTheMainFile) {
    SettingsFolder folder;
    testing::Put(folder.temporary, kTemporary);
    testing::Put(folder.backup, kBackup);
    auto files = std::make_shared<FaultyFiles>();
    files->failOperation = "Rename";
    files->failPath = folder.temporary;
    Settings settings(folder.data, nullptr, files);
    EXPECT_TRUE(settings.Load());
    EXPECT_FALSE(settings.Save());
    EXPECT_EQ(MarkerOf(folder.temporary), "10.0.0.2");
    files->failOperation.clear();
    EXPECT_TRUE(settings.Save());
    EXPECT_EQ(MarkerOf(folder.main), "10.0.0.2");
    EXPECT_FALSE(fs::exists(folder.temporary));
}

// A real failure: the file-size limit of a child process stops the temporary file half-way, as a
// full device does.
TEST(SettingsSaveFailure, FullDeviceLeavesTheMainFileUntouched) {
    SettingsFolder folder;
    testing::Put(folder.main, kMain);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 200;
        setrlimit(RLIMIT_FSIZE, &limit);
        engine::LogCapture log;
        Settings settings(folder.data);
        bool loaded = settings.Load();
        settings.SetBackendIp("10.0.0.7");
        bool saved = settings.Save();
        bool logged = log.ContainsSubstring(engine::LogLevel::Error, "Save failed: cannot write");
        _exit(loaded && !saved && logged ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "Save must fail and say so";
    EXPECT_EQ(Bytes(folder.main), kMain);
    EXPECT_FALSE(fs::exists(folder.temporary));
}

struct CrashStart {
    const char* name;
    std::optional<std::vector<std::uint8_t>> main, temporary, backup;
    std::string before; // the content the folder holds before the run
};

void PrintTo(const CrashStart& c, std::ostream* out) { *out << c.name; }

class SettingsCrash : public ::testing::TestWithParam<CrashStart> {};

// The run loads, changes the address to "new" and saves; it dies before, after or half-way through
// each file operation in turn. The next start finds either the old or the new content, never less.
TEST_P(SettingsCrash, AtAnyStepTheNextLoadGivesOldOrNewContent) {
    const CrashStart& c = GetParam();
    const FaultyFiles::Mode modes[] = {FaultyFiles::Mode::CrashBefore, FaultyFiles::Mode::CrashAfter,
                                       FaultyFiles::Mode::CrashMidWrite};
    for (FaultyFiles::Mode mode : modes) {
        for (int step = 0;; ++step) {
            SCOPED_TRACE("mode " + std::to_string(static_cast<int>(mode)) + ", step " + std::to_string(step));
            SettingsFolder folder;
            if (c.main) testing::Put(folder.main, *c.main);
            if (c.temporary) testing::Put(folder.temporary, *c.temporary);
            if (c.backup) testing::Put(folder.backup, *c.backup);
            auto files = std::make_shared<FaultyFiles>();
            files->mode = mode;
            files->crashStep = step;
            bool crashed = false;
            try {
                Settings settings(folder.data, nullptr, files);
                settings.Start();
                settings.SetBackendIp("new");
                EXPECT_TRUE(settings.Save());
            } catch (const Crash&) {
                crashed = true;
            }
            Settings next(folder.data);
            ASSERT_TRUE(next.Load()) << "nothing left to load after: " << ::testing::PrintToString(files->trace);
            if (crashed) {
                EXPECT_TRUE(next.BackendIp() == c.before || next.BackendIp() == "new")
                    << next.BackendIp() << " after " << ::testing::PrintToString(files->trace);
            } else {
                EXPECT_EQ(next.BackendIp(), "new");
                break;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    From, SettingsCrash,
    ::testing::Values(CrashStart{"GoodMain", kMain, {}, kBackup, "10.0.0.1"},
                      CrashStart{"DamagedMainGoodBackup", kDamaged, {}, kBackup, "10.0.0.3"},
                      CrashStart{"LeftoverTemporary", {}, kTemporary, kBackup, "10.0.0.2"},
                      CrashStart{"DamagedMainLeftoverTemporary", kDamaged, kTemporary, kDamaged, "10.0.0.2"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsInstance, FirstLiveObjectIsSelf) {
    SettingsFolder folder;
    ASSERT_EQ(Settings::self, nullptr);
    {
        Settings first(folder.data);
        Settings second(folder.data);
        EXPECT_EQ(Settings::self, &first);
    }
    EXPECT_EQ(Settings::self, nullptr);
}

} // namespace
} // namespace tarvisk
