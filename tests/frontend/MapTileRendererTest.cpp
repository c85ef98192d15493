// The desktop map's tiles: from a tile server of the test on the loopback address, from the disk cache,
// and from an offline tile file the test makes.
#include "engine/io/TempDirectory.h"
#include "engine/services/IMapTileListener.h"
#include "frontend/services/MbTilesFile.h"
#include "frontend/services/QtMapTileRenderer.h"
#include "frontend/services/TileDiskCache.h"

#include <sqlite3.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <numbers>
#include <set>

namespace tarvisk::frontend {
namespace {

// Processes Qt events in slices of at most 20 ms until the condition holds or the time is up.
// Sleeping instead would stall the test server and the renderer, which need this thread's event
// loop. The condition is checked once more at the end, so a change in the last slice still counts.
bool WaitFor(const std::function<bool()>& done, int ms = 10000) {
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Processes events for the whole time, to give something that should not happen the chance to
// happen.
void Spin(int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Each tile a plain colour made from its indices, so a test can tell which picture went where.
QColor ColourOf(const TileKey& key) { return QColor((key.x * 37) % 256, (key.y * 53) % 256, (key.zoom * 11) % 256); }

// PNG is lossless, so the colour read back after decoding can be compared exactly.
std::string Png(const TileKey& key) {
    QImage image(256, 256, QImage::Format_RGBA8888);
    image.fill(ColourOf(key));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// A tile server that answers "GET /z/x/y.png" with the tile's colour, one request a connection.
class TileServer {
public:
    // Port 0 lets the system choose a free port. A given port lets the server come back at the
    // address it had before.
    bool Listen(quint16 port = 0) {
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            // Takes every connection that is waiting, not just one for each signal.
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Answer(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        return server.listen(QHostAddress::LocalHost, port);
    }
    void Close() { server.close(); }
    quint16 Port() const { return server.serverPort(); }
    std::string Template() const { return "http://127.0.0.1:" + std::to_string(Port()) + "/{z}/{x}/{y}.png"; }
    // Counts complete requests, including those answered with 404.
    int requests = 0;

private:
    // A request may arrive in several pieces, so the bytes are collected per socket until the
    // blank line that ends the headers.
    void Answer(QTcpSocket* socket) {
        QByteArray& request = pending[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n")) return;
        ++requests;
        // The groups are zoom, x and y, in the order the template writes them: "GET /10/3/5.png "
        // gives zoom 10, x 3 and y 5.
        static const QRegularExpression path(QStringLiteral("^GET /(\\d+)/(\\d+)/(\\d+)\\.png "));
        const auto match = path.match(QString::fromLatin1(request));
        // This ends the life of the string that request refers to, so request must not be used
        // after this line.
        pending.erase(socket);
        QByteArray response;
        if (match.hasMatch()) {
            const TileKey key{match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt()};
            const std::string body = Png(key);
            response = "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\nContent-Length: " +
                       QByteArray::number(static_cast<int>(body.size())) + "\r\n\r\n" + QByteArray::fromStdString(body);
        } else {
            response = "HTTP/1.1 404 Not Found\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
        }
        socket->write(response);
        // Closes only after the pending bytes have been written. The disconnected signal then
        // deletes the socket.
        socket->disconnectFromHost();
    }
    QTcpServer server;
    std::map<QTcpSocket*, QByteArray> pending;
};

// Keeps every report, repeats included, because a tile can finish twice: once from the disk and
// once from the server. Ids counts each tile object once.
struct Listener : engine::IMapTileListener {
    int initialized = 0;
    std::vector<engine::MapTile> finished;
    void OnMapInitialized() override { ++initialized; }
    void OnTileFinished(const engine::MapTile& tile) override { finished.push_back(tile); }
    std::set<std::int64_t> Ids() const {
        std::set<std::int64_t> ids;
        for (const auto& tile : finished) ids.insert(tile.id);
        return ids;
    }
};

// Reads the pixel at x, y from tightly packed RGBA rows. In an image 64 wide, (32, 32) starts at
// byte (32 * 64 + 32) * 4 = 8320. There is no range check, so the caller must stay inside the
// image.
QColor CentrePixel(const engine::RgbaImage& image, int x, int y) {
    const std::uint8_t* p = image.pixels.data() + (static_cast<std::size_t>(y) * image.width + x) * 4;
    return QColor(p[0], p[1], p[2], p[3]);
}

constexpr engine::LatLon kField{52.2297, 21.0122};

// Three tiles across make a grid of nine, the number most tests here wait for.
MapTileSourceConfig Config(const std::string& url, const std::filesystem::path& cache) {
    MapTileSourceConfig config;
    config.urlTemplate = url;
    config.cacheFolder = cache;
    config.tilesAcross = 3;
    return config;
}

TEST(MapTileRenderer, ServedTilesAreReportedKeptOnDiskAndShownFromThereWithoutTheServer) {
    engine::TempDirectory folder;
    TileServer server;
    ASSERT_TRUE(server.Listen());
    {
        // The inner scope destroys this renderer before a second one opens the same cache folder.
        QtMapTileRenderer map(Config(server.Template(), folder.Path()));
        Listener listener;
        map.AddListener(&listener);
        map.SetCenter(kField, 17.0f);
        ASSERT_TRUE(WaitFor([&] { return listener.initialized == 1 && listener.Ids().size() == 9; }));
        EXPECT_EQ(map.RequestsSent(), 9);
        EXPECT_EQ(map.Cache()->TileCount(), 9u);
        EXPECT_FALSE(map.IsOffline());
        for (const auto& tile : map.Tiles()) {
            ASSERT_NE(tile.image, nullptr);
            EXPECT_EQ(tile.image->width, 256);
            EXPECT_EQ(tile.vertices.size(), tile.uvs.size());
        }
        map.RemoveListener(&listener);
    }
    server.Close();
    // Taken after the server has closed, so any later request would show as a difference.
    const int served = server.requests;
    QtMapTileRenderer again(Config(server.Template(), folder.Path()));
    Listener listener;
    again.AddListener(&listener);
    again.SetCenter(kField, 17.0f);
    ASSERT_TRUE(WaitFor([&] { return listener.Ids().size() == 9; }));
    EXPECT_EQ(again.RequestsSent(), 0) << "fresh cached tiles are not fetched again";
    EXPECT_EQ(server.requests, served);
}

TEST(MapTileRenderer, ExpiredTilesAreShownAtOnceAndFetchedAgain) {
    engine::TempDirectory folder;
    TileServer server;
    ASSERT_TRUE(server.Listen());
    {
        QtMapTileRenderer map(Config(server.Template(), folder.Path()));
        map.SetCenter(kField, 17.0f);
        // Waits for the files on disk rather than for the listener, since the next step changes
        // those files.
        ASSERT_TRUE(WaitFor([&] { return map.Cache()->TileCount() == 9; }));
    }
    // Sets the files' write times back 40 days, which makes the cached tiles count as expired. No
    // renderer is using the folder at this point.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Path()))
        if (entry.is_regular_file())
            std::filesystem::last_write_time(entry.path(), std::filesystem::file_time_type::clock::now() -
                                                               std::chrono::hours(24 * 40));
    QtMapTileRenderer map(Config(server.Template(), folder.Path()));
    Listener listener;
    map.AddListener(&listener);
    map.SetCenter(kField, 17.0f);
    // Each tile twice: the old picture from the disk, then the new one from the server.
    ASSERT_TRUE(WaitFor([&] { return listener.finished.size() == 18; }));
    EXPECT_EQ(map.RequestsSent(), 9);
    // Leaves time for a wrong third report before the count is checked again.
    Spin(100);
    EXPECT_EQ(listener.finished.size(), 18u);
}

TEST(MapTileRenderer, AServerThatIsDownMarksTheMapOfflineAndIsAskedAgainOnlyAfterPauses) {
    TileServer server;
    ASSERT_TRUE(server.Listen());
    // Read before closing, because a server that is not listening reports port 0. Opening and
    // closing it yields a port on which nothing answers.
    const quint16 port = server.Port();
    server.Close();
    MapTileSourceConfig config = Config("http://127.0.0.1:" + std::to_string(port) + "/{z}/{x}/{y}.png", {});
    // Short pauses, so that several fit into the three seconds below: 0.2 + 0.4 + 0.8 + 0.8 is 2.2
    // s, which makes about four or five probes and stays well within the allowance of eight.
    config.firstBackoff = std::chrono::milliseconds(200);
    config.maxBackoff = std::chrono::milliseconds(800);
    QtMapTileRenderer map(config);
    Listener listener;
    map.AddListener(&listener);
    map.SetCenter(kField, 17.0f);
    ASSERT_TRUE(WaitFor([&] { return map.IsOffline(); }));
    Spin(3000);
    // Four at first, then one probe after each pause of 0.2, 0.4, 0.8, 0.8 ... s: far from a request a frame.
    EXPECT_LE(map.RequestsSent(), config.maxRequestsInFlight + 8);
    EXPECT_TRUE(listener.finished.empty());
    // Back on the same port, so the renderer's next probe finds it. Pauses are at most 0.8 s, far
    // below the ten seconds allowed.
    ASSERT_TRUE(server.Listen(port));
    ASSERT_TRUE(WaitFor([&] { return listener.Ids().size() == 9; })) << "the map comes back with the server";
    EXPECT_FALSE(map.IsOffline());
}

// An offline tile file as a user would copy it onto the tablet: rows counted from the south.
void MakeOfflineFile(const std::filesystem::path& path, const std::vector<TileKey>& keys) {
    sqlite3* db = nullptr;
    // A failed ASSERT leaves only this helper; the calling test goes on with the failure recorded.
    ASSERT_EQ(sqlite3_open(path.string().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE metadata (name TEXT, value TEXT);"
                           "INSERT INTO metadata VALUES ('attribution', 'Test tiles');"
                           "CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER, tile_row INTEGER, tile_data BLOB);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO tiles VALUES (?, ?, ?, ?)", -1, &insert, nullptr);
    for (const TileKey& key : keys) {
        const std::string png = Png(key);
        sqlite3_bind_int(insert, 1, key.zoom);
        sqlite3_bind_int(insert, 2, key.x);
        // TileKey counts rows from the north and the file from the south. At zoom 2 there are four
        // rows, so y = 1 is stored as 4 - 1 - 1 = 2.
        sqlite3_bind_int(insert, 3, (1 << key.zoom) - 1 - key.y);
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which are gone once this pass of the loop
        // ends.
        sqlite3_bind_blob(insert, 4, png.data(), static_cast<int>(png.size()), SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
        // Without the reset the statement could not take the next tile's values.
        sqlite3_reset(insert);
    }
    // The statement has to be finalized first, since sqlite3_close refuses a connection that still
    // has one.
    sqlite3_finalize(insert);
    sqlite3_close(db);
}

TEST(MapTileRenderer, AnOfflineFileServesTheMapWithNoNetworkAndItsPicturesLandOnTheirTiles) {
    engine::TempDirectory folder;
    // A renderer with no source still lays out its tiles, which gives the exact keys to store
    // without repeating the layout here.
    QtMapTileRenderer probe(MapTileSourceConfig{});
    probe.SetCenter(kField, 16.0f);
    std::vector<TileKey> keys;
    for (const auto& tile : probe.Tiles()) keys.push_back({tile.zoom, tile.x, tile.y});
    ASSERT_EQ(keys.size(), 25u);
    MakeOfflineFile(folder.Path() / "field.mbtiles", keys);

    MapTileSourceConfig config;
    config.offlineFile = folder.Path() / "field.mbtiles";
    QtMapTileRenderer map(config);
    Listener listener;
    map.AddListener(&listener);
    map.SetCenter(kField, 16.0f);
    ASSERT_TRUE(WaitFor([&] { return listener.Ids().size() == 25; }));
    EXPECT_EQ(map.Attribution(), "Test tiles");
    for (const auto& tile : listener.finished) {
        // The colour depends on the indices, so a row that was not flipped or a picture put on the
        // wrong tile shows up here.
        const QColor expected = ColourOf({tile.zoom, tile.x, tile.y});
        EXPECT_EQ(CentrePixel(*tile.image, 128, 128), expected) << tile.x << "/" << tile.y;
    }
    // The drawn map's middle shows the tile under the centre.
    engine::RgbaImage target{64, 64, {}};
    map.Render(target);
    // Works out the tile under the centre from the web-map formulas, independently of the
    // renderer. At zoom 16 there are 65536 tiles a side, and kField falls in x = 36593, y = 21579.
    const double n = std::exp2(16);
    const int x = static_cast<int>((kField.longitude + 180.0) / 360.0 * n);
    const double phi = kField.latitude * std::numbers::pi / 180.0;
    const int y = static_cast<int>((1.0 - std::asinh(std::tan(phi)) / std::numbers::pi) / 2.0 * n);
    EXPECT_EQ(CentrePixel(target, 32, 32), ColourOf({16, x, y}));

    EXPECT_FALSE(MbTilesFile(folder.Path() / "missing.mbtiles").IsOpen());
}

TEST(MapTileRenderer, TilesThatStayKeepTheirObjectsAndTheOthersAreRecycled) {
    QtMapTileRenderer map(Config({}, {}));
    map.SetCenter(kField, 17.0f);
    std::map<std::pair<int, int>, std::int64_t> before;
    for (const auto& tile : map.Tiles()) before[{tile.x, tile.y}] = tile.id;
    ASSERT_EQ(before.size(), 9u);
    // One tile east: a column stays, two move on.
    const double tileDegrees = 360.0 / std::exp2(17);
    // A step of exactly one tile width moves the grid by one column, so two columns of three tiles
    // stay and one column of three is replaced.
    map.SetCenter({kField.latitude, kField.longitude + tileDegrees}, 17.0f);
    int kept = 0, recycled = 0;
    std::set<std::int64_t> ids;
    for (const auto& tile : map.Tiles()) {
        ids.insert(tile.id);
        const auto it = before.find({tile.x, tile.y});
        if (it != before.end()) {
            // A tile still in view must keep its id, so that whatever is attached to that object
            // stays valid.
            EXPECT_EQ(tile.id, it->second);
            EXPECT_FALSE(tile.recycled);
            ++kept;
        } else {
            EXPECT_TRUE(tile.recycled);
            ++recycled;
        }
    }
    EXPECT_EQ(kept, 6);
    EXPECT_EQ(recycled, 3);
    // The largest id still being 9 shows that no further objects were made for the new column.
    EXPECT_EQ(*ids.rbegin(), 9) << "recycled tiles reuse the objects of the tiles that went";
}

TEST(MapTileRenderer, WorldPositionsAreMetresOnTheGroundAroundTheCentre) {
    QtMapTileRenderer map(MapTileSourceConfig{});
    map.SetCenter(kField, 17.0f);
    // Converting to latitude and longitude and back must return the same point to within a
    // millimetre, also away from the centre.
    for (const engine::Vector3 p : {engine::Vector3{0, 0, 0}, {1500, 0, -800}, {-2000, 0, 2000}}) {
        const engine::Vector3 back = map.LatLonToWorld(map.WorldToLatLon(p), false);
        EXPECT_NEAR(back.x, p.x, 1e-3);
        EXPECT_NEAR(back.z, p.z, 1e-3);
    }
    // 1 km east and 1 km north of the centre, as far on the ground (haversine) within 0.3 %: the web-map
    // sphere is not the earth, which is why the overlay warps every tile onto the work frame.
    const auto ground = [](engine::LatLon a, engine::LatLon b) {
        // The haversine distance on a sphere of the earth's mean radius, a measure that does not
        // depend on the renderer's projection.
        const double k = std::numbers::pi / 180.0;
        const double dphi = (b.latitude - a.latitude) * k, dl = (b.longitude - a.longitude) * k;
        const double h = std::pow(std::sin(dphi / 2), 2) +
                         std::cos(a.latitude * k) * std::cos(b.latitude * k) * std::pow(std::sin(dl / 2), 2);
        return 2 * 6371008.8 * std::asin(std::sqrt(h));
    };
    EXPECT_NEAR(ground(kField, map.WorldToLatLon({1000, 0, 0})), 1000.0, 3.0);
    EXPECT_NEAR(ground(kField, map.WorldToLatLon({0, 0, 1000})), 1000.0, 3.0);
    // A tile's north-west corner lies where the web-map scheme puts it.
    for (const auto& tile : map.Tiles()) {
        const double n = std::exp2(tile.zoom);
        const engine::LatLon corner = map.WorldToLatLon(tile.position);
        // The position is the tile's north-west corner: x / n is the share of the full circle, and
        // the latitude is the inverse of the web-map row formula. A tolerance of 1e-7 degrees is
        // about a centimetre on the ground.
        EXPECT_NEAR(corner.longitude, tile.x / n * 360.0 - 180.0, 1e-7);
        EXPECT_NEAR(corner.latitude, std::atan(std::sinh(std::numbers::pi * (1 - 2 * tile.y / n))) * 180 / std::numbers::pi,
                    1e-7);
    }
}

TEST(TileDiskCache, KeepsWithinItsSizeLimitDroppingTheTilesUsedLongestAgo) {
    engine::TempDirectory folder;
    const std::string tile(300, 'x');
    {
        // Three tiles of 300 bytes fit into 1000. The fourth would make 1200, so one has to go,
        // which leaves 900.
        TileDiskCache cache(folder.Path(), 1000, std::chrono::hours(1));
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(cache.Put({10, i, 0}, tile));
        ASSERT_TRUE(cache.Get({10, 0, 0}).has_value());  // used again: now the newest
        ASSERT_TRUE(cache.Put({10, 3, 0}, tile));
        EXPECT_LE(cache.SizeBytes(), 1000);
        EXPECT_EQ(cache.TileCount(), 3u);
        // Tile 1 goes rather than tile 0, because reading tile 0 made it the more recently used.
        EXPECT_FALSE(cache.Get({10, 1, 0}).has_value());
        // Dropping a tile must also delete its file, or the folder would outgrow the limit.
        EXPECT_FALSE(std::filesystem::exists(cache.PathOf({10, 1, 0})));
        EXPECT_TRUE(cache.Get({10, 0, 0}).has_value());
        // The refusal must not push out tiles already kept, which the next line relies on.
        EXPECT_FALSE(cache.Put({10, 9, 9}, std::string(2000, 'y'))) << "a tile larger than the cache";
        EXPECT_FALSE(cache.Get({10, 0, 0})->stale);
    }
    // A new run finds what the last one left, and the expiry marks old tiles stale.
    std::filesystem::create_directories(folder.Path() / "stray");
    // A foreign file in the folder must be neither counted nor added to the size when the cache is
    // reopened.
    std::ofstream(folder.Path() / "stray" / "note.txt") << "not a tile";
    TileDiskCache reopened(folder.Path(), 1000, std::chrono::seconds(0));
    EXPECT_EQ(reopened.TileCount(), 3u);
    EXPECT_EQ(reopened.SizeBytes(), 900);
    // With an expiry of zero a tile is stale as soon as it has any age, so some time has to pass
    // first.
    Spin(20);
    ASSERT_TRUE(reopened.Get({10, 3, 0}).has_value());
    // Still stale on a second read: using a tile does not make its content fresh.
    EXPECT_TRUE(reopened.Get({10, 3, 0})->stale);
}

}  // namespace
}  // namespace tarvisk::frontend

#include "frontend/SceneRenderer.h"

namespace tarvisk::frontend {
namespace {

// The ground grid reaches the far plane from every camera height, with cells that grow as the camera
// rises so that the line count stays small.
TEST(GroundGrid, CoversTheVisibleGroundAtEveryZoom) {
    for (const float far : {1000.0f, 2000.0f, 4000.0f})
        for (const float height : {2.0f, 60.0f, 149.0f, 151.0f, 900.0f, 3000.0f}) {
            const SceneRenderer::GridShape grid = SceneRenderer::GridFor(height, far);
            // Spacing times halfLines is the distance to the outermost line. Together with the cap
            // below it forces wide cells for a far plane of 4000 even at a height of 2, since 4000
            // / 402 is almost 10.
            EXPECT_GE(grid.spacing * grid.halfLines, far) << height << " m up, far " << far;
            EXPECT_LE(grid.halfLines, 402) << height << " m up, far " << far;
        }
    // The far plane is the same for both, so the wider spacing must come from the height alone.
    EXPECT_LT(SceneRenderer::GridFor(10.0f, 1000.0f).spacing, SceneRenderer::GridFor(1000.0f, 1000.0f).spacing);
}

}  // namespace
}  // namespace tarvisk::frontend
