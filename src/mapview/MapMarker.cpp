#include "mapview/MapMarker.h"

namespace tarvisk {
namespace {

const engine::Color kClicked(0.2f, 0.45f, 1.0f, 1.0f);

}  // namespace

std::shared_ptr<MapMarker> MapMarker::SpawnObject(std::string markerTemplate, engine::LatLon location, float scale,
                                                  engine::IMapTileRenderer* map) {
    auto marker = std::make_shared<MapMarker>();
    marker->templateName = std::move(markerTemplate);
    marker->scale = scale;
    marker->map = map;
    marker->location = location;
    marker->material.SetColor(engine::Color::white());
    marker->Place();
    return marker;
}

void MapMarker::SetLocation(engine::LatLon newLocation) {
    const engine::LatLon previous = location;
    if (ifaceHandler) ifaceHandler->OnMarkerLocationChange(*this, previous, newLocation);
    location = newLocation;
    clickTimeoutValue = longPressTimeout;
    Update(0.0f);
}

void MapMarker::SetMap(engine::IMapTileRenderer* newMap) {
    map = newMap;
    Place();
}

void MapMarker::Click() {
    material.SetColor(kClicked);
    isClicked = true;
    clickTimeoutValue = longPressTimeout;
}

void MapMarker::Unclick() {
    material.SetColor(engine::Color::white());
    isClicked = false;
}

void MapMarker::Update(float deltaTime) {
    Place();
    if (!isClicked) return;
    clickTimeoutValue -= deltaTime;
    if (clickTimeoutValue <= 0.0f && ifaceHandler) ifaceHandler->OnMarkerLongPress(*this);
}

void MapMarker::Place() {
    if (map) position = map->LatLonToWorld(location, false);
}

}  // namespace tarvisk
