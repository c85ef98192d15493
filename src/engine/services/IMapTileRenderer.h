#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/scene/RgbaImage.h"

namespace tarvisk::engine {

class IMapTileListener;

struct LatLon {
    double latitude = 0.0;
    double longitude = 0.0;
};

struct MapTile {
    std::int64_t id = 0;     // the tile object's identity, kept when the object is recycled
    bool recycled = false;   // the object showed another place before this one
    std::int32_t zoom = 0;   // tile indices in the usual web-map scheme
    std::int32_t x = 0;
    std::int32_t y = 0;
    Vector3 position;        // where the tile-local origin lies in the map's world; tiles are not turned or scaled
    std::vector<Vector3> vertices;  // tile-local
    std::vector<Vector2> uvs;
    std::vector<std::int32_t> indices;  // triangles
    std::shared_ptr<const RgbaImage> image;
};

// One map object: draws tiles around a centre at a zoom level. Its world is the map's plane, x east,
// z north, y up, with the centre at the origin. Main loop only.
class IMapTileRenderer {
public:
    virtual ~IMapTileRenderer() = default;

    virtual bool IsInitialized() const = 0;
    // Lays the tiles out around the new centre; tiles finish loading later and are reported then.
    virtual void SetCenter(const LatLon& center, float zoom) = 0;
    virtual LatLon Center() const = 0;
    virtual float Zoom() const = 0;
    virtual void SetZoom(float zoom) = 0;
    // The tiles laid out now, placed for the current centre.
    virtual std::vector<MapTile> Tiles() const = 0;
    // Draws the map around the centre into target at target's size; tiles not loaded yet stay transparent.
    virtual void Render(RgbaImage& target) = 0;

    virtual LatLon WorldToLatLon(const Vector3& world) const = 0;
    // Without terrain height the result lies on the plane (y = 0).
    virtual Vector3 LatLonToWorld(const LatLon& location, bool withTerrainHeight) const = 0;

    // No picture could be fetched lately (the map shows what it has and a quiet mark, and tries again later).
    virtual bool IsOffline() const { return false; }
    // The credit the tile source asks to be shown on the map; empty when none.
    virtual std::string Attribution() const { return {}; }

    virtual void AddListener(IMapTileListener* listener) = 0;
    virtual void RemoveListener(IMapTileListener* listener) = 0;
};

}  // namespace tarvisk::engine
