#pragma once

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Material.h"
#include "engine/services/IMapTileRenderer.h"

#include <memory>
#include <string>

namespace tarvisk {

class MapMarker;

class IMapMarkerHandler {
public:
    virtual ~IMapMarkerHandler() = default;
    virtual void OnMarkerLocationChange(MapMarker& marker, engine::LatLon prevLocation, engine::LatLon newLocation) = 0;
    // Every frame while the marker is held past longPressTimeout.
    virtual void OnMarkerLongPress(MapMarker& marker) = 0;
};

// A marker on a map panel (the vehicle on the minimap, the work's origin on the archive report): a place,
// a heading and a size, drawn by its panel where the panel's renderer puts the place. Main loop.
class MapMarker {
public:
    static constexpr float longPressTimeout = 1.5f;
    static constexpr const char* markerTag = "MapMarker";

    static std::shared_ptr<MapMarker> SpawnObject(std::string markerTemplate, engine::LatLon location, float scale,
                                                  engine::IMapTileRenderer* map);

    engine::LatLon Location() const { return location; }
    // Tells the handler first, then moves.
    void SetLocation(engine::LatLon newLocation);
    engine::Vector3 Position() const { return position; }
    float Heading() const { return heading; }
    void SetHeading(float degrees) { heading = degrees; }
    float Scale() const { return scale; }
    void SetScale(float factor) { scale *= factor; }
    void SetMap(engine::IMapTileRenderer* newMap);
    void AddInterfaceHandler(IMapMarkerHandler* handler) { ifaceHandler = handler; }
    void Click();
    void Unclick();
    // Per frame: follows the renderer's place of the location; counts a held press down to a long press.
    void Update(float deltaTime);

    bool IsClicked() const { return isClicked; }
    bool IsDestroyed() const { return destroyed; }
    void Destroy() { destroyed = true; }
    const std::string& TemplateName() const { return templateName; }

    engine::Material material{"MapMarker"};
    float clickTimeoutValue = longPressTimeout;

private:
    void Place();

    std::string templateName;
    engine::LatLon location;
    engine::Vector3 position;
    float heading = 0.0f;
    float scale = 1.0f;
    engine::IMapTileRenderer* map = nullptr;
    IMapMarkerHandler* ifaceHandler = nullptr;
    bool isClicked = false;
    bool destroyed = false;
};

}  // namespace tarvisk
