#include "StorageTestWorks.h"

#include "engine/io/DataDirectory.h"
#include "engine/io/TempDirectory.h"
#include "engine/log/LogCapture.h"
#include "storage/StoragePaths.h"
#include "storage/WorkDataReader.h"
#include "storage/WorkStorage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <thread>

namespace tarvisk::testing {
namespace {

namespace fs = std::filesystem;
using engine::LogCapture;
using engine::LogLevel;
using engine::LogLine;

// The work in a file, or an empty work when it does not read.
WorkData ReadWork(const fs::path& path) {
    try {
        return WorkDataReader::Read(ReadBytes(path));
    } catch (const std::exception&) {
        return WorkData{};
    }
}

std::string TemporaryOf(const std::string& workFile) { return StoragePaths::ChangeExtension(workFile, "tmp").string(); }

class WorkStorageTest : public ::testing::Test {
public:
    engine::TempDirectory dir{"tarvisk-store-"};
    // The data folder sits one level down, so that "outside the store" has a neighbour to reach.
    engine::DataDirectory data{dir.Resolve("data")};
    WorkStorage store{data};
    const fs::path root = data.Resolve("WorkData");
    LogCapture log;

    fs::path At(const std::string& relative) const { return root / relative; }
    void Put(const std::string& relative, const std::vector<std::uint8_t>& bytes) const {
        fs::create_directories(At(relative).parent_path());
        WriteBytes(At(relative), bytes);
    }
    std::optional<std::int32_t> Generation(const std::string& relative) const {
        if (!fs::is_regular_file(At(relative))) return std::nullopt;
        return GenerationOf(ReadWork(At(relative)));
    }
};

TEST_F(WorkStorageTest, StartsByMakingItsFolderInTheDataFolder) {
    EXPECT_TRUE(fs::is_directory(root));
    EXPECT_EQ(store.DataPath(), root);
    EXPECT_EQ(WorkStorage::PathJoin("fields", "north.twd"), "fields/north.twd");
    EXPECT_EQ(WorkStorage::PathJoin("", "north"), "north");
    EXPECT_EQ(WorkStorage::PathJoin("fields/", "north"), "fields/north");
}

TEST_F(WorkStorageTest, SavesAndLoadsBySubPathWithOrWithoutTheExtension) {
    ASSERT_TRUE(store.Save("2024/north", GenerationWork(4)));
    EXPECT_TRUE(fs::is_regular_file(At("2024/north.twd")));
    for (const char* subPath : {"2024/north", "2024/north.twd", "2024/north.tmp", "2024/north.2023"}) {
        std::optional<WorkData> loaded = store.Load(subPath);
        ASSERT_TRUE(loaded) << subPath;
        EXPECT_EQ(GenerationOf(*loaded), 4) << subPath;
    }
    EXPECT_TRUE(store.FileExists("2024/north"));
    EXPECT_FALSE(store.FileExists("2024/south"));
    EXPECT_EQ(store.FileSize("2024/north"), fs::file_size(At("2024/north.twd")));
    EXPECT_FALSE(store.FileSize("2024/south"));
}

TEST_F(WorkStorageTest, AWorkMadeWithoutATemplateIsEmptyUntilItsFirstSave) {
    store.Create("2024/new_work_file");
    EXPECT_TRUE(store.FileExists("2024/new_work_file"));
    EXPECT_EQ(fs::file_size(At("2024/new_work_file.twd")), 0u);
    log.Clear();
    EXPECT_FALSE(store.Load("2024/new_work_file"));
    EXPECT_TRUE(log.Lines().empty());
    ASSERT_TRUE(store.Save("2024/new_work_file", SampleWork()));
    EXPECT_EQ(ReadBytes(At("2024/new_work_file.twd")), Stream(SampleWork()));
}

TEST_F(WorkStorageTest, AWorkMadeFromATemplateIsACopyWrittenNow) {
    ASSERT_TRUE(store.Save("templates/seeding", GenerationWork(9)));
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(48);
    fs::last_write_time(At("templates/seeding.twd"), old);
    store.Create("2024/east", "templates/seeding.twd");
    EXPECT_EQ(ReadBytes(At("2024/east.twd")), ReadBytes(At("templates/seeding.twd")));
    EXPECT_GT(fs::last_write_time(At("2024/east.twd")), old + std::chrono::hours(47));
    // Failures reach the caller: a missing template, and an existing work, which is never replaced.
    EXPECT_THROW(store.Create("2024/west", "templates/none"), std::runtime_error);
    EXPECT_FALSE(fs::exists(At("2024/west.twd")));
    EXPECT_THROW(store.Create("2024/east"), std::runtime_error);
    EXPECT_THROW(store.Create("templates/seeding", "2024/east"), std::runtime_error);
    EXPECT_EQ(GenerationOf(ReadWork(At("templates/seeding.twd"))), 9);
    EXPECT_EQ(ReadBytes(At("2024/east.twd")), Stream(GenerationWork(9)));
}

TEST_F(WorkStorageTest, FoldersAreMadeAndFound) {
    EXPECT_FALSE(store.DirectoryExists("2024/spring"));
    store.CreateDirectory("2024/spring");
    EXPECT_TRUE(store.DirectoryExists("2024/spring"));
    EXPECT_TRUE(store.DirectoryExists(""));
    EXPECT_NO_THROW(store.CreateDirectory("2024/spring"));
    Put("file", {1});
    EXPECT_THROW(store.CreateDirectory("file"), std::runtime_error);
}

TEST_F(WorkStorageTest, ListsWorkFilesThenFoldersButNothingElse) {
    Put("2024/NORTH.TWD", Stream(SampleWork()));
    Put("2024/notes.txt", {1});
    Put("2024/east.twd.preframefix", {1});
    Put("2024/east.tmp", {1});
    fs::create_directories(At("2024/spring"));
    std::vector<WorkFileInfo> files = store.GetFiles("2024");
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].subPath, "2024/NORTH.TWD");
    EXPECT_EQ(files[0].name, "NORTH");
    EXPECT_FALSE(files[0].isDirectory);
    EXPECT_EQ(files[1].subPath, "2024/spring");
    EXPECT_EQ(files[1].name, "spring");
    EXPECT_TRUE(files[1].isDirectory);
    const auto age = std::chrono::system_clock::now() - files[0].writeTimestamp;
    EXPECT_LT(std::chrono::abs(age), std::chrono::minutes(5));

