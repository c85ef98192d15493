#pragma once

#include "engine/scene/Component.h"
#include "vehicle/SerializableUtmObject.h"

#include <optional>

namespace tarvisk {

namespace engine {
class Control;
class Engine;
class Node;
}  // namespace engine

class ArchiveModal;
class MapCanvasManager;

// The archive report's small map: a map panel ("Canvas/ArchiveMap", MapCanvasManager) centred on the
// shown work's frame origin with one marker there, shown while the report is and the work has an origin.
// Nothing is drawn in a run without the map service.
class ArchiveReportMap : public engine::Behaviour {
public:
    static constexpr const char* rootName = "ArchiveMap";

    // Made under `parent` on the entry screen; `archive` and `canvas` must outlive the node.
    static ArchiveReportMap& Build(engine::Engine& engine, engine::Node& parent, engine::Control& canvas,
                                   ArchiveModal& archive);

    ArchiveReportMap(MapCanvasManager& map, ArchiveModal& archive) : map(map), archive(archive) {}

    void ShowOrigin(const std::optional<SerializableUtmObject>& origin);
    void Update() override;

    MapCanvasManager& map;
    ArchiveModal& archive;
    bool hasOrigin = false;
};

}  // namespace tarvisk
