#include "mapview/panels/Minimap.h"

#include "vehicle/Vehicle.h"

namespace tarvisk {

Minimap::Minimap(MapCanvasManager& mapCanvas, Vehicle* vehicle)
    : mapCanvas(mapCanvas), map(mapCanvas.GetMapNode()), vehicle(vehicle) {}

void Minimap::Start() { mapCanvas.AddInterfaceHandler(this); }

void Minimap::Update() {
    if (!frame) {
        centerOnVehicle = true;
        return;
    }
    if (mapCanvas.IsMapVisible()) UpdateMarkerPosition();
}

void Minimap::UpdateMarkerPosition() {
    if (!frame || !vehicle || !map) return;
    const LatLon place = frame->WorldToLatLon(vehicle->GetRealPivotPointPosition());
    const engine::LatLon location{place.latitude, place.longitude};
    if (centerOnVehicle) {
        const engine::LatLon center = map->Center();
        if (center.latitude != location.latitude || center.longitude != location.longitude) {
            map->SetCenter(location, map->Zoom());
            mapCanvas.MarkDirty();
        }
    }
    if (!marker) {
        marker = mapCanvas.CreateMarker(location.latitude, location.longitude);
    } else if (marker->Location().latitude != location.latitude ||
               marker->Location().longitude != location.longitude) {
        marker->SetLocation(location);
        mapCanvas.MarkDirty();
    }
    const float heading = vehicle->GetRealHeading();
    if (marker->Heading() != heading) {
        marker->SetHeading(heading);
        mapCanvas.MarkDirty();
    }
}

void Minimap::SetUtm(const std::optional<SerializableUtmObject>& newUtm) {
    if (newUtm) frame.emplace(*newUtm);
    else frame.reset();
}

void Minimap::SetActive(bool active) {
    mapCanvas.SetMapVisible(active);
    if (active && frame) ReinitMinimap();
}

void Minimap::ReinitMinimap() {
    centerOnVehicle = true;
    // At the work's origin until the next frame finds the vehicle.
    if (map && frame) {
        const LatLon origin = frame->WorldToLatLon({0.0f, 0.0f, 0.0f});
        // The first time at the minimap's own zoom: nothing is laid out (or fetched) before a place is known.
        map->SetCenter({origin.latitude, origin.longitude}, shownBefore ? map->Zoom() : startZoom);
        mapCanvas.centerPoint = map->Center();
        shownBefore = true;
    }
}

void Minimap::OnMapClick(engine::Vector3, engine::LatLon) {}

void Minimap::OnMapUpdate(std::int32_t ev) {
    if (ev == static_cast<std::int32_t>(MapCanvasManager::MapUpdateEvent::Drag)) centerOnVehicle = false;
    else if (ev == static_cast<std::int32_t>(MapCanvasManager::MapUpdateEvent::Center)) centerOnVehicle = true;
}

}  // namespace tarvisk