    // A listed work is that very file for every operation, whatever the case of its extension.
    ASSERT_TRUE(store.Load(files[0].subPath));
    ASSERT_TRUE(store.Save(files[0].subPath, GenerationWork(8)));
    EXPECT_EQ(Generation("2024/NORTH.TWD"), 8);
    EXPECT_FALSE(fs::exists(At("2024/NORTH.twd")));
    EXPECT_TRUE(store.FileExists(files[0].subPath));

    std::vector<WorkFileInfo> top = store.GetFiles();
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0].subPath, "2024");
    log.Clear();
    EXPECT_TRUE(store.GetFiles("2023").empty());
    EXPECT_EQ(log.Lines(), (std::vector<LogLine>{{LogLevel::Info, "Directory " + At("2023").string() + " does not exist"}}));
}

TEST_F(WorkStorageTest, RemovingAWorkTakesItsCopiesAlong) {
    for (const char* listed : {"2024/north.twd", "2024/NORTH.TWD", "2024/north"}) {
        fs::remove_all(root);
        std::string work = std::string(listed).ends_with("TWD") ? "2024/NORTH.TWD" : "2024/north.twd";
        Put(work, Stream(SampleWork()));
        Put(work + ".preframefix", {1});
        Put(TemporaryOf(work), {2});
        Put("2024/south.twd", Stream(SampleWork()));
        log.Clear();
        store.RemoveFileOrDirectory(listed);
        EXPECT_FALSE(fs::exists(At(work))) << listed;
        EXPECT_FALSE(fs::exists(At(work + ".preframefix"))) << listed;
        EXPECT_FALSE(fs::exists(At(TemporaryOf(work)))) << listed;
        EXPECT_TRUE(fs::exists(At("2024/south.twd"))) << listed;
        EXPECT_EQ(log.Lines(), (std::vector<LogLine>{{LogLevel::Info, "Removed: " + At(work).string()}})) << listed;
    }
    Put("2024/spring/a.twd", {1});
    log.Clear();
    store.RemoveFileOrDirectory("2024/spring");
    EXPECT_FALSE(fs::exists(At("2024/spring")));
    EXPECT_EQ(log.Lines(), (std::vector<LogLine>{{LogLevel::Info, "Removed: " + At("2024/spring").string()}}));
    // Nothing to remove is not reported as removed.
    log.Clear();
    store.RemoveFileOrDirectory("2024/none.twd");
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Lines()[0].text.starts_with("Removing failed: ")) << log.Lines()[0].text;
    log.Clear();
    store.RemoveFileOrDirectory("");
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(WorkStorageTest, RenamingAWorkTakesItsCopiesAlongAndAddsTheExtension) {
    Put("2024/north.twd", Stream(GenerationWork(1)));
    Put("2024/north.twd.preframefix", Stream(GenerationWork(0)));
    log.Clear();
    store.RenamingFileOrDirectory("2024/north.twd", "north-2024");
    EXPECT_EQ(Generation("2024/north-2024.twd"), 1);
    EXPECT_EQ(ReadBytes(At("2024/north-2024.twd.preframefix")), Stream(GenerationWork(0)));
    EXPECT_FALSE(fs::exists(At("2024/north.twd")));
    EXPECT_FALSE(fs::exists(At("2024/north.twd.preframefix")));
    EXPECT_EQ(log.Lines(), (std::vector<LogLine>{{LogLevel::Info, "Renamed: " + At("2024/north.twd").string() + " -> " +
                                                                      At("2024/north-2024.twd").string()}}));
    // A name with a dot has that part replaced by the extension.
    store.RenamingFileOrDirectory("2024/north-2024.twd", "B.2024");
    EXPECT_EQ(Generation("2024/B.twd"), 1);
    // Folders are renamed as they are, in place.
    fs::create_directories(At("2024/spring"));
    log.Clear();
    store.RenamingFileOrDirectory("2024", "2024-done");
    EXPECT_EQ(Generation("2024-done/B.twd"), 1);
    EXPECT_EQ(log.Lines(), (std::vector<LogLine>{{LogLevel::Info, "Renamed: " + At("2024").string() + " -> " + At("2024-done").string()}}));
    // A source that is neither does nothing.
    log.Clear();
    store.RenamingFileOrDirectory("2024-done/none.twd", "x");
    store.RenamingFileOrDirectory("", "x");
    store.RenamingFileOrDirectory("2024-done/B.twd", "");
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(Generation("2024-done/B.twd"), 1);
}

