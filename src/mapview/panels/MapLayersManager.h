#pragma once

#include "engine/scene/Component.h"
#include "vehicle/SerializableUtmObject.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tarvisk {

namespace engine {
class Button;
class Control;
class Panel;
class Text;
}  // namespace engine

class MapPlaneOverlay;
class Minimap;
class RibbonButton;

// The strip of map-layer buttons behind the main bar's map button: the minimap and the map under the
// field, each switched on and off here. The maps wait for the work's frame; until it is known the bar's
// button cannot be pressed. The strip closes when the main bar is hidden.
//
// Controls, under the parent given (the canvas): "MapLayers" with the buttons "MinimapButton" and
// "OverlayButton" (each with its translated "Caption"; sprites minimapInactiveImage/minimapActiveImage
// and overlayInactiveImage/overlayActiveImage), shown while the strip is open; "MapCredits" with the text
// "AttributionText" (the tile source's credit) and the translated "OfflineText" (shown while the map's
// pictures cannot be fetched), shown while a map is on.
class MapLayersManager : public engine::Behaviour {
public:
    static constexpr const char* rootName = "MapLayers";
    static constexpr const char* creditsName = "MapCredits";
    static constexpr const char* minimapInactiveImage = "minimap_inactive";
    static constexpr const char* minimapActiveImage = "minimap_active";
    static constexpr const char* overlayInactiveImage = "overlay_inactive";
    static constexpr const char* overlayActiveImage = "overlay_active";

    // `parent` must outlive the node; mapLayersButton (the main bar's, may be null) too.
    MapLayersManager(engine::Control& parent, engine::Button* mapLayersButton, bool archiveMode);
    ~MapLayersManager() override;

    // The work controller's frame origin, asked each frame until it is known.
    std::function<std::optional<SerializableUtmObject>()> utmSource;
    // The main bar's panel: the strip closes while it is hidden. May be null.
    engine::Control* mainBar = nullptr;
    Minimap* minimap = nullptr;
    MapPlaneOverlay* overlay = nullptr;

    std::optional<SerializableUtmObject> utm;
    bool minimapActive = false;
    bool mapOverlayActive = false;
    // The strip's last animation trigger: "OpenStrip" or "CloseStrip".
    std::string stripTrigger = "CloseStrip";

    void MapLayersButtonToggle();
    void MinimapToggle();
    void MapOverlayToggle();
    void HideMenuStrip();
    void InitializeAllMaps();
    bool IsStripOpen() const;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    engine::Panel* strip = nullptr;
    engine::Button* minimapButton = nullptr;
    engine::Button* overlayButton = nullptr;
    engine::Panel* credits = nullptr;
    engine::Text* attributionText = nullptr;
    engine::Text* offlineText = nullptr;

private:
    void RefreshCredits();

    std::unique_ptr<RibbonButton> layersRibbon;
    std::unique_ptr<RibbonButton> minimapRibbon;
    std::unique_ptr<RibbonButton> overlayRibbon;
    bool archiveMode = false;
};

}  // namespace tarvisk
