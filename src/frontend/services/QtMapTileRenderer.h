#pragma once

#include "engine/services/IMapTileRenderer.h"
#include "engine/services/IMapTileRendererFactory.h"
#include "frontend/services/TileKey.h"

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QThreadPool>

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;

namespace tarvisk::frontend {

class MbTilesFile;
class TileDiskCache;

// Where the map's pictures come from, in the order they are tried: an offline tile file, the disk cache,
// then the tile server.
struct MapTileSourceConfig {
    std::string urlTemplate;  // "{z}", "{x}", "{y}" are replaced; empty: no network
    std::string attribution;  // shown on the map; an offline file's own attribution is used without one
    std::filesystem::path cacheFolder;  // empty: nothing kept on disk
    std::int64_t cacheMaxBytes = std::int64_t{256} << 20;
    std::chrono::seconds cacheMaxAge = std::chrono::hours(24 * 30);
    std::filesystem::path offlineFile;  // an MBTiles file; empty: none
    int tilesAcross = 5;  // tiles laid out on each side of the centre's, odd
    int maxZoom = 19;
    int maxRequestsInFlight = 4;
    std::chrono::milliseconds firstBackoff{1000};
    std::chrono::milliseconds maxBackoff{60000};
    int recentImages = 64;  // decoded pictures kept beyond those laid out, so panning back is instant
};

// The map-tile renderer of the desktop front end. Its world is the ground around the centre in metres of
// the web-map sphere at the centre's latitude (within a few tenths of a percent of the earth's), x east,
// z north. Tiles are read and decoded on a
// worker pool and fetched with Qt Network; a failed fetch marks the map offline and backs off (doubling up
// to maxBackoff) before one request probes again, so a server that is down sees one request per pause,
// not a storm.
// Decoded pictures in memory: at most tilesAcross² laid out plus recentImages, each held twice (the scene's
// RGBA copy and Render's QImage), 512 KiB a picture for the usual 256-pixel tiles: 44.5 MiB per renderer
// with the defaults. Main loop only, like every map object.
class QtMapTileRenderer : public QObject, public engine::IMapTileRenderer {
    Q_OBJECT
public:
    // The cache and the offline file may be shared by several renderers; missing ones are made from the
    // configuration.
    explicit QtMapTileRenderer(MapTileSourceConfig config, std::shared_ptr<TileDiskCache> cache = nullptr,
                               std::shared_ptr<MbTilesFile> offlineTiles = nullptr, QObject* parent = nullptr);
    ~QtMapTileRenderer() override;

    bool IsInitialized() const override { return initialized; }
    void SetCenter(const engine::LatLon& center, float zoom) override;
    engine::LatLon Center() const override { return center; }
    float Zoom() const override { return zoom; }
    void SetZoom(float newZoom) override { SetCenter(center, newZoom); }
    std::vector<engine::MapTile> Tiles() const override;
    void Render(engine::RgbaImage& target) override;
    engine::LatLon WorldToLatLon(const engine::Vector3& world) const override;
    engine::Vector3 LatLonToWorld(const engine::LatLon& location, bool withTerrainHeight) const override;
    void AddListener(engine::IMapTileListener* listener) override;
    void RemoveListener(engine::IMapTileListener* listener) override;
    bool IsOffline() const override { return offline; }
    std::string Attribution() const override;

    // For tests and the status line: requests sent to the tile server, tiles finished.
    std::int64_t RequestsSent() const { return requestsSent; }
    std::int64_t TilesFinished() const { return tilesFinished; }
    TileDiskCache* Cache() const { return cache.get(); }

    static constexpr int meshCells = 4;  // cells a tile's mesh has on each side, so that a warp can bend it

private:
    struct Slot {
        std::int64_t id = 0;
        bool recycled = false;
        std::shared_ptr<const engine::RgbaImage> image;
        QImage picture;  // the same pixels, for Render
        bool fresh = false;  // the picture need not be fetched again
        bool queued = false;
    };
    struct Decoded {
        std::shared_ptr<const engine::RgbaImage> image;
        QImage picture;
    };

    void Layout();
    void Load(const TileKey& key);
    void OnRead(const TileKey& key, Decoded decoded, bool needsFetch);
    void Adopt(const TileKey& key, Decoded decoded, bool fresh);
    void Pump();
    void OnReply(const TileKey& key, QNetworkReply* reply);
    void Remember(const TileKey& key, const Decoded& decoded);
    engine::MapTile TileOf(const TileKey& key, const Slot& slot) const;
    static Decoded Decode(const std::string& bytes);

    const MapTileSourceConfig config;
    std::shared_ptr<TileDiskCache> cache;
    std::shared_ptr<MbTilesFile> offlineTiles;
    QNetworkAccessManager* network = nullptr;
    QThreadPool workers;

    bool initialized = false;
    engine::LatLon center;
    float zoom = 17.0f;
    std::int32_t layoutZoom = 0;
    double centerMercatorX = 0.0, centerMercatorY = 0.0, groundScale = 1.0;

    std::unordered_map<TileKey, Slot, TileKeyHash> laidOut;
    std::vector<std::int64_t> freeIds;
    std::int64_t nextId = 1;
    std::list<std::pair<TileKey, Decoded>> recent;  // front: used last

    std::deque<TileKey> pending;
    int inFlight = 0;
    bool offline = false;
    bool backingOff = false;
    std::chrono::milliseconds backoff;
    std::int64_t requestsSent = 0;
    std::int64_t tilesFinished = 0;
    std::vector<engine::IMapTileListener*> listeners;
};

// One renderer per map on screen, all sharing the configuration.
class QtMapTileRendererFactory : public engine::IMapTileRendererFactory {
public:
    explicit QtMapTileRendererFactory(MapTileSourceConfig config);
    std::shared_ptr<engine::IMapTileRenderer> CreateRenderer() override;

private:
    MapTileSourceConfig config;
    std::shared_ptr<TileDiskCache> cache;
    std::shared_ptr<MbTilesFile> offlineTiles;
};

}  // namespace tarvisk::frontend
