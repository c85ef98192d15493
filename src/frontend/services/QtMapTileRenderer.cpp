/*
 * Keeps a square of web-map tiles around a centre, offers them as textured meshes and also paints
 * them flat into an image. SetCenter runs Layout, which gives newly wanted tiles a slot and loads
 * them; a worker reads the offline file or disk cache and posts to OnRead, which shows the picture
 * through Adopt and queues a fetch if one is needed. Pump sends queued requests, and OnReply
 * passes a good body to a worker for decoding and caching, or starts a pause. Slots, queue and
 * counters belong to the main loop; workers only post results back to it.
 */
#include "frontend/services/QtMapTileRenderer.h"

#include "engine/services/IMapTileListener.h"
#include "frontend/services/MbTilesFile.h"
#include "frontend/services/TileDiskCache.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarvisk::frontend {
namespace {

constexpr double kEarthRadius = 6378137.0;  // the web-map sphere
// The latitude where MercatorY reaches pi times the radius, about 20037508 m, which is also
// MercatorX at 180 degrees. The projected world is therefore a square.
constexpr double kMaxLatitude = 85.05112878;
constexpr double kDegree = std::numbers::pi / 180.0;

double MercatorX(double longitude) { return kEarthRadius * longitude * kDegree; }
double MercatorY(double latitude) {
    // Clamped because the logarithm runs to infinity at the poles.
    const double phi = std::clamp(latitude, -kMaxLatitude, kMaxLatitude) * kDegree;
    return kEarthRadius * std::log(std::tan(std::numbers::pi / 4 + phi / 2));
}
double Longitude(double mercatorX) { return mercatorX / kEarthRadius / kDegree; }
double Latitude(double mercatorY) {
    return (2 * std::atan(std::exp(mercatorY / kEarthRadius)) - std::numbers::pi / 2) / kDegree;
}
// Side of a tile in projected metres: the world's width halved once per level, about 40075017 m at
// zoom 0 and 305.7 m at zoom 17. It needs groundScale to become metres on the ground.
double TileSize(std::int32_t zoom) { return 2 * std::numbers::pi * kEarthRadius / std::ldexp(1.0, zoom); }

std::string Replace(std::string text, const std::string& what, const std::string& with) {
    // The search resumes after the inserted text, so a replacement that contains the pattern is
    // not replaced again.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

}  // namespace

QtMapTileRenderer::QtMapTileRenderer(MapTileSourceConfig config, std::shared_ptr<TileDiskCache> sharedCache,
                                     std::shared_ptr<MbTilesFile> sharedOffline, QObject* parent)
    : QObject(parent), config(std::move(config)), cache(std::move(sharedCache)),
      offlineTiles(std::move(sharedOffline)), backoff(this->config.firstBackoff) {
    // The parameter has been moved from and hides the member, hence this->config throughout the
    // body. A cache or offline file passed in wins over the configured path.
    if (!cache && !this->config.cacheFolder.empty())
        cache = std::make_shared<TileDiskCache>(this->config.cacheFolder, this->config.cacheMaxBytes,
                                                this->config.cacheMaxAge);
    if (!offlineTiles && !this->config.offlineFile.empty())
        offlineTiles = std::make_shared<MbTilesFile>(this->config.offlineFile);
    // An unusable file is let go here, so Load and Attribution need only test the pointer.
    if (offlineTiles && !offlineTiles->IsOpen()) {
        qWarning("Map: the offline tiles cannot be used: %s", offlineTiles->Error().c_str());
        offlineTiles.reset();
    }
    // Stays null without a URL template. OnRead then queues nothing, which is why Pump can use the
    // pointer without a test.
    if (!this->config.urlTemplate.empty()) network = new QNetworkAccessManager(this);
    workers.setMaxThreadCount(2);
    // Reported once, from the event loop, as a platform map reports it after construction.
    QTimer::singleShot(0, this, [this] {
        initialized = true;
        // The loop runs over a copy, so a listener may add or remove listeners from inside the
        // call; the change counts from the next notification.
        for (engine::IMapTileListener* listener : std::vector(listeners)) listener->OnMapInitialized();
    });
    // No tiles until the first centre is set.
    centerMercatorX = MercatorX(center.longitude);
    centerMercatorY = MercatorY(center.latitude);
}

QtMapTileRenderer::~QtMapTileRenderer() {
    // The workers post back to this object: none may still be running.
    workers.clear();
    // clear drops the tasks that have not started and waitForDone blocks for the running ones.
    // Results already posted are discarded by Qt together with this object.
    workers.waitForDone();
}

void QtMapTileRenderer::SetCenter(const engine::LatLon& newCenter, float newZoom) {
    // The limit also keeps groundScale above zero (about 0.086 at the edge), and WorldToLatLon
    // divides by it. The longitude is taken as given, since Layout wraps the columns.
    center = {std::clamp(newCenter.latitude, -kMaxLatitude, kMaxLatitude), newCenter.longitude};
    zoom = std::clamp(newZoom, 0.0f, static_cast<float>(config.maxZoom));
    centerMercatorX = MercatorX(center.longitude);
    centerMercatorY = MercatorY(center.latitude);
    // The projection stretches lengths by 1 / cos(latitude): at 60 degrees the scale is 0.5, so
    // two projected metres are one metre on the ground.
    groundScale = std::cos(center.latitude * kDegree);
    Layout();
}

// The tiles around the centre at the zoom's whole level; those still wanted keep their objects, the
// others' objects are recycled for the new places.
void QtMapTileRenderer::Layout() {
    // Tiles exist at whole levels only: zoom 17.6 lays out level 17, and Render enlarges it.
    layoutZoom = static_cast<std::int32_t>(std::floor(zoom));
    const double size = TileSize(layoutZoom);
    const std::int64_t count = std::int64_t{1} << layoutZoom;
    // Columns count east from the date line, rows south from the north edge. At zoom 3 a tile
    // spans 45 degrees of longitude, so a centre at -170 lies in column floor(10 / 45) = 0.
    const auto column = static_cast<std::int64_t>(std::floor((centerMercatorX + std::numbers::pi * kEarthRadius) / size));
    const auto row = static_cast<std::int64_t>(std::floor((std::numbers::pi * kEarthRadius - centerMercatorY) / size));
    // The square has 2 * half + 1 tiles a side: 5 gives half 2 and up to 25 tiles, and an even 4
    // gives the same.
    const int half = std::max(0, config.tilesAcross / 2);
    std::vector<TileKey> wanted;
    for (int dy = -half; dy <= half; ++dy)
        for (int dx = -half; dx <= half; ++dx) {
            const std::int64_t y = row + dy;
            // Rows do not wrap over the poles, so a centre near the edge gets fewer tiles.
            if (y < 0 || y >= count) continue;
            // The remainder keeps its sign in C++, hence the second step: at zoom 3, column 0 with
            // dx -2 gives -2 % 8 = -2, then (-2 + 8) % 8 = 6.
            const std::int64_t x = ((column + dx) % count + count) % count;
            wanted.push_back({layoutZoom, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)});
        }
    // Tiles that left go first, so that their ids are free for the new places below. A slot still
    // without a picture has nothing to remember.
    for (auto it = laidOut.begin(); it != laidOut.end();) {
        if (std::find(wanted.begin(), wanted.end(), it->first) == wanted.end()) {
            if (it->second.image) Remember(it->first, {it->second.image, it->second.picture});
            freeIds.push_back(it->second.id);
            it = laidOut.erase(it);
        } else {
            ++it;
        }
    }
    for (const TileKey& key : wanted) {
        // Skips the tiles kept from the last layout and also repeats: at zoom 0 each dx wraps to
        // column 0, so the same key can stand in wanted several times.
        if (laidOut.count(key)) continue;
        Slot slot;
        if (!freeIds.empty()) {
            slot.id = freeIds.back();
            freeIds.pop_back();
            slot.recycled = true;
        } else {
            slot.id = nextId++;
        }
        laidOut.emplace(key, std::move(slot));
        Load(key);
    }
    // A tile that returns later gets a new slot with queued false, so a key left behind here could
    // end up in the queue twice.
    pending.erase(std::remove_if(pending.begin(), pending.end(), [this](const TileKey& key) { return !laidOut.count(key); }),
                  pending.end());
}

