#pragma once

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"
#include "engine/scene/RgbaImage.h"
#include "engine/services/IMapTileListener.h"
#include "engine/services/IMapTileRenderer.h"
#include "mapview/MapMarker.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tarvisk {

namespace engine {
class Button;
class Control;
class Image;
class Panel;
}  // namespace engine

class IMapCanvasHandler {
public:
    virtual ~IMapCanvasHandler() = default;
    virtual void OnMapClick(engine::Vector3 wordlPosition, engine::LatLon coordinates) = 0;
    virtual void OnMapUpdate(std::int32_t ev) = 0;  // a MapCanvasManager::MapUpdateEvent
};

// A map panel on the user interface: its own tile renderer drawn into a picture (the renderer's Render,
// markers painted over it), panned by dragging, zoomed by its buttons or a pinch, with markers that can be
// dragged. The picture is handed to the front end under a lock (LatestImage, by the panel's name).
//
// Controls, under the parent given, all under the panel's name: the image "MapImage" (the picture), the
// button "MapArea" over it (the pointer: the front end moves its image "Pointer" to where the finger is,
// in panel units from the top-left corner, before each pointer down, drag step and pointer up), the
// buttons "ZoomInButton", "ZoomOutButton", "CenterButton", "FullScreenButton", "SmallScreenButton".
// The picture has the panel's size in pixels: smallSize, or fullSize in full-screen mode.
class MapCanvasManager : public engine::Behaviour, public engine::IMapTileListener {
public:
    enum class MapUpdateEvent : std::int32_t { None = 0, ZoomIn = 1, ZoomOut = 2, Center = 3, Drag = 4 };

    static constexpr engine::Vector2 smallSize{320.0f, 320.0f};
    static constexpr engine::Vector2 fullSize{960.0f, 600.0f};

    // `map` may be null: the panel then shows nothing. `parent` must outlive the node.
    MapCanvasManager(engine::Control& parent, std::string name, std::shared_ptr<engine::IMapTileRenderer> map);
    ~MapCanvasManager() override;

    float markerSpawnScale = 1.0f;
    std::string markerTemplate = "MapMarker";
    bool allowMarkerDragging = false;
    bool isDragged = false;
    bool isZooming = false;
    bool isMarkerClicked = false;
    engine::LatLon centerPoint;
    engine::Vector3 prevPos;
    float initZoom = 14.0f;
    float fingerZoomFactor = 0.002f;
    std::vector<IMapCanvasHandler*> ifaceHandlers;
    std::vector<std::shared_ptr<MapMarker>> markers;
    std::shared_ptr<MapMarker> selectedMarker;

    void ZoomIn();
    void ZoomOut();
    void CenterMap();
    void SetCenterPoint(double latitude, double longitude);
    void FullScreenMode();
    void SmallScreenMode();
    void SetMapVisible(bool state);
    bool IsMapVisible() const;
    engine::IMapTileRenderer* GetMapNode() const { return mapManager.get(); }
    void AddInterfaceHandler(IMapCanvasHandler* handler);
    std::shared_ptr<MapMarker> CreateMarker(double latitude, double longitude);
    // Puts a marker made elsewhere on the panel (again, when it is there already).
    void AddMarker(std::shared_ptr<MapMarker> marker);
    // Removes the last entry that is this marker; the marker is gone once no entry is left.
    void RemoveMarker(const MapMarker* marker);
    void ClearAllMarkers();
    engine::Vector3 ConvertLocationToPosition(engine::LatLon location) const;
    std::shared_ptr<MapMarker> MarkerUnderMouse() const;
    // The renderer's world point under a point of the panel (panel units from its top-left corner).
    engine::Vector3 GetMouseInWorldPosition(engine::Vector2 pointer) const;
    engine::Vector3 GetMouseInWorldPosition() const { return GetMouseInWorldPosition(pointerPosition); }

    // Pointer events, the primary button's; the pointer at the given panel point.
    void OnPointerDown(engine::Vector2 pointer);
    void OnDrag(engine::Vector2 pointer);
    void OnPointerUp(engine::Vector2 pointer);
    // Once a frame with the touches on the panel: their count and the distance of the first two (pixels).
    void FingerZoom(int touchCount, float fingerDistance);

    void OnMapInitialized() override;
    void OnTileFinished(const engine::MapTile& tile) override;
    void Update() override;
    void OnDestroy() override;

    // Draws the picture now (Update does it when something changed while shown).
    void Redraw();
    // Something drawn on the panel changed: the next frame draws it.
    void MarkDirty() { dirty = true; }
    const engine::RgbaImage& Picture() const { return *picture; }
    bool IsFullScreen() const { return fullScreen; }
    engine::Vector2 PanelSize() const { return fullScreen ? fullSize : smallSize; }
    // Metres of the renderer's world a pixel of the picture covers (256-pixel web-map tiles).
    double MetresPerPixel() const;

    // The panel's latest picture and a number that grows with each one; null when the panel is hidden
    // or gone. Any thread.
    static std::shared_ptr<const engine::RgbaImage> LatestImage(const std::string& name, std::uint64_t* version = nullptr);

    const std::string name;
    engine::Panel* root = nullptr;
    engine::Image* mapImage = nullptr;
    engine::Button* mapArea = nullptr;
    engine::Image* pointer = nullptr;
    engine::Button* fullScreenButton = nullptr;
    engine::Button* smallScreenButton = nullptr;

private:
    void Notify(MapUpdateEvent ev);
    void Recenter(engine::LatLon center, float zoom);
    void Publish(std::shared_ptr<const engine::RgbaImage> image);

    std::shared_ptr<engine::IMapTileRenderer> mapManager;
    std::shared_ptr<engine::RgbaImage> picture;
    engine::Vector2 pointerPosition;
    engine::Vector2 lastDragPointer;
    bool pressed = false;
    bool fullScreen = false;
    bool dirty = true;
    bool listening = false;
    float prevFingerDistance = -1.0f;
};

}  // namespace tarvisk
