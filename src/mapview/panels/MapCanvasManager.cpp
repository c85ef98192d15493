/*
 * Runs a map panel: pointer and pinch input moves the renderer's centre and zoom or drags a
 * marker, and the result is painted into a picture for the front end. Changes only set the dirty
 * flag; Update paints once per frame, and only while the panel is visible, so a hidden panel keeps
 * its flag until it is shown. A press runs from OnPointerDown through OnDrag steps to OnPointerUp,
 * which share the selected marker and the flags that tell a click from a drag or pinch. Finished
 * pictures go through Publish into a map keyed by panel name, which LatestImage reads under the
 * same lock.
 */
#include "mapview/panels/MapCanvasManager.h"

#include "engine/Engine.h"
#include "engine/controls/Button.h"
#include "engine/controls/Image.h"
#include "engine/controls/Panel.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <numbers>

namespace tarvisk {
namespace {

// Guards the table of published pictures and nothing else; the panel's other state is not locked.
std::mutex imageMutex;
// The version also grows when the image becomes null, so a reader that compares versions notices a
// panel being hidden.
struct Shown {
    std::shared_ptr<const engine::RgbaImage> image;
    std::uint64_t version = 0;
};
// Keyed by panel name, so two panels alive under one name would overwrite each other's entry.
std::map<std::string, Shown>& ShownImages() {
    static std::map<std::string, Shown> images;
    return images;
}

// Points outside the picture are dropped, which lets a marker hang over the edge. Pixels are four
// bytes, row by row: in a picture 320 wide, (2, 1) starts at byte (320 + 2) * 4 = 1288. The
// colour's own alpha is ignored and the pixel becomes opaque.
void PutPixel(engine::RgbaImage& image, int x, int y, engine::Color color) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return;
    std::uint8_t* p = image.pixels.data() + (static_cast<std::size_t>(y) * image.width + x) * 4;
    p[0] = static_cast<std::uint8_t>(std::clamp(color.r, 0.0f, 1.0f) * 255.0f);
    p[1] = static_cast<std::uint8_t>(std::clamp(color.g, 0.0f, 1.0f) * 255.0f);
    p[2] = static_cast<std::uint8_t>(std::clamp(color.b, 0.0f, 1.0f) * 255.0f);
    p[3] = 255;
}

// A disc in the marker's colour with a dark rim and a nose towards its heading.
void PaintMarker(engine::RgbaImage& image, double cx, double cy, const MapMarker& marker) {
    // At scale 1 the disc reaches 7 pixels, the rim 9 and the nose 15.4 from the centre.
    const double radius = 7.0 * marker.Scale();
    const engine::Color rim(0.1f, 0.1f, 0.12f, 1.0f);
    const engine::Color fill = marker.material.color();
    const int r = static_cast<int>(std::ceil(radius + 2.0));
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
            const double d = std::hypot(dx, dy);
            if (d <= radius) PutPixel(image, static_cast<int>(cx) + dx, static_cast<int>(cy) + dy, fill);
            else if (d <= radius + 2.0) PutPixel(image, static_cast<int>(cx) + dx, static_cast<int>(cy) + dy, rim);
        }
    // Heading 0 points up and 90 to the right, because picture y grows downwards. The inner loop
    // steps sideways to make the nose about three pixels wide.
    const double h = marker.Heading() * std::numbers::pi / 180.0;
    for (double t = 0.0; t <= 2.2 * radius; t += 0.5)
        for (int w = -1; w <= 1; ++w)
            PutPixel(image, static_cast<int>(cx + std::sin(h) * t + std::cos(h) * w),
                     static_cast<int>(cy - std::cos(h) * t + std::sin(h) * w), rim);
}

}  // namespace

