#pragma once

#include "engine/scene/Component.h"
#include "geo/GeoFrame.h"
#include "mapview/panels/MapCanvasManager.h"
#include "vehicle/SerializableUtmObject.h"

#include <memory>
#include <optional>

namespace tarvisk {

class Vehicle;

// The small 2D map in a corner of the work screen: the vehicle's place and heading on its own map panel,
// which follows the vehicle until the driver drags it and again after the centre button.
class Minimap : public engine::Behaviour, public IMapCanvasHandler {
public:
    static constexpr const char* rootName = "Minimap";
    static constexpr float startZoom = 16.0f;

    // mapCanvas and vehicle (null for a viewed work) must outlive the node.
    Minimap(MapCanvasManager& mapCanvas, Vehicle* vehicle);

    void SetUtm(const std::optional<SerializableUtmObject>& newUtm);
    void SetActive(bool active);
    void ReinitMinimap();
    void UpdateMarkerPosition();
    void OnMapClick(engine::Vector3 wordlPosition, engine::LatLon coordinates) override;
    void OnMapUpdate(std::int32_t ev) override;

    void Start() override;
    void Update() override;

    MapCanvasManager& mapCanvas;
    engine::IMapTileRenderer* map = nullptr;
    Vehicle* vehicle = nullptr;
    std::shared_ptr<MapMarker> marker;
    std::optional<GeoFrame> frame;
    bool centerOnVehicle = true;

private:
    bool shownBefore = false;
};

}  // namespace tarvisk
