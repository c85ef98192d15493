#include <gtest/gtest.h>

#include "engine/io/DataDirectory.h"
#include "engine/io/Files.h"
#include "engine/io/TempDirectory.h"

#include <filesystem>
#include <stdexcept>
#include <utility>

namespace tarvisk::engine {
namespace {

namespace fs = std::filesystem;

TEST(IoDataDirectory, ResolvesEveryNameInsideTheRoot) {
    DataDirectory data("/data/app");
    struct Case {
        fs::path relative;
        fs::path expected;
    };
    const Case cases[] = {
        {"settings.dat", "/data/app/settings.dat"},
        {"/settings.dat", "/data/app/settings.dat"},
        {"//settings.dat", "/data/app/settings.dat"},
        {"WorkData/field 1/a.twd", "/data/app/WorkData/field 1/a.twd"},
        {"WorkData/./a.twd", "/data/app/WorkData/a.twd"},
    };
    for (const Case& c : cases) EXPECT_EQ(data.Resolve(c.relative), c.expected) << c.relative;
    EXPECT_EQ(data.Root(), fs::path("/data/app"));
    EXPECT_EQ(data.Resolve("WorkData/../settings.dat"), fs::path("/data/app/settings.dat"));
    for (const char* escaping : {"../etc/passwd", "/../x", "WorkData/../../x", ".."})
        EXPECT_THROW(data.Resolve(escaping), std::invalid_argument) << escaping;
}

TEST(IoDataDirectory, RefusesAnEmptyRoot) { EXPECT_THROW(DataDirectory(""), std::invalid_argument); }

TEST(IoDataDirectory, CreatesFoldersOnlyWhenAsked) {
    TempDirectory temp;
    DataDirectory data(temp.Resolve("app/data"));
    EXPECT_FALSE(fs::exists(data.Root()));

    ASSERT_TRUE(data.EnsureFolder());
    EXPECT_TRUE(fs::is_directory(data.Root()));
    ASSERT_TRUE(data.EnsureFolder("/WorkData/farm"));
    EXPECT_TRUE(fs::is_directory(data.Root() / "WorkData/farm"));

    ASSERT_TRUE(Files::WriteAtomically(data.Resolve("/settings.dat"), std::string_view("s")));
    FileResult blocked = data.EnsureFolder("settings.dat");
    EXPECT_FALSE(blocked.success);
    EXPECT_FALSE(blocked.error.empty());
}

TEST(IoTempDirectory, IsUniqueAndRemovedWithItsContent) {
    fs::path kept;
    {
        TempDirectory first;
        TempDirectory second("export-");
        EXPECT_NE(first.Path(), second.Path());
        EXPECT_TRUE(fs::is_directory(first.Path()));
        EXPECT_EQ(first.Path().parent_path(), fs::temp_directory_path());
        EXPECT_TRUE(second.Path().filename().string().starts_with("export-"));

        fs::create_directories(first.Resolve("a/b"));
        ASSERT_TRUE(Files::WriteAtomically(first.Resolve("a/b/c.txt"), std::string_view("x")));
        kept = first.Path();
    }
    EXPECT_FALSE(fs::exists(kept));
}

TEST(IoTempDirectory, MovingHandsOverTheFolder) {
    TempDirectory source;
    fs::path path = source.Path();
    TempDirectory target = std::move(source);
    EXPECT_EQ(target.Path(), path);
    EXPECT_TRUE(source.Path().empty());
    {
        TempDirectory dropped;
        fs::path droppedPath = dropped.Path();
        dropped = std::move(target); // the folder it held goes; the moved-in one stays
        EXPECT_FALSE(fs::exists(droppedPath));
        EXPECT_TRUE(fs::is_directory(path));
    }
    EXPECT_FALSE(fs::exists(path));
}

} // namespace
} // namespace tarvisk::engine