MapCanvasManager::MapCanvasManager(engine::Control& parent, std::string panelName,
                                   std::shared_ptr<engine::IMapTileRenderer> map)
    : name(std::move(panelName)), mapManager(std::move(map)), picture(std::make_shared<engine::RgbaImage>()) {
    root = &parent.Add<engine::Panel>(name);
    mapImage = &root->Add<engine::Image>("MapImage");
    mapArea = &root->Add<engine::Button>("MapArea");
    pointer = &mapArea->Add<engine::Image>("Pointer");
    auto& zoomIn = root->Add<engine::Button>("ZoomInButton");
    auto& zoomOut = root->Add<engine::Button>("ZoomOutButton");
    auto& center = root->Add<engine::Button>("CenterButton");
    fullScreenButton = &root->Add<engine::Button>("FullScreenButton");
    smallScreenButton = &root->Add<engine::Button>("SmallScreenButton");
    zoomIn.SetSprite("zoom_in");
    zoomOut.SetSprite("zoom_out");
    center.SetSprite("center_map");
    smallScreenButton->SetVisible(false);
    root->SetVisible(false);

    zoomIn.onClick.AddListener([this] { ZoomIn(); });
    zoomOut.onClick.AddListener([this] { ZoomOut(); });
    center.onClick.AddListener([this] { CenterMap(); });
    fullScreenButton->onClick.AddListener([this] { FullScreenMode(); });
    smallScreenButton->onClick.AddListener([this] { SmallScreenMode(); });
    mapArea->onPointerDown.AddListener([this] {
        pressed = true;
        lastDragPointer = pointer->localPosition();
        OnPointerDown(lastDragPointer);
    });
    // A pinch on the map zooms it.
    mapArea->onFingers.AddListener([this](int count, float distance) { FingerZoom(count, distance); });
    // Movement since the last Update is applied as a final drag before the release. Without it, a
    // quick drag that begins and ends between two frames would reach OnPointerUp with isDragged
    // unset and count as a map click.
    mapArea->onPointerUp.AddListener([this] {
        if (!pressed) return;
        const engine::Vector2 at = pointer->localPosition();
        if (at.x != lastDragPointer.x || at.y != lastDragPointer.y) OnDrag(at);
        pressed = false;
        OnPointerUp(at);
    });

    if (mapManager) {
        mapManager->AddListener(this);
        listening = true;
        // A renderer that is not ready yet supplies its centre later, through OnMapInitialized.
        if (mapManager->IsInitialized()) centerPoint = mapManager->Center();
    }
}

MapCanvasManager::~MapCanvasManager() {
    if (listening && mapManager) mapManager->RemoveListener(this);
}

// Clearing the listening flag keeps the destructor from removing the listener a second time.
// Publishing null makes LatestImage stop handing out the last picture once the panel is gone.
void MapCanvasManager::OnDestroy() {
    if (listening && mapManager) mapManager->RemoveListener(this);
    listening = false;
    Publish(nullptr);
    if (root) root->Destroy();
    root = nullptr;
}

void MapCanvasManager::Notify(MapUpdateEvent ev) {
    // Iterates over a copy, so a handler may add or remove handlers during the call without
    // breaking the loop.
    for (IMapCanvasHandler* handler : std::vector(ifaceHandlers)) handler->OnMapUpdate(static_cast<std::int32_t>(ev));
}

void MapCanvasManager::Recenter(engine::LatLon center, float zoom) {
    if (!mapManager) return;
    mapManager->SetCenter(center, zoom);
    dirty = true;
}

void MapCanvasManager::ZoomIn() {
    if (mapManager) Recenter(mapManager->Center(), mapManager->Zoom() + 0.5f);
    Notify(MapUpdateEvent::ZoomIn);
}

void MapCanvasManager::ZoomOut() {
    if (mapManager) Recenter(mapManager->Center(), mapManager->Zoom() - 0.5f);
    Notify(MapUpdateEvent::ZoomOut);
}

void MapCanvasManager::CenterMap() {
    if (mapManager) Recenter(centerPoint, mapManager->Zoom());
    Notify(MapUpdateEvent::Center);
}

