#pragma once

#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"
#include "engine/services/IMapTileListener.h"
#include "engine/services/IMapTileRenderer.h"
#include "geo/GeoFrame.h"
#include "vehicle/SerializableUtmObject.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace tarvisk {

namespace engine {
class Camera;
class Mesh;
class MeshRenderer;
class Node;
}  // namespace engine

class CoordinateTransform;

// The map tiles laid flat just under the field, each tile's mesh bent into the work frame so that the
// picture lines up with the work (UTM of the work's zone, turned by the origin's convergence). The map
// follows the point the main camera looks at on the ground, recentred after it has moved 2 m; every
// warp starts from the tile's vertices as the renderer made them, so repeated warps never drift.
//
// Nodes, under this behaviour's node: "MapParent" (at the ground point of the last recentring, at
// overlayY) → "Map" (shown while the overlay is on) → one "Tile<id>" per tile object of the renderer.
class MapPlaneOverlay : public engine::Behaviour, public engine::IMapTileListener {
public:
    static constexpr float minDistanceToUpdate = 2.0f;
    static constexpr float mapZoomValue = 17.875f;
    static constexpr float overlayY = -0.075f;
    static constexpr float tileSeamExpansion = 1.002f;
    // Below every other ground layer.
    static constexpr int tileSortingOrder = -100;

    // `map` may be null (this run has no map): the overlay then draws nothing. `camera` must outlive it.
    MapPlaneOverlay(std::shared_ptr<engine::IMapTileRenderer> map, engine::Camera* camera);
    ~MapPlaneOverlay() override;

    void SetUtm(const std::optional<SerializableUtmObject>& newUtm);
    void SetActive(bool active);
    void InitMapOverlay();
    void FollowCamera();
    // True when the map was moved.
    bool UpdateMapPosition(engine::Vector3 camViewPoint);
    void OnMapInitialized() override;
    // Kept and handled on the next frame.
    void OnTileFinished(const engine::MapTile& tile) override;
    void CaptureAndWarpTile(const engine::MapTile& tile);
    void WarpTileFromOriginals(std::int64_t tileId);
    void RewarpAllTiles();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // How often a tile object's mesh has been warped (tests, bench).
    int WarpCount(std::int64_t tileId) const;
    std::int64_t TotalWarps() const { return totalWarps; }
    // The tile object's node, while it has one.
    engine::Node* TileNode(std::int64_t tileId) const;

    std::shared_ptr<engine::IMapTileRenderer> map;
    engine::Camera* camera = nullptr;
    engine::Node* mapParent = nullptr;
    engine::Node* mapNode = nullptr;
    std::optional<GeoFrame> frame;
    std::shared_ptr<const CoordinateTransform> latLonToUtm;
    bool mapInitialized = false;
    bool overlayActive = false;
    engine::Vector3 prevCenter;
    std::unordered_map<std::int64_t, std::vector<engine::Vector3>> originalTileVertices;

private:
    struct TileObject {
        std::int32_t zoom = 0, x = 0, y = 0;  // the place it shows
        engine::Vector3 position;             // tile-local origin in the map's world
        engine::Node* node = nullptr;
        std::shared_ptr<engine::Mesh> mesh;
        engine::MeshRenderer* renderer = nullptr;
        int warps = 0;
    };

    TileObject& ObjectFor(const engine::MapTile& tile);
    // `current`: the renderer's tiles as laid out now.
    void CaptureAndWarp(const engine::MapTile& reported, const std::vector<engine::MapTile>& current);
    void Capture(const engine::MapTile& tile);
    void Unlisten();

    std::unordered_map<std::int64_t, TileObject> tileObjects;
    std::vector<engine::MapTile> finishedTiles;
    std::int64_t totalWarps = 0;
    bool listening = false;
};

}  // namespace tarvisk