void QtMapTileRenderer::Remember(const TileKey& key, const Decoded& decoded) {
    // An older entry for the key is taken out first, so a key appears once and the front is the
    // latest used. The loop below drops from the back; with recentImages at 0 nothing is kept.
    recent.remove_if([&](const auto& entry) { return entry.first == key; });
    recent.emplace_front(key, decoded);
    while (static_cast<int>(recent.size()) > std::max(0, config.recentImages)) recent.pop_back();
}

void QtMapTileRenderer::Load(const TileKey& key) {
    for (auto it = recent.begin(); it != recent.end(); ++it)
        if (it->first == key) {
            // Copied before the erase, since the slot takes the picture over and Layout puts it
            // back when the tile leaves. The zero timer keeps Adopt's listeners out of Layout's
            // loop, where a SetCenter from a listener would change laidOut underneath it.
            Decoded decoded = it->second;
            recent.erase(it);
            // Shown at once; it came from the cache or the server this run, so it is not fetched again.
            QTimer::singleShot(0, this, [this, key, decoded] { Adopt(key, decoded, true); });
            return;
        }
    // The task holds its own key and shared pointers and uses this only as the target of the
    // posted call, so it reads no member that the main loop may be changing.
    workers.start([this, key, cache = cache, offlineTiles = offlineTiles] {
        std::optional<std::string> bytes;
        // True unless a source settles it: a readable offline tile needs no fetch, a cached one
        // only when stale, and a miss in both always asks for one.
        bool needsFetch = true;
        if (offlineTiles) bytes = offlineTiles->Get(key);
        if (bytes) {
            needsFetch = false;
        } else if (cache) {
            if (auto entry = cache->Get(key)) {
                bytes = std::move(entry->bytes);
                needsFetch = entry->stale;
            }
        }
        Decoded decoded = bytes ? Decode(*bytes) : Decoded{};
        if (bytes && !decoded.image) needsFetch = true;  // a damaged cache file is fetched again
        QMetaObject::invokeMethod(this, [this, key, decoded, needsFetch] { OnRead(key, decoded, needsFetch); },
                                  Qt::QueuedConnection);
    });
}

