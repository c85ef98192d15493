#include "app/EntryScreenMap.h"

#include "engine/Engine.h"
#include "engine/controls/Panel.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/services/IMapTileRenderer.h"
#include "engine/services/IMapTileRendererFactory.h"
#include "guidance/Utils.h"
#include "mapview/panels/MapCanvasManager.h"
#include "storage/panels/ArchiveModal.h"

namespace tarvisk {

ArchiveReportMap& ArchiveReportMap::Build(engine::Engine& eng, engine::Node& parent, engine::Control& canvas,
                                          ArchiveModal& archive) {
    engine::IMapTileRendererFactory* renderers = eng.services.mapTileRenderers;
    engine::Node& node = eng.scene().CreateNode(rootName, &parent);
    auto& map = node.AddComponent<MapCanvasManager>(canvas, rootName, renderers ? renderers->CreateRenderer() : nullptr);
    auto& report = node.AddComponent<ArchiveReportMap>(map, archive);
    archive.reportOrigin = [&report](const std::optional<SerializableUtmObject>& origin) { report.ShowOrigin(origin); };
    return report;
}

void ArchiveReportMap::ShowOrigin(const std::optional<SerializableUtmObject>& origin) {
    hasOrigin = origin.has_value() && origin->UtmZone >= 1 && origin->UtmZone <= 60;
    map.ClearAllMarkers();
    if (!hasOrigin) return;
    const LatLon place = Utils::OriginLatLon(*origin);
    map.SetCenterPoint(place.latitude, place.longitude);
    map.CreateMarker(place.latitude, place.longitude);
}

void ArchiveReportMap::Update() {
    // Beside the report: hidden with it, and for a work without an origin.
    const bool shown = hasOrigin && map.GetMapNode() && archive.reportPanel &&
                       archive.reportPanel->IsVisibleInHierarchy();
    if (shown != map.IsMapVisible()) map.SetMapVisible(shown);
}

}  // namespace tarvisk