// Remembers the point for later CenterMap calls and resets the zoom to initZoom, whereas CenterMap
// keeps the current zoom. The point is stored even when there is no renderer.
void MapCanvasManager::SetCenterPoint(double latitude, double longitude) {
    centerPoint = {latitude, longitude};
    Recenter(centerPoint, initZoom);
    Notify(MapUpdateEvent::Center);
}

void MapCanvasManager::FullScreenMode() {
    fullScreenButton->SetVisible(false);
    smallScreenButton->SetVisible(true);
    // Set before CenterMap, so handlers notified from there already see the full PanelSize.
    fullScreen = true;
    root->SetLocalPosition({0.0f, 0.0f});
    dirty = true;
    CenterMap();
}

void MapCanvasManager::SmallScreenMode() {
    fullScreenButton->SetVisible(true);
    smallScreenButton->SetVisible(false);
    fullScreen = false;
    root->SetLocalPosition({0.0f, 0.0f});
    dirty = true;
}

void MapCanvasManager::SetMapVisible(bool state) {
    if (!root) return;
    root->SetVisible(state);
    dirty = true;
    if (!state) {
        // Ends the press, or Update would go on dragging the map of a hidden panel.
        pressed = false;
        Publish(nullptr);
    }
}

bool MapCanvasManager::IsMapVisible() const { return root && root->IsVisibleInHierarchy(); }

// Null and repeated handlers are ignored. The list holds plain pointers and owns nothing, so a
// handler must stay alive for as long as it is listed.
void MapCanvasManager::AddInterfaceHandler(IMapCanvasHandler* handler) {
    if (handler && std::find(ifaceHandlers.begin(), ifaceHandlers.end(), handler) == ifaceHandlers.end())
        ifaceHandlers.push_back(handler);
}

std::shared_ptr<MapMarker> MapCanvasManager::CreateMarker(double latitude, double longitude) {
    auto marker = MapMarker::SpawnObject(markerTemplate, {latitude, longitude}, markerSpawnScale, mapManager.get());
    AddMarker(marker);
    return marker;
}

void MapCanvasManager::AddMarker(std::shared_ptr<MapMarker> marker) {
    if (!marker) return;
    markers.push_back(std::move(marker));
    dirty = true;
}

void MapCanvasManager::RemoveMarker(const MapMarker* marker) {
    const auto last = std::find_if(markers.rbegin(), markers.rend(),
                                   [marker](const auto& entry) { return entry.get() == marker; });
    if (last == markers.rend()) return;
    // Holds the marker alive past the erase, which may drop the last other reference; it is still
    // needed for Destroy and IsDestroyed below.
    std::shared_ptr<MapMarker> removed = *last;
    // A reverse iterator's base() points one element further on, hence the std::next. With entries
    // A, B, A, removing A finds index 2 and erases exactly that one, leaving A, B.
    markers.erase(std::next(last).base());
    // An earlier entry of the same marker keeps it on the panel.
    if (std::none_of(markers.begin(), markers.end(), [marker](const auto& entry) { return entry.get() == marker; }))
        removed->Destroy();
    if (selectedMarker.get() == marker && removed->IsDestroyed()) selectedMarker.reset();
    dirty = true;
}

void MapCanvasManager::ClearAllMarkers() {
    for (auto& marker : markers) marker->Destroy();
    markers.clear();
    selectedMarker.reset();
    dirty = true;
}

engine::Vector3 MapCanvasManager::ConvertLocationToPosition(engine::LatLon location) const {
    return mapManager ? mapManager->LatLonToWorld(location, true) : engine::Vector3{};
}