void QtMapTileRenderer::OnRead(const TileKey& key, Decoded decoded, bool needsFetch) {
    const auto it = laidOut.find(key);
    // The centre may have moved on while the worker was reading.
    if (it == laidOut.end()) return;
    if (decoded.image) Adopt(key, decoded, !needsFetch);
    // A stale picture stays on screen while its replacement is fetched. The queued flag keeps the
    // key from standing in pending twice.
    if (needsFetch && network && !it->second.queued) {
        it->second.queued = true;
        pending.push_back(key);
        Pump();
    }
}

void QtMapTileRenderer::Adopt(const TileKey& key, Decoded decoded, bool fresh) {
    const auto it = laidOut.find(key);
    if (it == laidOut.end()) return;
    it->second.image = std::move(decoded.image);
    it->second.picture = std::move(decoded.picture);
    // Once a slot is fresh it stays so, whatever arrives later.
    it->second.fresh = it->second.fresh || fresh;
    // Counts pictures shown, not distinct tiles: a stale tile that is then fetched counts twice.
    ++tilesFinished;
    const engine::MapTile tile = TileOf(key, it->second);
    for (engine::IMapTileListener* listener : std::vector(listeners)) listener->OnTileFinished(tile);
}

void QtMapTileRenderer::Pump() {
    // While offline a single request probes the server; the others wait for its answer.
    const int allowed = offline ? 1 : config.maxRequestsInFlight;
    while (!backingOff && inFlight < allowed && !pending.empty()) {
        const TileKey key = pending.front();
        pending.pop_front();
        const auto it = laidOut.find(key);
        if (it == laidOut.end()) continue;
        // Cleared when the key leaves the queue, so that OnReply can queue it again after a
        // failure.
        it->second.queued = false;
        if (it->second.fresh) continue;
        std::string url = Replace(config.urlTemplate, "{z}", std::to_string(key.zoom));
        url = Replace(url, "{x}", std::to_string(key.x));
        url = Replace(url, "{y}", std::to_string(key.y));
        QNetworkRequest request(QUrl(QString::fromStdString(url)));
        // A transfer that stalls for 15 seconds is aborted and still emits finished, so OnReply
        // runs and inFlight goes down again.
        request.setTransferTimeout(15000);
        // Follows redirects, except from https to plain http.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        QNetworkReply* reply = network->get(request);
        ++inFlight;
        ++requestsSent;
        connect(reply, &QNetworkReply::finished, this, [this, key, reply] { OnReply(key, reply); });
    }
}

