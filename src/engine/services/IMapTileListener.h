#pragma once

namespace tarvisk::engine {

struct MapTile;

// Reports of a map-tile renderer, on the main loop.
class IMapTileListener {
public:
    virtual ~IMapTileListener() = default;

    // Once, when the renderer can draw and convert.
    virtual void OnMapInitialized() = 0;
    // A tile's mesh and image are complete (again, for a recycled tile).
    virtual void OnTileFinished(const MapTile& tile) = 0;
};

}  // namespace tarvisk::engine