TEST_F(WorkStorageTest, ARenameNeverReplacesAnotherWorkOrFolder) {
    struct Case {
        std::string name;
        std::string item;
        std::string newName;
        std::vector<std::string> untouched; // must keep their content
    };
    const std::vector<Case> cases = {
        {"onto a work", "A.twd", "B", {"B.twd", "B.twd.preframefix", "A.twd", "A.twd.preframefix"}},
        {"onto a work through its dotted name", "A.twd", "B.2024", {"B.twd", "B.twd.preframefix", "A.twd"}},
        {"onto a work's orphaned copy", "A.twd", "C", {"C.twd.preframefix", "A.twd"}},
        {"onto a work's pending save", "A.twd", "D", {"D.tmp", "A.twd"}},
        {"a folder onto a folder", "F", "G", {"F/a.twd", "G/b.twd"}},
        {"a folder onto a work file's name", "F", "B.twd", {"F/a.twd", "B.twd"}},
        {"a work onto a folder", "A.twd", "G", {"A.twd", "G/b.twd"}},
    };
    for (const Case& c : cases) {
        fs::remove_all(root);
        fs::create_directories(root);
        Put("A.twd", Stream(GenerationWork(1)));
        Put("A.twd.preframefix", Stream(GenerationWork(11)));
        Put("B.twd", Stream(GenerationWork(2)));
        Put("B.twd.preframefix", Stream(GenerationWork(12)));
        Put("C.twd.preframefix", Stream(GenerationWork(13)));
        Put("D.tmp", Stream(GenerationWork(14)));
        Put("F/a.twd", Stream(GenerationWork(5)));
        Put("G/b.twd", Stream(GenerationWork(6)));
        fs::create_directories(At("G.twd"));
        std::map<std::string, std::vector<std::uint8_t>> before;
        for (const std::string& file : c.untouched) before[file] = ReadBytes(At(file));
        log.Clear();
        store.RenamingFileOrDirectory(c.item, c.newName);
        for (const std::string& file : c.untouched) EXPECT_EQ(ReadBytes(At(file)), before[file]) << c.name << ": " << file;
        std::vector<LogLine> lines = log.Lines();
        ASSERT_EQ(lines.size(), 1u) << c.name;
        EXPECT_TRUE(lines[0].text.starts_with("Renaming failed: ")) << c.name << ": " << lines[0].text;
    }
}