void QtMapTileRenderer::OnReply(const TileKey& key, QNetworkReply* reply) {
    // Deleted later because this runs inside the reply's own signal.
    reply->deleteLater();
    --inFlight;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool served = reply->error() == QNetworkReply::NoError && status == 200;
    // 404 arrives as a network error and 204 as a success without a body; both are caught here,
    // before the outage branch, and leave offline and backoff as they were.
    if (!served && (status == 404 || status == 204)) {
        // The server has no picture here: not an outage, and not asked again this run.
        if (auto it = laidOut.find(key); it != laidOut.end()) it->second.fresh = true;
        Pump();
        return;
    }
    if (!served) {
        offline = true;
        // A tile still wanted goes back to the front of the queue, while one that has left the
        // layout is simply dropped.
        if (auto it = laidOut.find(key); it != laidOut.end() && !it->second.queued) {
            it->second.queued = true;
            pending.push_front(key);
        }
        // Several requests in flight may fail together; only the first starts a pause and doubles
        // the next one. With the defaults the pauses run 1, 2, 4, 8, 16, 32 and then 60 seconds.
        if (!backingOff) {
            backingOff = true;
            QTimer::singleShot(backoff, this, [this] {
                backingOff = false;
                Pump();
            });
            backoff = std::min(backoff * 2, config.maxBackoff);
        }
        return;
    }
    // One good answer restores the full number of requests and the shortest pause. If a pause is
    // already running, Pump still waits for its timer.
    offline = false;
    backoff = config.firstBackoff;
    const QByteArray body = reply->readAll();
    workers.start([this, key, bytes = body.toStdString(), cache = cache] {
        // Decoded before it is stored, so a body that is not a picture does not enter the cache.
        // The picture is shown even if Put fails.
        Decoded decoded = Decode(bytes);
        if (decoded.image && cache) cache->Put(key, bytes);
        QMetaObject::invokeMethod(
            this, [this, key, decoded] {
                if (decoded.image) Adopt(key, decoded, true);
            },
            Qt::QueuedConnection);
    });
    Pump();
}

// Runs on worker threads and touches no member. An empty result means failure; otherwise both
// forms of the picture are set.
QtMapTileRenderer::Decoded QtMapTileRenderer::Decode(const std::string& bytes) {
    QImage picture = QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()));
    // The limit bounds the memory of one picture: 4096 by 4096 pixels at 4 bytes are 64 MiB in
    // each form.
    if (picture.isNull() || picture.width() > 4096 || picture.height() > 4096) return {};
    picture = picture.convertToFormat(QImage::Format_RGBA8888);
    auto image = std::make_shared<engine::RgbaImage>();
    image->width = picture.width();
    image->height = picture.height();
    image->pixels.resize(static_cast<std::size_t>(image->width) * image->height * 4);
    // Copied by scan line into tightly packed rows: at 256 pixels wide, row 2 starts at byte 2 *
    // 256 * 4 = 2048.
    for (int y = 0; y < picture.height(); ++y)
        std::copy_n(picture.constScanLine(y), image->width * 4, image->pixels.data() + std::size_t(y) * image->width * 4);
    return {std::move(image), std::move(picture)};
}

engine::MapTile QtMapTileRenderer::TileOf(const TileKey& key, const Slot& slot) const {
    engine::MapTile tile;
    tile.id = slot.id;
    tile.recycled = slot.recycled;
    tile.zoom = key.zoom;
    tile.x = key.x;
    tile.y = key.y;
    const double size = TileSize(key.zoom);
    const double west = -std::numbers::pi * kEarthRadius + key.x * size;
    const double north = std::numbers::pi * kEarthRadius - key.y * size;
    // The x index wraps around the date line: the copy nearest the centre is the one laid out.
    const double world = 2 * std::numbers::pi * kEarthRadius;
    // With the centre in column 0 at zoom 3, tile x = 6 lies 6 tiles east of it; -6 / 8 rounds to
    // -1, and one world less puts it 2 tiles west, where Layout wanted it.
    const double westNearest = west + std::round((centerMercatorX - (west + size / 2)) / world) * world;
    // The position is the tile's north-west corner relative to the centre; the vertices run east
    // and south from it.
    tile.position = {static_cast<float>((westNearest - centerMercatorX) * groundScale), 0.0f,
                     static_cast<float>((north - centerMercatorY) * groundScale)};
    const float side = static_cast<float>(size * groundScale);
    for (int j = 0; j <= meshCells; ++j)
        for (int i = 0; i <= meshCells; ++i) {
            const float u = static_cast<float>(i) / meshCells;
            const float v = static_cast<float>(j) / meshCells;
            // v grows southwards from the north edge, matching the picture's rows, which start at
            // the top.
            tile.vertices.push_back({u * side, 0.0f, -v * side});
            tile.uvs.push_back({u, v});
        }
    for (int j = 0; j < meshCells; ++j)
        for (int i = 0; i < meshCells; ++i) {
            // Corners of a cell: a north-west, b north-east, c south-west, d south-east. With 4
            // cells a side the first cell has 0, 1, 5 and 6, giving the triangles 0 5 1 and 1 5 6.
            const int a = j * (meshCells + 1) + i;
            const int b = a + 1;
            const int c = a + meshCells + 1;
            const int d = c + 1;
            tile.indices.insert(tile.indices.end(), {a, c, b, b, c, d});
        }
    // Shares the pixels rather than copying them; null until a picture has been adopted.
    tile.image = slot.image;
    return tile;
}

