#include "app/WorkScreenFieldAreas.h"

#include <memory>

#include "engine/controls/Button.h"
#include "engine/controls/Control.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "field/AreaOutline.h"
#include "field/panels/AreaOutlinePanel.h"
#include "mapview/PlaneManager.h"
#include "mapview/WorkView.h"
#include "ui/MainBar.h"

namespace tarvisk {

WorkScreenFieldAreas WorkScreenFieldAreas::Build(engine::Node& root, engine::Node* mainBoundary, Actuator* actuator,
                                                 Settings& settings, engine::Control& canvas, MainBar* mainBar,
                                                 WorkView& workView) {
    WorkScreenFieldAreas parts;
    engine::Node& areaNode = root.scene().CreateNode("AreaOutline", &root);
    parts.areaOutline = &areaNode.AddComponent<AreaOutline>();
    parts.areaOutline->actuator = actuator;
    parts.areaOutline->mainBoundary = mainBoundary;

    // Under the areas' node, so that it goes before them.
    engine::Node& panelNode = root.scene().CreateNode("FieldAreaPanels", &areaNode);
    AreaOutlinePanel& panel = panelNode.AddComponent<AreaOutlinePanel>(canvas, *parts.areaOutline);
    parts.panel = &panel;
    panel.settings = &settings;
    panel.cameraFollow = workView.cameraFollow;
    panel.setMainButtonsState = [&canvas](bool shown) {
        if (engine::Control* bar = canvas.FindChild(MainBar::rootName)) bar->SetVisible(shown);
    };
    if (workView.planeManager)
        workView.planeManager->areaOutlinePanelPlaneHit = [p = &panel, alive = panelNode.weak()] {
            const std::shared_ptr<engine::Node> node = alive.lock();
            if (node && !node->destroyed()) p->PlaneHit();
        };
    if (mainBar) {
        panel.mainBarButton = &mainBar->FeatureButton(MainBar::Feature::AreaOutline);
        mainBar->RegisterFeature(MainBar::Feature::AreaOutline, {[p = &panel] { p->TogglePanel(); },
                                                                 [p = &panel] { return p->featureActive; },
                                                                 [p = &panel] { p->PanelClose(); }});
    }
    return parts;
}

}  // namespace tarvisk