TEST_F(WorkStorageTest, NothingFromTheUserLeadsOutOfTheStore) {
    // A neighbour of the store and a file beside the data folder, which no request may touch.
    Put("../Other.twd", Stream(GenerationWork(3)));
    WriteBytes(dir.Resolve("outside.twd"), Stream(GenerationWork(4)));
    Put("inside.twd", Stream(GenerationWork(5)));
    struct Case {
        std::string name;
        std::function<void()> request;
        std::string failure; // the start of the one line logged
    };
    const std::vector<Case> cases = {
        {"load ..", [&] { EXPECT_FALSE(store.Load("../Other")); }, "Failed to load main file "},
        {"load absolute", [&] { EXPECT_FALSE(store.Load(dir.Resolve("outside").string())); }, "Failed to load main file "},
        {"load the store itself", [&] { EXPECT_FALSE(store.Load("")); }, "Failed to load main file "},
        {"save ..", [&] { EXPECT_FALSE(store.Save("../../outside", SampleWork())); }, "Safe Save failed for: "},
        {"save absolute", [&] { EXPECT_FALSE(store.Save(dir.Resolve("outside").string(), SampleWork())); }, "Safe Save failed for: "},
        {"save inner ..", [&] { EXPECT_FALSE(store.Save("a/../../Other", SampleWork())); }, "Safe Save failed for: "},
        {"remove ..", [&] { store.RemoveFileOrDirectory("../Other.twd"); }, "Removing failed: "},
        {"remove the data folder", [&] { store.RemoveFileOrDirectory(".."); }, "Removing failed: "},
        {"remove the store", [&] { store.RemoveFileOrDirectory("."); }, "Removing failed: "},
        {"remove the store with a slash", [&] { store.RemoveFileOrDirectory("./"); }, "Removing failed: "},
        {"remove absolute", [&] { store.RemoveFileOrDirectory(dir.Resolve("outside.twd").string()); }, "Removing failed: "},
        {"rename to ..", [&] { store.RenamingFileOrDirectory("inside.twd", "../x"); }, "Renaming failed: "},
        {"rename to a sub-folder", [&] { store.RenamingFileOrDirectory("inside.twd", "a/x"); }, "Renaming failed: "},
        {"rename to a back-slashed name", [&] { store.RenamingFileOrDirectory("inside.twd", "..\\x"); }, "Renaming failed: "},
        {"rename to dot-dot", [&] { store.RenamingFileOrDirectory("inside.twd", ".."); }, "Renaming failed: "},
        {"rename from ..", [&] { store.RenamingFileOrDirectory("../Other.twd", "y"); }, "Renaming failed: "},
        {"rename the store", [&] { store.RenamingFileOrDirectory(".", "y"); }, "Renaming failed: "},
        {"list ..", [&] { EXPECT_TRUE(store.GetFiles("..").empty()); }, "Directory "},
        {"back up ..", [&] { EXPECT_FALSE(store.BackupBeforeMigration("../Other")); }, "WorkStorage: could not back up '../Other' - "},
        {"keep a copy of ..", [&] { EXPECT_FALSE(store.KeepDamagedCopy("../Other")); }, "WorkStorage: could not keep a copy of '../Other' - "},
    };
    for (const Case& c : cases) {
        log.Clear();
        c.request();
        std::vector<LogLine> lines = log.Lines();
        ASSERT_EQ(lines.size(), 1u) << c.name;
        EXPECT_TRUE(lines[0].text.starts_with(c.failure)) << c.name << ": " << lines[0].text;
    }
    EXPECT_THROW(store.Create("../new"), std::invalid_argument);
    EXPECT_THROW(store.Create(dir.Resolve("new").string()), std::invalid_argument);
    EXPECT_THROW(store.Create("new", "../Other"), std::invalid_argument);
    EXPECT_THROW(store.CreateDirectory("../made"), std::invalid_argument);
    EXPECT_FALSE(store.FileExists("../Other"));
    EXPECT_FALSE(store.DirectoryExists(".."));
    EXPECT_FALSE(store.FileSize("../Other"));

    EXPECT_EQ(Generation("../Other.twd"), 3);
    EXPECT_EQ(GenerationOf(ReadWork(dir.Resolve("outside.twd"))), 4);
    EXPECT_EQ(Generation("inside.twd"), 5);
    EXPECT_FALSE(fs::exists(dir.Resolve("new.twd")));
    EXPECT_FALSE(fs::exists(data.Resolve("made")));
    std::vector<fs::path> beside;
    for (const auto& entry : fs::directory_iterator(data.Root())) beside.push_back(entry.path().filename());
    std::sort(beside.begin(), beside.end());
    EXPECT_EQ(beside, (std::vector<fs::path>{"Other.twd", "WorkData"}));
}

