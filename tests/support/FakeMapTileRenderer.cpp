#include "support/FakeMapTileRenderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/services/IMapTileListener.h"

namespace tarvisk::testing {

// Listeners are copied first: a listener may register or leave while being told.
void FakeMapTileRenderer::EmitInitialized() {
    initialized = true;
    for (auto* listener : std::vector(listeners)) listener->OnMapInitialized();
}

void FakeMapTileRenderer::EmitTileFinished(const engine::MapTile& tile) {
    for (auto* listener : std::vector(listeners)) listener->OnTileFinished(tile);
}

void FakeMapTileRenderer::SetCenter(const engine::LatLon& newCenter, float newZoom) {
    calls.Record("SetCenter");
    centerCalls.push_back({newCenter, newZoom});
    center = newCenter;
    zoom = newZoom;
}

void FakeMapTileRenderer::SetZoom(float newZoom) {
    calls.Record("SetZoom");
    zoomCalls.push_back(newZoom);
    zoom = newZoom;
}

std::vector<engine::MapTile> FakeMapTileRenderer::Tiles() const {
    calls.Record("Tiles");
    return tiles;
}

void FakeMapTileRenderer::Render(engine::RgbaImage& target) {
    calls.Record("Render");
    const auto pixelCount = static_cast<std::size_t>(std::max(target.width, 0)) *
                            static_cast<std::size_t>(std::max(target.height, 0));
    target.pixels.resize(pixelCount * 4);
    for (std::size_t i = 0; i < target.pixels.size(); i += 4)
        std::copy(fill.begin(), fill.end(), target.pixels.begin() + static_cast<std::ptrdiff_t>(i));
}

engine::LatLon FakeMapTileRenderer::WorldToLatLon(const engine::Vector3& world) const {
    return {center.latitude + world.z / metresPerDegree,
            center.longitude + world.x / MetresPerDegreeLongitude()};
}

engine::Vector3 FakeMapTileRenderer::LatLonToWorld(const engine::LatLon& location, bool withTerrainHeight) const {
    return {static_cast<float>((location.longitude - center.longitude) * MetresPerDegreeLongitude()),
            withTerrainHeight ? terrainHeight : 0.0f,
            static_cast<float>((location.latitude - center.latitude) * metresPerDegree)};
}

void FakeMapTileRenderer::AddListener(engine::IMapTileListener* listener) {
    if (std::find(listeners.begin(), listeners.end(), listener) == listeners.end()) listeners.push_back(listener);
}

void FakeMapTileRenderer::RemoveListener(engine::IMapTileListener* listener) {
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}

double FakeMapTileRenderer::MetresPerDegreeLongitude() const {
    return metresPerDegree * std::cos(center.latitude * std::numbers::pi / 180.0);
}

}  // namespace tarvisk::testing
