#include "app/WorkScreenGeo.h"

#include "app/WorkControl.h"
#include "engine/controls/Button.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "geo/panels/ExportPanel.h"
#include "geo/panels/ImportPanel.h"
#include "ui/MainBar.h"

namespace tarvisk {

WorkScreenGeo WorkScreenGeo::Build(engine::Node& root, engine::Control& canvas, const Links& links) {
    engine::Scene& scene = root.scene();
    WorkScreenGeo parts;
    engine::Node& geoNode = scene.CreateNode("GeoPanels", &root);
    // Imported drawings at the work frame's origin, apart from the work's own objects.
    engine::Node& drawn = scene.CreateNode("ImportedObjects", &root);

    auto& importPanel = geoNode.AddComponent<ImportPanel>(canvas);
    importPanel.displayParent = &drawn;
    importPanel.pathManager = links.pathManager;
    importPanel.excludeManager = links.excludeManager;
    importPanel.pointsManager = links.pointsManager;
    importPanel.boundaries = links.boundaries;
    importPanel.archiveMode = links.archiveMode;
    auto& exportPanel = geoNode.AddComponent<ExportPanel>(canvas);
    exportPanel.pathManager = links.pathManager;
    exportPanel.pointsManager = links.pointsManager;
    exportPanel.areaRecords = links.boundaryRecords;
    if (WorkControl* control = links.workControl) {
        importPanel.utmSource = [control] { return control->GetUtmObject(); };
        exportPanel.utmSource = [control] { return control->GetUtmObject(); };
    }
    parts.importPanel = &importPanel;
    parts.exportPanel = &exportPanel;

    if (MainBar* bar = links.mainBar) {
        importPanel.mainBarButton = &bar->FeatureButton(MainBar::Feature::Import);
        exportPanel.mainBarButton = &bar->FeatureButton(MainBar::Feature::Export);
        // Both are drawers on the screen's right: opening one closes the other and the side panels there.
        const auto clearRight = [bar](MainBar::Feature keep) {
            for (const MainBar::Feature f : {MainBar::Feature::RefLine, MainBar::Feature::AreaOutline,
                                             MainBar::Feature::Points, MainBar::Feature::ExcludedArea,
                                             MainBar::Feature::Import, MainBar::Feature::Export}) {
                if (f == keep) continue;
                const MainBar::FeatureHandler& handler = bar->featureHandlers[static_cast<int>(f)];
                if (handler.isOpen && handler.close && handler.isOpen()) handler.close();
            }
        };
        const auto drawer = [bar, clearRight](MainBar::Feature feature, auto* panel) {
            bar->RegisterFeature(feature, {[panel, feature, clearRight] {
                                               if (!panel->featureActive) clearRight(feature);
                                               panel->TogglePanel();
                                           },
                                           [panel] { return panel->featureActive; },
                                           [panel] { panel->PanelClose(); }});
        };
        drawer(MainBar::Feature::Import, &importPanel);
        drawer(MainBar::Feature::Export, &exportPanel);
    }
    return parts;
}

}  // namespace tarvisk
