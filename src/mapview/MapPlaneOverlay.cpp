#include "mapview/MapPlaneOverlay.h"

#include "engine/math/Plane.h"
#include "engine/math/Ray.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Material.h"
#include "engine/scene/Mesh.h"
#include "engine/scene/MeshFilter.h"
#include "engine/scene/MeshRenderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "geo/ProjectionHelper.h"

#include <cmath>
#include <limits>
#include <string>

namespace tarvisk {
namespace {

engine::Vector3 Unset() {
    constexpr float inf = std::numeric_limits<float>::infinity();
    return {inf, inf, inf};
}

}  // namespace

MapPlaneOverlay::MapPlaneOverlay(std::shared_ptr<engine::IMapTileRenderer> map, engine::Camera* camera)
    : map(std::move(map)), camera(camera), prevCenter(Unset()) {
    if (this->map) {
        this->map->AddListener(this);
        listening = true;
        mapInitialized = this->map->IsInitialized();
    }
}

MapPlaneOverlay::~MapPlaneOverlay() { Unlisten(); }

void MapPlaneOverlay::Unlisten() {
    if (listening && map) map->RemoveListener(this);
    listening = false;
}

void MapPlaneOverlay::Awake() {
    engine::Scene& scene = node().scene();
    mapParent = &scene.CreateNode("MapParent", &node());
    mapNode = &scene.CreateNode("Map", mapParent);
    mapNode->SetActive(false);
}

void MapPlaneOverlay::OnDestroy() {
    Unlisten();
    finishedTiles.clear();
}

void MapPlaneOverlay::SetUtm(const std::optional<SerializableUtmObject>& newUtm) {
    if (!newUtm) {
        frame.reset();
        latLonToUtm.reset();
        return;
    }
    frame.emplace(*newUtm);
    latLonToUtm = ProjectionHelper::BuildTransformationToUTM(newUtm->UtmZone, true);
}

void MapPlaneOverlay::SetActive(bool active) {
    overlayActive = active;
    if (mapNode) mapNode->SetActive(active);
    if (active && frame) InitMapOverlay();
}

void MapPlaneOverlay::InitMapOverlay() {
    // Laid out at the work's origin until the next frame finds the camera's ground point.
    if (mapInitialized && map && frame) {
        const LatLon origin = frame->WorldToLatLon({0.0f, 0.0f, 0.0f});
        map->SetCenter({origin.latitude, origin.longitude}, mapZoomValue);
    }
    prevCenter = Unset();
    if (mapNode) mapNode->SetLocalPosition({0.0f, 0.0f, 0.0f});
    if (mapParent) mapParent->SetLocalScale({1.0f, 1.0f, 1.0f});
    originalTileVertices.clear();
}

void MapPlaneOverlay::Update() {
    if (!overlayActive || !frame) {
        finishedTiles.clear();
        return;
    }
    // Tiles reported since the last frame: the renderer may have moved on since, so each is checked.
    std::vector<engine::MapTile> due;
    due.swap(finishedTiles);
    if (!due.empty() && map) {
        // The layout asked once for all of them: a renderer builds every tile's mesh for it.
        const std::vector<engine::MapTile> current = map->Tiles();
        for (const engine::MapTile& tile : due) CaptureAndWarp(tile, current);
    }
    FollowCamera();
}

void MapPlaneOverlay::FollowCamera() {
    if (!camera || !frame) return;
    const engine::Node& eye = camera->node();
    const engine::Ray ray(eye.position(), eye.forward());
    // The ground is the plane y = 0; a view above the horizon has no ground point and leaves the map.
    const engine::Plane ground({0.0f, 1.0f, 0.0f}, 0.0f);
    float enter = 0.0f;
    if (!ground.Raycast(ray, enter) || enter <= 0.0f || enter > camera->farClipPlane) return;
    const engine::Vector3 hit = ray.GetPoint(enter);
    if (engine::Vector3::Distance(hit, prevCenter) <= minDistanceToUpdate) return;
    if (UpdateMapPosition(hit)) prevCenter = hit;
}

bool MapPlaneOverlay::UpdateMapPosition(engine::Vector3 p) {
    if (!frame || !mapInitialized || !map) return false;
    const LatLon location = frame->WorldToLatLon(p);
    mapParent->SetPosition({p.x, overlayY, p.z});
    mapParent->SetLocalScale({1.0f, 1.0f, 1.0f});
    map->SetCenter({location.latitude, location.longitude}, mapZoomValue);
    RewarpAllTiles();
    return true;
}

void MapPlaneOverlay::OnMapInitialized() { mapInitialized = true; }

void MapPlaneOverlay::OnTileFinished(const engine::MapTile& tile) {
    if (!frame || !latLonToUtm) return;
    finishedTiles.push_back(tile);
}

MapPlaneOverlay::TileObject& MapPlaneOverlay::ObjectFor(const engine::MapTile& tile) {
    TileObject& object = tileObjects[tile.id];
    if (!object.node) {
        object.node = &node().scene().CreateNode("Tile" + std::to_string(tile.id), mapNode);
        object.mesh = std::make_shared<engine::Mesh>();
        object.node->AddComponent<engine::MeshFilter>(object.mesh);
        auto material = std::make_shared<engine::Material>("MapTile");
        material->shader = "Texture";
        object.renderer = &object.node->AddComponent<engine::MeshRenderer>(material);
        object.renderer->sortingOrder = tileSortingOrder;
    }
    return object;
}

// The renderer's mesh and picture as they are now, and the place they show.
void MapPlaneOverlay::Capture(const engine::MapTile& tile) {
    TileObject& object = ObjectFor(tile);
    object.zoom = tile.zoom;
    object.x = tile.x;
    object.y = tile.y;
    object.position = tile.position;
    originalTileVertices[tile.id] = tile.vertices;
    object.mesh->Clear();
    object.mesh->SetVertices(tile.vertices);
    object.mesh->SetUVs(tile.uvs);
    object.mesh->SetTriangles(tile.indices);
    // A new picture is a new image object, which the front end uploads once.
    object.renderer->material().image = tile.image;
    object.node->SetLocalPosition(tile.position);
    object.node->SetActive(tile.image != nullptr);
}

void MapPlaneOverlay::CaptureAndWarpTile(const engine::MapTile& reported) {
    if (map) CaptureAndWarp(reported, map->Tiles());
}

void MapPlaneOverlay::CaptureAndWarp(const engine::MapTile& reported, const std::vector<engine::MapTile>& current) {
    if (!map || !frame || !latLonToUtm || !mapNode || !mapNode->activeInHierarchy()) return;
    // Skipped when the object has gone or shows another place by now: a later report brings it.
    const engine::MapTile* tile = nullptr;
    for (const engine::MapTile& candidate : current)
        if (candidate.id == reported.id) tile = &candidate;
    if (!tile || tile->zoom != reported.zoom || tile->x != reported.x || tile->y != reported.y) return;
    if (tile->vertices.empty() || tile->indices.empty()) return;
    engine::MapTile shown = *tile;
    if (!shown.image) shown.image = reported.image;
    shown.recycled = shown.recycled || reported.recycled;
    if (!originalTileVertices.count(shown.id) || shown.recycled) {
        Capture(shown);
    } else if (TileObject& object = tileObjects[shown.id]; object.renderer && shown.image) {
        // The same place again with a fresher picture (a stale cached one fetched anew).
        if (object.renderer->sharedMaterial()->image != shown.image) object.renderer->material().image = shown.image;
        object.node->SetActive(true);
    }
    WarpTileFromOriginals(shown.id);
}

void MapPlaneOverlay::WarpTileFromOriginals(std::int64_t tileId) {
    const auto stored = originalTileVertices.find(tileId);
    const auto objectIt = tileObjects.find(tileId);
    if (stored == originalTileVertices.end() || objectIt == tileObjects.end() || !frame || !latLonToUtm) return;
    TileObject& object = objectIt->second;
    if (!object.mesh || stored->second.empty()) return;
    const std::vector<engine::Vector3>& originals = stored->second;

    std::vector<GeoCoordinate> grid;
    grid.reserve(originals.size());
    for (const engine::Vector3& v : originals) {
        const engine::LatLon location = map->WorldToLatLon(object.position + v);
        grid.push_back({location.longitude, location.latitude});
    }
    if (!latLonToUtm->Transform(grid)) return;

    // Work-frame positions, in doubles about the tile's own place so that far tiles keep their centimetres.
    const engine::Vector3 placement = mapParent->position() + object.position;
    std::vector<double> xs(originals.size()), zs(originals.size());
    double meanX = 0.0, meanZ = 0.0;
    for (std::size_t i = 0; i < originals.size(); ++i) {
        const engine::Vector3 world = frame->UtmToWorld(grid[i].x, grid[i].y, 0.0f);
        xs[i] = static_cast<double>(world.x) - placement.x;
        zs[i] = static_cast<double>(world.z) - placement.z;
        meanX += xs[i];
        meanZ += zs[i];
    }
    meanX /= static_cast<double>(originals.size());
    meanZ /= static_cast<double>(originals.size());
    std::vector<engine::Vector3> warped(originals.size());
    for (std::size_t i = 0; i < originals.size(); ++i) {
        // Pushed out a little from the tile's centre, so that neighbours overlap and no seam shows.
        warped[i] = {static_cast<float>(meanX + (xs[i] - meanX) * tileSeamExpansion), originals[i].y,
                     static_cast<float>(meanZ + (zs[i] - meanZ) * tileSeamExpansion)};
    }
    object.mesh->SetVertices(std::move(warped));
    object.mesh->RecalculateNormals();
    object.mesh->RecalculateBounds();
    ++object.warps;
    ++totalWarps;
}

void MapPlaneOverlay::RewarpAllTiles() {
    if (!map || !frame || !latLonToUtm) return;
    // The tile objects as the renderer has laid them out for the new centre: places kept move with it,
    // objects recycled for another place wait for their picture, objects gone are taken away.
    const std::vector<engine::MapTile> current = map->Tiles();
    std::unordered_map<std::int64_t, const engine::MapTile*> byId;
    for (const engine::MapTile& tile : current) byId[tile.id] = &tile;
    for (auto it = tileObjects.begin(); it != tileObjects.end();) {
        const auto found = byId.find(it->first);
        if (found == byId.end()) {
            if (it->second.node) it->second.node->Destroy();
            originalTileVertices.erase(it->first);
            it = tileObjects.erase(it);
            continue;
        }
        ++it;
    }
    for (const engine::MapTile& tile : current) {
        if (tile.vertices.empty() || tile.indices.empty()) continue;
        auto objectIt = tileObjects.find(tile.id);
        const bool samePlace = objectIt != tileObjects.end() && objectIt->second.zoom == tile.zoom &&
                               objectIt->second.x == tile.x && objectIt->second.y == tile.y;
        if (!samePlace || !originalTileVertices.count(tile.id)) {
            if (!tile.image) {
                if (objectIt != tileObjects.end() && objectIt->second.node) objectIt->second.node->SetActive(false);
                continue;
            }
            Capture(tile);
        } else {
            objectIt->second.position = tile.position;
            objectIt->second.node->SetLocalPosition(tile.position);
        }
        WarpTileFromOriginals(tile.id);
    }
}

int MapPlaneOverlay::WarpCount(std::int64_t tileId) const {
    const auto it = tileObjects.find(tileId);
    return it == tileObjects.end() ? 0 : it->second.warps;
}

engine::Node* MapPlaneOverlay::TileNode(std::int64_t tileId) const {
    const auto it = tileObjects.find(tileId);
    return it == tileObjects.end() ? nullptr : it->second.node;
}

}  // namespace tarvisk
