// tarvisk-demo-tiles SCENARIO OUTPUT: writes an MBTiles file of generated map pictures (parcels, a road
// grid, a mark at the frame origin) around the origin of a simulator scenario, zoom levels 15 to 18, so
// that the desktop app shows a map under the demo field without any network.
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <QBuffer>
#include <QImage>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>

namespace {

// The sphere radius of Web Mercator, in metres.
constexpr double kEarthRadius = 6378137.0;
constexpr double kDegree = std::numbers::pi / 180.0;
// The square Mercator map runs from -kHalfWorld to +kHalfWorld on both axes, about 20037508 m each
// way from the centre.
constexpr double kHalfWorld = std::numbers::pi * kEarthRadius;
constexpr int kMinZoom = 15;
constexpr int kMaxZoom = 18;
constexpr double kReach = 1500.0;  // metres around the origin

double MercatorX(double longitude) { return kEarthRadius * longitude * kDegree; }
// Latitude 0 gives log(tan(45 degrees)) = 0; the value grows without bound towards the poles.
double MercatorY(double latitude) { return kEarthRadius * std::log(std::tan(std::numbers::pi / 4 + latitude * kDegree / 2)); }

// The picture at a ground point, in metres east and north of the origin.
struct Ground {
    // All in metres: the parcel size, the width of a road strip and the spacing of the drill rows.
    static constexpr double cellWidth = 160.0, cellHeight = 120.0, road = 7.0, rows = 12.0;
    // The colour depends on the position alone, so neighbouring tiles and all zoom levels agree.
    // The tests run in order of priority: origin mark, then roads, then parcels.
    static QRgb At(double east, double north) {
        if (std::fabs(east) < 6.0 && std::fabs(north) < 6.0) return qRgb(200, 40, 40);  // the origin
        // Floor, not truncation, keeps the offset within the cell west and south of the origin
        // too: east = -10 gives cx = -1 and inX = 150.
        const double cx = std::floor(east / cellWidth), cz = std::floor(north / cellHeight);
        const double inX = east - cx * cellWidth, inZ = north - cz * cellHeight;
        // A road runs along every third column and every fourth row of parcels, which is 480 m
        // apart both ways (3 * 160 and 4 * 120).
        const bool roadX = static_cast<long>(cx) % 3 == 0 && inX < road;
        const bool roadZ = static_cast<long>(cz) % 4 == 0 && inZ < road;
        if (roadX || roadZ) return qRgb(214, 210, 196);
        static const QRgb fields[] = {qRgb(206, 186, 96), qRgb(132, 170, 72), qRgb(160, 122, 82), qRgb(182, 200, 110),
                                      qRgb(110, 150, 90)};
        // Unsigned, so that the remainder used as an index cannot be negative for cells with
        // negative numbers. Cell (1, 0) hashes to 73856093, which picks fields[3].
        const auto hash = static_cast<std::uint32_t>(static_cast<long>(cx) * 73856093L ^ static_cast<long>(cz) * 19349663L);
        // The hash's lowest bit also sets the direction of the rows: odd measures across inX, even
        // across inZ. The first 1.2 m of each 12 m is darkened to nine tenths.
        QRgb colour = fields[hash % 5];
        // The rows a drill leaves, across the parcel.
        if (std::fmod(hash % 2 ? inX : inZ, rows) < 1.2)
            colour = qRgb(qRed(colour) * 9 / 10, qGreen(colour) * 9 / 10, qBlue(colour) * 9 / 10);
        return colour;
    }
};

// Runs one or more statements and stops at the first that fails. SQLite allocates the message, so
// it is released with sqlite3_free.
bool Exec(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    std::fprintf(stderr, "tarvisk-demo-tiles: %s\n", message ? message : "sqlite error");
    sqlite3_free(message);
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: tarvisk-demo-tiles SCENARIO OUTPUT\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    std::stringstream text;
    text << in.rdbuf();
    // Exceptions are off and comments are allowed. Malformed text gives a discarded value, and so
    // does an unreadable file, whose text is empty.
    const nlohmann::json scenario = nlohmann::json::parse(text.str(), nullptr, false, true);
    if (scenario.is_discarded() || !scenario.contains("origin")) {
        std::fprintf(stderr, "tarvisk-demo-tiles: no origin in %s\n", argv[1]);
        return 1;
    }
    const double latitude = scenario["origin"].value("latitude", 0.0);
    const double longitude = scenario["origin"].value("longitude", 0.0);
    // Mercator stretches lengths by 1/cos(latitude). At 60 degrees the factor is 0.5, so 1500 m on
    // the ground spans 3000 Mercator metres.
    const double ground = std::cos(latitude * kDegree);  // ground metres per Mercator metre
    const double x0 = MercatorX(longitude), y0 = MercatorY(latitude);

    const std::filesystem::path output = argv[2];
    // The tiles go to a partial file that is renamed at the end, so a failed run leaves an earlier
    // output alone. A leftover partial is removed first, as its tables would make CREATE TABLE
    // fail.
    const std::filesystem::path partial = output.string() + ".partial";
    std::filesystem::remove(partial);
    sqlite3* db = nullptr;
    if (sqlite3_open(partial.string().c_str(), &db) != SQLITE_OK) {
        std::fprintf(stderr, "tarvisk-demo-tiles: cannot create %s\n", partial.string().c_str());
        return 1;
    }
    // Rollback is given up for speed, since a failed file is deleted anyway. One transaction
    // around all inserts avoids a commit per tile.
    bool ok = Exec(db, "PRAGMA journal_mode=OFF; BEGIN;"
                       "CREATE TABLE metadata (name TEXT, value TEXT);"
                       "CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER, tile_row INTEGER, tile_data BLOB);"
                       "CREATE UNIQUE INDEX tile_index ON tiles (zoom_level, tile_column, tile_row);");
    // In the order west, south, east, north, in degrees.
    const std::string bounds = std::to_string(longitude - 0.03) + "," + std::to_string(latitude - 0.02) + "," +
                               std::to_string(longitude + 0.03) + "," + std::to_string(latitude + 0.02);
    const std::string metadata = "INSERT INTO metadata VALUES ('name', 'Demo field'), ('format', 'png'),"
                                 "('minzoom', '" + std::to_string(kMinZoom) + "'), ('maxzoom', '" +
                                 std::to_string(kMaxZoom) + "'), ('bounds', '" + bounds +
                                 "'), ('attribution', 'Generated demo map');";
    ok = ok && Exec(db, metadata.c_str());
    sqlite3_stmt* insert = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "INSERT INTO tiles VALUES (?, ?, ?, ?)", -1, &insert, nullptr) == SQLITE_OK;
    int written = 0;
    for (int zoom = kMinZoom; ok && zoom <= kMaxZoom; ++zoom) {
        // The edge of a tile in Mercator metres: the world's width halved once per zoom level,
        // about 1223 at zoom 15.
        const double size = 2 * kHalfWorld / std::ldexp(1.0, zoom);
        const double reach = kReach / ground;
        const int firstColumn = static_cast<int>(std::floor((x0 - reach + kHalfWorld) / size));
        const int lastColumn = static_cast<int>(std::floor((x0 + reach + kHalfWorld) / size));
        // Rows count down from the north edge here, so the northern limit, y0 + reach, gives the
        // first row.
        const int firstRow = static_cast<int>(std::floor((kHalfWorld - (y0 + reach)) / size));
        const int lastRow = static_cast<int>(std::floor((kHalfWorld - (y0 - reach)) / size));
        for (int column = firstColumn; ok && column <= lastColumn; ++column)
            for (int row = firstRow; ok && row <= lastRow; ++row) {
                QImage picture(256, 256, QImage::Format_RGB32);
                for (int py = 0; py < 256; ++py) {
                    auto* line = reinterpret_cast<QRgb*>(picture.scanLine(py));
                    // Samples at pixel centres, hence the 0.5; northing falls as py grows.
                    const double my = kHalfWorld - (row + (py + 0.5) / 256.0) * size;
                    for (int px = 0; px < 256; ++px) {
                        const double mx = -kHalfWorld + (column + (px + 0.5) / 256.0) * size;
                        line[px] = Ground::At((mx - x0) * ground, (my - y0) * ground);
                    }
                }
                QByteArray png;
                QBuffer buffer(&png);
                buffer.open(QIODevice::WriteOnly);
                picture.save(&buffer, "PNG");
                // At zoom 15 the northernmost row 0 is stored as 32767.
                const int tmsRow = (1 << zoom) - 1 - row;  // the file counts rows from the south
                // A statement that has been stepped must be reset before it accepts new bindings.
                sqlite3_reset(insert);
                sqlite3_bind_int(insert, 1, zoom);
                sqlite3_bind_int(insert, 2, column);
                sqlite3_bind_int(insert, 3, tmsRow);
                sqlite3_bind_blob(insert, 4, png.constData(), static_cast<int>(png.size()), SQLITE_TRANSIENT);
                ok = sqlite3_step(insert) == SQLITE_DONE;
                ++written;
            }
    }
    // Must come before the close, which SQLite refuses while a statement is open. A null
    // statement, left by an earlier failure, is accepted.
    sqlite3_finalize(insert);
    ok = ok && Exec(db, "COMMIT;");
    sqlite3_close(db);
    if (!ok) {
        std::filesystem::remove(partial);
        return 1;
    }
    std::filesystem::rename(partial, output);
    std::printf("tarvisk-demo-tiles: %d tiles in %s\n", written, output.string().c_str());
    return 0;
}