TEST_F(WorkStorageTest, ThePreMigrationCopyIsTakenOnceAndKept) {
    Put("north.twd", Stream(GenerationWork(1)));
    std::optional<std::string> copy = store.BackupBeforeMigration("north");
    ASSERT_TRUE(copy);
    EXPECT_EQ(*copy, At("north.twd.preframefix").string());
    Put("north.twd", Stream(GenerationWork(2)));
    EXPECT_EQ(store.BackupBeforeMigration("north.twd"), copy);
    EXPECT_EQ(ReadBytes(At("north.twd.preframefix")), Stream(GenerationWork(1)));
    // No work, no copy.
    EXPECT_FALSE(store.BackupBeforeMigration("south"));
    EXPECT_FALSE(fs::exists(At("south.twd.preframefix")));
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(WorkStorageTest, AnUnreadableWorkCanBeKeptAside) {
    Put("north.twd", ReadBytes(StorageFixture("damaged.twd")));
    std::optional<fs::path> first = store.KeepDamagedCopy("north");
    std::optional<fs::path> second = store.KeepDamagedCopy("north");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(*first, At("north.twd.damaged"));
    EXPECT_EQ(*second, At("north.twd.damaged.2"));
    EXPECT_EQ(ReadBytes(*second), ReadBytes(StorageFixture("damaged.twd")));
    EXPECT_TRUE(fs::exists(At("north.twd")));
    EXPECT_FALSE(store.KeepDamagedCopy("south"));
}

TEST_F(WorkStorageTest, DamagedCopiesAreListedAndFollowTheirWork) {
    Put("2024/north.twd", Stream(GenerationWork(1)));
    Put("2024/north.twd.preframefix", Stream(GenerationWork(0)));
    Put("2024/north.twd.damaged", {1});
    Put("2024/north.twd.damaged.2", {2});
    Put("2024/north.tmp.damaged", {3});
    // Another work's copy, a copy left without its work, and names that only look alike.
    Put("2024/northern.twd.damaged", {4});
    Put("2024/south.tmp.damaged", {5});
    Put("2024/notes.txt.damaged", {6});
    Put("2024/north.twd.damaged.x", {7});
    fs::create_directories(At("2024/spring"));

    std::vector<std::string> listed;
    for (const WorkFileInfo& info : store.GetFiles("2024"))
        listed.push_back(info.subPath + (info.isDamagedCopy ? " damaged " + info.name : info.isDirectory ? " folder" : " work"));
    std::sort(listed.begin() + 1, listed.end() - 1);
    EXPECT_EQ(listed, (std::vector<std::string>{"2024/north.twd work", "2024/north.tmp.damaged damaged north.tmp.damaged",
                                                "2024/north.twd.damaged damaged north.twd.damaged",
                                                "2024/north.twd.damaged.2 damaged north.twd.damaged.2",
                                                "2024/northern.twd.damaged damaged northern.twd.damaged",
                                                "2024/south.tmp.damaged damaged south.tmp.damaged", "2024/spring folder"}));

    // A rename takes every copy along; a copy is never renamed by itself.
    log.Clear();
    store.RenamingFileOrDirectory("2024/north.twd.damaged", "x");
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Lines()[0].text.starts_with("Renaming failed: ")) << log.Lines()[0].text;
    EXPECT_TRUE(fs::exists(At("2024/north.twd.damaged")));
    store.RenamingFileOrDirectory("2024/north.twd", "east");
    EXPECT_EQ(Generation("2024/east.twd"), 1);
    EXPECT_EQ(ReadBytes(At("2024/east.twd.preframefix")), Stream(GenerationWork(0)));
    EXPECT_EQ(ReadBytes(At("2024/east.twd.damaged")), (std::vector<std::uint8_t>{1}));
    EXPECT_EQ(ReadBytes(At("2024/east.twd.damaged.2")), (std::vector<std::uint8_t>{2}));
    EXPECT_EQ(ReadBytes(At("2024/east.tmp.damaged")), (std::vector<std::uint8_t>{3}));
    for (const char* gone : {"north.twd", "north.twd.preframefix", "north.twd.damaged", "north.twd.damaged.2", "north.tmp.damaged"})
        EXPECT_FALSE(fs::exists(At(std::string("2024/") + gone))) << gone;
    EXPECT_EQ(ReadBytes(At("2024/northern.twd.damaged")), (std::vector<std::uint8_t>{4}));

    // A rename onto a name whose damaged copy is there replaces nothing.
    Put("2024/west.twd.damaged", {8});
    log.Clear();
    store.RenamingFileOrDirectory("2024/east.twd", "west");
    EXPECT_TRUE(log.Lines().at(0).text.starts_with("Renaming failed: ")) << log.Lines()[0].text;
    EXPECT_EQ(store.CheckRename("2024/east.twd", "west"), WorkStorage::NameProblem::workExists);
    EXPECT_EQ(ReadBytes(At("2024/west.twd.damaged")), (std::vector<std::uint8_t>{8}));
    EXPECT_EQ(Generation("2024/east.twd"), 1);

    // Removing one copy removes only it; removing the work removes all that is left of it.
    log.Clear();
    store.RemoveFileOrDirectory("2024/east.twd.damaged.2");
    EXPECT_EQ(log.Lines(), (std::vector<LogLine>{{LogLevel::Info, "Removed: " + At("2024/east.twd.damaged.2").string()}}));
    EXPECT_TRUE(fs::exists(At("2024/east.twd")));
    store.RemoveFileOrDirectory("2024/east.twd");
    for (const char* gone : {"east.twd", "east.twd.preframefix", "east.twd.damaged", "east.tmp.damaged"})
        EXPECT_FALSE(fs::exists(At(std::string("2024/") + gone))) << gone;
    store.RemoveFileOrDirectory("2024/south.tmp.damaged");
    EXPECT_FALSE(fs::exists(At("2024/south.tmp.damaged")));
    EXPECT_TRUE(fs::exists(At("2024/northern.twd.damaged")));
    EXPECT_TRUE(fs::exists(At("2024/notes.txt.damaged")));
}

