#include "app/WorkScreenExclusions.h"

#include "engine/Engine.h"
#include "engine/controls/Button.h"
#include "engine/controls/Control.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "field/ExcludeManager.h"
#include "field/ExcludedArea.h"
#include "field/PointsManager.h"
#include "field/SimplePoint.h"
#include "field/panels/ExcludeAreaPanel.h"
#include "field/panels/PointsPanel.h"
#include "mapview/PlaneManager.h"
#include "mapview/WorkView.h"
#include "ui/MainBar.h"
#include "vehicle/Vehicle.h"

#include <memory>
#include <optional>

namespace tarvisk {

WorkScreenExclusions WorkScreenExclusions::Build(engine::Engine& eng, engine::Node& root, engine::Control& canvas,
                                                 const Links& links) {
    engine::ObjectTemplates& templates = eng.templates();
    if (!templates.Has(ExcludedArea::templateName)) ExcludedArea::RegisterTemplate(templates);
    if (!templates.Has(SimplePoint::templateName)) SimplePoint::RegisterTemplate(templates);
    engine::Scene& scene = eng.scene();
    WorkScreenExclusions parts;

    // The exclusion areas; their surfaces lie under the manager's node.
    engine::Node& excludeNode = scene.CreateNode("ExcludeManager", &root);
    parts.excludeManager = &excludeNode.AddComponent<ExcludeManager>();
    engine::Node& excludePanels = scene.CreateNode("ExclusionPanels", &root);
    auto& excludePanel = excludePanels.AddComponent<ExcludeAreaPanel>(canvas, *parts.excludeManager);
    excludePanel.settings = &links.settings;
    excludePanel.pathManager = links.pathManager;
    excludePanel.actuator = links.actuator;
    excludePanel.areaOutlines = links.areaOutlines;
    parts.excludeAreaPanel = &excludePanel;

    // The points, placed by a pointer-down on the ground while the placement dialog is open.
    engine::Node& pointsNode = scene.CreateNode("PointsManager", &root);
    parts.pointsManager = &pointsNode.AddComponent<PointsManager>();
    auto& pointsPanel = excludePanels.AddComponent<PointsPanel>(canvas, *parts.pointsManager);
    pointsPanel.settings = &links.settings;
    parts.pointsPanel = &pointsPanel;
    if (links.vehicle)
        pointsPanel.vehiclePosition = [vehicle = links.vehicle,
                                       alive = links.vehicle->node().weak()]() -> std::optional<engine::Vector3> {
            const std::shared_ptr<engine::Node> node = alive.lock();
            if (!node || node->destroyed()) return std::nullopt;
            return vehicle->GetRealPivotPointPosition();
        };
    if (links.workView) {
        pointsPanel.cameraFollow = links.workView->cameraFollow;
        if (PlaneManager* plane = links.workView->planeManager)
            plane->pointsManagerPlaneHit = [points = parts.pointsManager, alive = pointsNode.weak()] {
                const std::shared_ptr<engine::Node> node = alive.lock();
                if (node && !node->destroyed()) points->PlaneHit();
            };
    }

    if (MainBar* bar = links.mainBar) {
        pointsPanel.mainBar = bar->root;
        excludePanel.mainBarButton = &bar->FeatureButton(MainBar::Feature::ExcludedArea);
        pointsPanel.mainBarButton = &bar->FeatureButton(MainBar::Feature::Points);
        bar->RegisterFeature(MainBar::Feature::ExcludedArea,
                             {[panel = &excludePanel] { panel->TogglePanel(); },
                              [panel = &excludePanel] { return panel->featureActive; },
                              [panel = &excludePanel] { panel->PanelClose(); }});
        bar->RegisterFeature(MainBar::Feature::Points, {[panel = &pointsPanel] { panel->TogglePanel(); },
                                                        [panel = &pointsPanel] { return panel->featureActive; },
                                                        [panel = &pointsPanel] { panel->PanelClose(); }});
    }
    return parts;
}

}  // namespace tarvisk