// Web Mercator scale at the centre's latitude. At the equator, zoom 0 gives 40075016.69 / 256,
// about 156543 metres per pixel, and zoom 14 divides that by 16384 to about 9.55; at latitude 60
// the cosine halves it. Without a renderer it returns 1, so divisions by it stay valid.
double MapCanvasManager::MetresPerPixel() const {
    if (!mapManager) return 1.0;
    constexpr double equator = 40075016.685578488;
    const double latitude = mapManager->Center().latitude * std::numbers::pi / 180.0;
    return equator * std::cos(latitude) / (256.0 * std::exp2(static_cast<double>(mapManager->Zoom())));
}

engine::Vector3 MapCanvasManager::GetMouseInWorldPosition(engine::Vector2 at) const {
    // The picture has the panel's size, its centre the renderer's centre; panel y grows downwards.
    const engine::Vector2 size = PanelSize();
    const double metres = MetresPerPixel();
    // On the 320 by 320 panel, (160, 160) gives the origin, and the top-right corner (320, 0)
    // gives x and z of +160 pixels' worth of metres.
    return {static_cast<float>((at.x - size.x / 2.0) * metres), 0.0f, static_cast<float>((size.y / 2.0 - at.y) * metres)};
}

std::shared_ptr<MapMarker> MapCanvasManager::MarkerUnderMouse() const {
    const engine::Vector3 at = GetMouseInWorldPosition();
    const double metres = MetresPerPixel();
    // The latest marker drawn is on top.
    for (auto it = markers.rbegin(); it != markers.rend(); ++it) {
        const MapMarker& marker = **it;
        if (marker.IsDestroyed()) continue;
        const engine::Vector3 p = marker.Position();
        const double pixels = std::hypot(p.x - at.x, p.z - at.z) / metres;
        // The reach of 9 pixels equals disc plus rim at scale 1. It is measured in pixels, so
        // markers are equally easy to hit at every zoom.
        if (pixels <= 9.0 * marker.Scale()) return *it;
    }
    return nullptr;
}

// Stores the world point under the pointer, from which the first OnDrag step measures. A hit
// marker is picked only when allowMarkerDragging is set; isMarkerClicked then keeps OnPointerUp
// from reporting a map click.
void MapCanvasManager::OnPointerDown(engine::Vector2 at) {
    pointerPosition = at;
    prevPos = GetMouseInWorldPosition(at);
    if (allowMarkerDragging && !isDragged) selectedMarker = MarkerUnderMouse();
    if (selectedMarker) {
        isMarkerClicked = true;
        selectedMarker->Click();
        dirty = true;
    }
}

void MapCanvasManager::OnDrag(engine::Vector2 at) {
    pointerPosition = at;
    const engine::Vector3 world = GetMouseInWorldPosition(at);
    if (mapManager) {
        if (selectedMarker) {
            selectedMarker->SetLocation(mapManager->WorldToLatLon(world));
            dirty = true;
        } else {
            // The map follows the finger: the place under it at the last step comes under it now.
            const engine::LatLon before = mapManager->WorldToLatLon(prevPos);
            const engine::LatLon now = mapManager->WorldToLatLon(world);
            const engine::LatLon center = mapManager->Center();
            // Both places are converted before the centre moves, so they share one reference. If
            // the pointer went 0.01 degrees north, the centre goes 0.01 degrees south and the map
            // appears to move along.
            Recenter({center.latitude + before.latitude - now.latitude,
                      center.longitude + before.longitude - now.longitude},
                     mapManager->Zoom());
            Notify(MapUpdateEvent::Drag);
        }
    }
    prevPos = world;
    isDragged = true;
}

void MapCanvasManager::OnPointerUp(engine::Vector2 at) {
    pointerPosition = at;
    const engine::Vector3 world = GetMouseInWorldPosition(at);
    // Only a press that neither dragged, hit a marker nor belonged to a pinch is reported as a map
    // click.
    if (!isDragged && !isMarkerClicked && !isZooming && mapManager) {
        const engine::LatLon location = mapManager->WorldToLatLon(world);
        for (IMapCanvasHandler* handler : std::vector(ifaceHandlers)) handler->OnMapClick(world, location);
    }
    isDragged = false;
    isMarkerClicked = false;
    if (selectedMarker) {
        selectedMarker->Unclick();
        selectedMarker.reset();
        dirty = true;
    }
}