std::vector<engine::MapTile> QtMapTileRenderer::Tiles() const {
    std::vector<engine::MapTile> tiles;
    tiles.reserve(laidOut.size());
    for (const auto& [key, slot] : laidOut) tiles.push_back(TileOf(key, slot));
    // The map's own order is unspecified, so sorting by id gives callers a steady one.
    std::sort(tiles.begin(), tiles.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    return tiles;
}

void QtMapTileRenderer::Render(engine::RgbaImage& target) {
    if (target.width <= 0 || target.height <= 0) return;
    // Sized and cleared to transparent before the canvas wraps this memory. The painter writes
    // straight into it, so the vector must not be resized while they live.
    target.pixels.assign(static_cast<std::size_t>(target.width) * target.height * 4, 0);
    QImage canvas(target.pixels.data(), target.width, target.height, target.width * 4, QImage::Format_RGBA8888);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Pixels per metre on the ground: 256 pixels a tile at the zoom, fractional levels scaling between.
    const double pixelsPerMetre = 256.0 * std::exp2(zoom - layoutZoom) / (TileSize(layoutZoom) * groundScale);
    for (const auto& [key, slot] : laidOut) {
        if (slot.picture.isNull()) continue;
        const engine::MapTile tile = TileOf(key, slot);
        // The metres cancel out to 256 * 2^(zoom - layoutZoom) pixels: 256 at zoom 17 and about
        // 362 at 17.5.
        const double side = TileSize(key.zoom) * groundScale * pixelsPerMetre;
        // The centre falls in the middle of the target. z is subtracted because it grows north
        // while image rows grow downwards.
        const QRectF where(target.width / 2.0 + tile.position.x * pixelsPerMetre,
                           target.height / 2.0 - tile.position.z * pixelsPerMetre, side, side);
        painter.drawImage(where, slot.picture);
    }
}

engine::LatLon QtMapTileRenderer::WorldToLatLon(const engine::Vector3& world) const {
    // The reverse of LatLonToWorld, ignoring height. The longitude is not wrapped, so a point east
    // of the date line comes back above 180.
    return {Latitude(centerMercatorY + world.z / groundScale), Longitude(centerMercatorX + world.x / groundScale)};
}

engine::Vector3 QtMapTileRenderer::LatLonToWorld(const engine::LatLon& location, bool) const {
    // The desktop map has no terrain: every place lies on the plane.
    return {static_cast<float>((MercatorX(location.longitude) - centerMercatorX) * groundScale), 0.0f,
            static_cast<float>((MercatorY(location.latitude) - centerMercatorY) * groundScale)};
}

// Null and repeated listeners are ignored. The pointers are not owned, so a listener must be
// removed before it is destroyed.
void QtMapTileRenderer::AddListener(engine::IMapTileListener* listener) {
    if (listener && std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
}

void QtMapTileRenderer::RemoveListener(engine::IMapTileListener* listener) {
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}

// The configured text wins, then the offline file's own; without either the result is empty.
std::string QtMapTileRenderer::Attribution() const {
    if (!config.attribution.empty() || !offlineTiles) return config.attribution;
    return offlineTiles->Metadata("attribution").value_or(std::string());
}

// The stores are made once here so that the renderers share one cache index. Separate caches on
// the same folder would each count and evict on their own.
QtMapTileRendererFactory::QtMapTileRendererFactory(MapTileSourceConfig config) : config(std::move(config)) {
    if (!this->config.cacheFolder.empty())
        cache = std::make_shared<TileDiskCache>(this->config.cacheFolder, this->config.cacheMaxBytes,
                                                this->config.cacheMaxAge);
    if (!this->config.offlineFile.empty()) offlineTiles = std::make_shared<MbTilesFile>(this->config.offlineFile);
}

std::shared_ptr<engine::IMapTileRenderer> QtMapTileRendererFactory::CreateRenderer() {
    // Each renderer gets its own copy of the configuration; a null store stays null there, because
    // its path is empty too.
    return std::make_shared<QtMapTileRenderer>(config, cache, offlineTiles);
}

}  // namespace tarvisk::frontend
