/*
 * Controls the map layers strip, with its switches for the minimap and the map under the field,
 * and the credits line for the map on show. Update polls utmSource until it yields a frame, then
 * passes that frame to both maps and makes the layers button pressable. The toggles flip a flag,
 * tell the map and change the sprite, and RefreshCredits reads those flags every frame to choose
 * whose attribution to show.
 */
#include "mapview/panels/MapLayersManager.h"

#include "engine/controls/Button.h"
#include "engine/controls/Panel.h"
#include "engine/controls/Text.h"
#include "engine/services/IMapTileRenderer.h"
#include "mapview/MapPlaneOverlay.h"
#include "mapview/panels/Minimap.h"
#include "settings/LangResolver.h"
#include "ui/RibbonButton.h"

namespace tarvisk {

MapLayersManager::MapLayersManager(engine::Control& parent, engine::Button* mapLayersButton, bool archiveMode)
    : archiveMode(archiveMode) {
    strip = &parent.Add<engine::Panel>(rootName);
    minimapButton = &strip->Add<engine::Button>("MinimapButton");
    overlayButton = &strip->Add<engine::Button>("OverlayButton");
    LangResolver::AddLabel(*minimapButton, "Caption", "map_layers_minimap", "Minimap");
    LangResolver::AddLabel(*overlayButton, "Caption", "map_layers_overlay", "Map under the field");
    credits = &parent.Add<engine::Panel>(creditsName);
    attributionText = &credits->Add<engine::Text>("AttributionText");
    offlineText = &LangResolver::AddLabel(*credits, "OfflineText", "map_offline", "offline");
    strip->SetVisible(false);
    credits->SetVisible(false);
    offlineText->SetVisible(false);

    if (mapLayersButton) layersRibbon = std::make_unique<RibbonButton>(*mapLayersButton);
    minimapRibbon = std::make_unique<RibbonButton>(*minimapButton);
    overlayRibbon = std::make_unique<RibbonButton>(*overlayButton);
    minimapButton->SetSprite(minimapInactiveImage);
    overlayButton->SetSprite(overlayInactiveImage);
    minimapButton->onClick.AddListener([this] { MinimapToggle(); });
    overlayButton->onClick.AddListener([this] { MapOverlayToggle(); });
}

MapLayersManager::~MapLayersManager() = default;

void MapLayersManager::Start() {
    // Pressable once the work's frame is known.
    if (layersRibbon) layersRibbon->SetInteractable(false);
    // A viewed work has no vehicle to show.
    if (archiveMode) minimapButton->SetVisible(false);
}

void MapLayersManager::Update() {
    // The source is asked each frame until it first answers; after that the stored frame is kept
    // and never replaced here.
    if (!utm && utmSource) {
        if (std::optional<SerializableUtmObject> known = utmSource()) {
            utm = known;
            if (layersRibbon) layersRibbon->SetInteractable(true);
            InitializeAllMaps();
        }
    }
    // Closes the strip along with the main bar. Going through HideMenuStrip also resets the ribbon
    // button, which hiding the panel alone would leave marked as active.
    if (mainBar && !mainBar->IsVisibleInHierarchy() && IsStripOpen()) HideMenuStrip();
    RefreshCredits();
}

// The pointers are cleared because IsStripOpen, HideMenuStrip and RefreshCredits test them before
// use.
void MapLayersManager::OnDestroy() {
    if (strip) strip->Destroy();
    if (credits) credits->Destroy();
    strip = nullptr;
    credits = nullptr;
}

bool MapLayersManager::IsStripOpen() const { return strip && strip->IsVisible(); }

void MapLayersManager::InitializeAllMaps() {
    if (minimap) minimap->SetUtm(utm);
    if (overlay) overlay->SetUtm(utm);
}

void MapLayersManager::MapLayersButtonToggle() {
    if (IsStripOpen()) {
        HideMenuStrip();
        return;
    }
    if (layersRibbon) layersRibbon->SetActive();
    stripTrigger = "OpenStrip";
    strip->SetVisible(true);
}

void MapLayersManager::HideMenuStrip() {
    if (layersRibbon) layersRibbon->SetInactive();
    stripTrigger = "CloseStrip";
    if (strip) strip->SetVisible(false);
}

// The flag and sprite change even when no minimap is attached.
void MapLayersManager::MinimapToggle() {
    minimapActive = !minimapActive;
    if (minimap) minimap->SetActive(minimapActive);
    minimapButton->SetSprite(minimapActive ? minimapActiveImage : minimapInactiveImage);
}

void MapLayersManager::MapOverlayToggle() {
    mapOverlayActive = !mapOverlayActive;
    if (overlay) overlay->SetActive(mapOverlayActive);
    overlayButton->SetSprite(mapOverlayActive ? overlayActiveImage : overlayInactiveImage);
}

// The overlay takes precedence: with both maps on, its attribution is shown, and the minimap's
// only when the overlay is off or has no frame yet. With neither, the credits panel is hidden
// before returning, so no old attribution stays on screen.
void MapLayersManager::RefreshCredits() {
    if (!credits) return;
    engine::IMapTileRenderer* shown = nullptr;
    if (mapOverlayActive && overlay && overlay->frame) shown = overlay->map.get();
    if (!shown && minimapActive && minimap && minimap->frame) shown = minimap->map;
    credits->SetVisible(shown != nullptr);
    if (!shown) return;
    const std::string attribution = shown->Attribution();
    // This runs every frame, so the text is set only when it differs.
    if (attributionText->text() != attribution) attributionText->SetText(attribution);
    offlineText->SetVisible(shown->IsOffline());
}

}  // namespace tarvisk
