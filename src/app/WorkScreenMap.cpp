#include "app/WorkScreenMap.h"

#include "app/WorkControl.h"
#include "engine/Engine.h"
#include "engine/controls/Button.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/services/IMapTileRenderer.h"
#include "engine/services/IMapTileRendererFactory.h"
#include "mapview/MapPlaneOverlay.h"
#include "mapview/panels/MapCanvasManager.h"
#include "mapview/panels/MapLayersManager.h"
#include "mapview/panels/Minimap.h"
#include "settings/Settings.h"
#include "ui/MainBar.h"

namespace tarvisk {

WorkScreenMap WorkScreenMap::Build(engine::Engine& eng, engine::Node& root, engine::Control& canvas, const Links& links) {
    WorkScreenMap map;
    engine::IMapTileRendererFactory* renderers = eng.services.mapTileRenderers;
    // Each map has its own renderer, with its own centre and zoom.
    std::shared_ptr<engine::IMapTileRenderer> overlayRenderer = renderers ? renderers->CreateRenderer() : nullptr;
    std::shared_ptr<engine::IMapTileRenderer> minimapRenderer = renderers ? renderers->CreateRenderer() : nullptr;

    engine::Scene& scene = eng.scene();
    engine::Node& mapRoot = scene.CreateNode("BackgroundMap", &root);
    map.overlay = &scene.CreateNode("MapPlaneOverlay", &mapRoot).AddComponent<MapPlaneOverlay>(overlayRenderer, links.camera);

    engine::Node& minimapNode = scene.CreateNode(Minimap::rootName, &mapRoot);
    map.minimapCanvas = &minimapNode.AddComponent<MapCanvasManager>(canvas, Minimap::rootName, minimapRenderer);
    map.minimap = &minimapNode.AddComponent<Minimap>(*map.minimapCanvas, links.vehicle);

    engine::Button* button = links.mainBar ? &links.mainBar->FeatureButton(MainBar::Feature::MapLayers) : nullptr;
    auto& layers = scene.CreateNode("MapLayersManager", &mapRoot)
                       .AddComponent<MapLayersManager>(canvas, button, links.settings.ArchiveMode());
    layers.minimap = map.minimap;
    layers.overlay = map.overlay;
    layers.utmSource = [control = links.workControl] {
        return control ? control->GetUtmObject() : std::optional<SerializableUtmObject>();
    };
    if (links.mainBar) {
        layers.mainBar = links.mainBar->root;
        links.mainBar->RegisterFeature(MainBar::Feature::MapLayers,
                                       {[strip = &layers] { strip->MapLayersButtonToggle(); },
                                        [strip = &layers] { return strip->IsStripOpen(); },
                                        [strip = &layers] { strip->HideMenuStrip(); }});
    }
    map.layers = &layers;
    return map;
}

}  // namespace tarvisk
