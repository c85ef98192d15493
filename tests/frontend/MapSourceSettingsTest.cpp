/*
 * Checks which tile sources the map gets from the user's data directory, and that the demo map can
 * fill the view without a network. The parameterised cases write files into a temporary directory,
 * load the settings and compare the resulting configuration, with a log capture to tell whether a
 * warning was given. The demo test opens the tile file directly, then gives it to a renderer and
 * processes Qt events until the tiles laid out have been reported.
 */
#include "engine/io/DataDirectory.h"
#include "engine/io/TempDirectory.h"
#include "engine/log/LogCapture.h"
#include "engine/services/IMapTileListener.h"
#include "frontend/AppHost.h"
#include "frontend/MapSourceSettings.h"
#include "frontend/services/MbTilesFile.h"
#include "frontend/services/QtMapTileRenderer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <string>

namespace tarvisk::frontend {
namespace {

// The stream closes on return, so the file is complete before the settings are loaded. Binary mode
// keeps the bytes as given on every platform.
void Write(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

struct SourceCase {
    const char* name;
    const char* json;  // null: no file
    bool ownOfflineFile;
    const char* urlTemplate;
    const char* attribution;
    bool warns;
};

void PrintTo(const SourceCase& c, std::ostream* os) { *os << c.name; }

class MapSourceFromTheDataDirectory : public ::testing::TestWithParam<SourceCase> {};

TEST_P(MapSourceFromTheDataDirectory, ComesFromWhatTheUserPutThere) {
    const SourceCase& c = GetParam();
    engine::TempDirectory folder("tarvisk-map-source-");
    const engine::DataDirectory data(folder.Path());
    const std::filesystem::path demo = folder.Path() / "demo.mbtiles";
    // The content need not be a real tile file, because only the chosen path is compared.
    Write(demo, "demo");
    if (c.json) Write(data.Resolve(MapSourceSettings::sourceFileName), c.json);
    if (c.ownOfflineFile) Write(data.Resolve(MapSourceSettings::offlineFileName), "own");
    engine::LogCapture log;
    const MapTileSourceConfig config = MapSourceSettings::Load(data, demo);
    EXPECT_EQ(config.cacheFolder, data.Resolve("MapTiles"));
    // The user's own offline file takes precedence over the demo.
    EXPECT_EQ(config.offlineFile, c.ownOfflineFile ? data.Resolve("offline-map.mbtiles") : demo);
    EXPECT_EQ(config.urlTemplate, c.urlTemplate);
    EXPECT_EQ(config.attribution, c.attribution);
    // Compared in both directions, so an unexpected warning fails the case as well as a missing
    // one.
    EXPECT_EQ(log.ContainsSubstring(engine::LogLevel::Warning, "MapSourceSettings: "), c.warns);
}

// A leading comment line is accepted. Values of the wrong type count as empty without a warning,
// whereas text that does not parse, or whose root is not an object, gives a warning.
INSTANTIATE_TEST_SUITE_P(
    Files, MapSourceFromTheDataDirectory,
    ::testing::Values(
        SourceCase{"Nothing", nullptr, false, "", "", false},
        SourceCase{"OwnOfflineFile", nullptr, true, "", "", false},
        SourceCase{"Server", R"({"urlTemplate": "http://127.0.0.1:8/{z}/{x}/{y}.png", "attribution": "© Us"})", false,
                   "http://127.0.0.1:8/{z}/{x}/{y}.png", "© Us", false},
        SourceCase{"Commented", "// tiles\n{\"urlTemplate\": \"\", \"attribution\": \"x\"}", true, "", "x", false},
        SourceCase{"WrongTypes", R"({"urlTemplate": 5, "attribution": ["a"]})", false, "", "", false},
        SourceCase{"Broken", "{\"urlTemplate\": ", false, "", "", true},
        SourceCase{"NotAnObject", "[1, 2]", false, "", "", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MapSourceSettings, ADataDirectoryWithoutTheDemoOrAnOwnFileHasNoOfflineFile) {
    engine::TempDirectory folder("tarvisk-map-source-");
    const MapTileSourceConfig config =
        MapSourceSettings::Load(engine::DataDirectory(folder.Path()), folder.Path() / "missing.mbtiles");
    // A demo path that does not exist must not end up in the configuration.
    EXPECT_TRUE(config.offlineFile.empty());
}

// The generated demo map: zoom levels 15 to 18 around the default scenario's origin, read by the renderer
// with no network.
TEST(DemoMap, CoversTheDefaultFieldAtEveryZoomTheMapsUse) {
    const std::filesystem::path demo = AppHost::DemoMapFile();
    ASSERT_TRUE(std::filesystem::is_regular_file(demo)) << demo;
    MbTilesFile file(demo);
    ASSERT_TRUE(file.IsOpen()) << file.Error();
    EXPECT_EQ(file.Metadata("attribution").value_or(""), "Generated demo map");
    MapTileSourceConfig config;
    config.offlineFile = demo;
    for (const float zoom : {15.0f, 16.0f, 17.875f, 18.0f}) {
        QtMapTileRenderer map(config);
        struct Count : engine::IMapTileListener {
            int finished = 0;
            void OnMapInitialized() override {}
            void OnTileFinished(const engine::MapTile&) override { ++finished; }
        } count;
        map.AddListener(&count);
        map.SetCenter({52.4215, 21.9532}, zoom);
        // SetCenter lays the tiles out at once, so their number is known before any event is
        // processed.
        const std::size_t laidOut = map.Tiles().size();
        QDeadlineTimer deadline(20000);
        while (count.finished < static_cast<int>(laidOut) && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(count.finished, static_cast<int>(laidOut)) << "zoom " << zoom;
        // No server is configured, so working from the file alone must not count as being offline.
        EXPECT_FALSE(map.IsOffline());
        // The listener is declared after the map and destroyed before it, so it has to be removed
        // while it still exists.
        map.RemoveListener(&count);
    }
}

}  // namespace
}  // namespace tarvisk::frontend