// A previous distance of -1 means there is nothing to compare with, so the first call with two
// fingers only records the distance. With the default factor, spreading from 100 to 150 pixels
// adds 50 * 0.002 = 0.1 zoom levels. isZooming stays set until all fingers are lifted, so going
// from two fingers to one does not end the pinch.
void MapCanvasManager::FingerZoom(int touchCount, float fingerDistance) {
    if (touchCount == 0) {
        isZooming = false;
        prevFingerDistance = -1.0f;
    }
    if (selectedMarker || touchCount < 2) {
        prevFingerDistance = -1.0f;
        return;
    }
    isZooming = true;
    if (prevFingerDistance >= 0.0f && mapManager) {
        const float change = fingerDistance - prevFingerDistance;
        Recenter(mapManager->Center(), mapManager->Zoom() + change * fingerZoomFactor);
        Notify(change < 0.0f ? MapUpdateEvent::ZoomOut : MapUpdateEvent::ZoomIn);
    }
    prevFingerDistance = fingerDistance;
}

void MapCanvasManager::OnMapInitialized() {
    if (mapManager) centerPoint = mapManager->Center();
}

void MapCanvasManager::OnTileFinished(const engine::MapTile&) { dirty = true; }

void MapCanvasManager::Update() {
    if (pressed) {
        const engine::Vector2 at = pointer->localPosition();
        if (at.x != lastDragPointer.x || at.y != lastDragPointer.y) {
            lastDragPointer = at;
            OnDrag(at);
        }
    }
    const float dt = node().scene().engine() ? static_cast<float>(node().scene().engine()->time().deltaTime) : 0.0f;
    // A copy again, in case updating a marker changes the list.
    for (const auto& marker : std::vector(markers)) marker->Update(dt);
    if (dirty && IsMapVisible()) Redraw();
}

void MapCanvasManager::Redraw() {
    // Cleared before rendering, so a tile reported during Render marks the panel for another frame
    // instead of being lost.
    dirty = false;
    if (!mapManager) return;
    // A new object each time: the front end may still be reading the last one.
    auto image = std::make_shared<engine::RgbaImage>();
    const engine::Vector2 size = PanelSize();
    image->width = static_cast<int>(size.x);
    image->height = static_cast<int>(size.y);
    mapManager->Render(*image);
    // PutPixel checks only width and height, so the buffer must hold exactly four bytes for each
    // pixel whatever Render left in it.
    image->pixels.resize(static_cast<std::size_t>(image->width) * image->height * 4);
    const double metres = MetresPerPixel();
    for (const auto& marker : markers) {
        if (marker->IsDestroyed()) continue;
        const engine::Vector3 p = marker->Position();
        PaintMarker(*image, image->width / 2.0 + p.x / metres, image->height / 2.0 - p.z / metres, *marker);
    }
    picture = image;
    if (IsMapVisible()) Publish(image);
}

void MapCanvasManager::Publish(std::shared_ptr<const engine::RgbaImage> image) {
    std::lock_guard lock(imageMutex);
    Shown& shown = ShownImages()[name];
    shown.image = std::move(image);
    ++shown.version;
}

// Version 0 means the name was never published, since Publish counts from 1. The shared pointer
// keeps the returned picture alive after newer ones replace it.
std::shared_ptr<const engine::RgbaImage> MapCanvasManager::LatestImage(const std::string& panelName,
                                                                       std::uint64_t* version) {
    std::lock_guard lock(imageMutex);
    const auto it = ShownImages().find(panelName);
    if (it == ShownImages().end()) {
        if (version) *version = 0;
        return nullptr;
    }
    if (version) *version = it->second.version;
    return it->second.image;
}

}  // namespace tarvisk