TEST_F(WorkStorageTest, ANameTooLongForItsCompanionsIsRefusedEverywhere) {
    const std::string longest(WorkStorage::maxNameLength, 'n');
    const std::string tooLong(WorkStorage::maxNameLength + 1, 'n');
    // The longest name keeps all that goes with a work.
    store.Create(longest);
    ASSERT_TRUE(store.Save(longest, GenerationWork(1)));
    EXPECT_TRUE(store.BackupBeforeMigration(longest));
    for (int copy = 0; copy < 3; ++copy) EXPECT_TRUE(store.KeepDamagedCopy(longest)) << copy;

    EXPECT_THROW(store.Create(tooLong), std::invalid_argument);
    EXPECT_THROW(store.Create("fields/" + tooLong), std::invalid_argument);
    EXPECT_THROW(store.CreateDirectory(tooLong), std::invalid_argument);
    EXPECT_FALSE(fs::exists(At(tooLong + ".twd")));
    EXPECT_FALSE(fs::exists(At(tooLong)));
    log.Clear();
    store.RenamingFileOrDirectory(longest + ".twd", tooLong);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].text, "Renaming failed: the new name '" + tooLong + "' cannot be used: the name is longer than 239 bytes");
    EXPECT_EQ(Generation(longest + ".twd"), 1);
    EXPECT_EQ(store.CheckRename(longest + ".twd", tooLong), WorkStorage::NameProblem::tooLong);
    EXPECT_EQ(store.CheckNewFolderName("", tooLong), WorkStorage::NameProblem::tooLong);
    EXPECT_EQ(store.CheckNewFolderName("", longest), WorkStorage::NameProblem::none);
    // Renaming to its own name is no problem; it changes nothing.
    EXPECT_EQ(store.CheckRename(longest + ".twd", longest), WorkStorage::NameProblem::none);
}

} // namespace
} // namespace tarvisk::testing
