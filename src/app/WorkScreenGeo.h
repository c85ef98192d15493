#pragma once

#include "geo/panels/ImportPanel.h"
#include "storage/SerializableAreaObject.h"

#include <functional>
#include <vector>

namespace tarvisk {

namespace engine {
class Control;
class Node;
}  // namespace engine

class ExcludeManager;
class ExportPanel;
class MainBar;
class PathManager;
class PointsManager;
class WorkControl;

// The work screen's geo files: the import and export panels behind the main bar's buttons, the imported
// objects drawn under their own node. Made by WorkScreen::Build after the exclusion areas and points.
struct WorkScreenGeo {
    ImportPanel* importPanel = nullptr;
    ExportPanel* exportPanel = nullptr;

    struct Links {
        WorkControl* workControl = nullptr;
        PathManager* pathManager = nullptr;
        ExcludeManager* excludeManager = nullptr;
        PointsManager* pointsManager = nullptr;
        // Null: the panels are made but sit behind no button.
        MainBar* mainBar = nullptr;
        // A viewed work: its objects are shown and exported, nothing is added to it.
        bool archiveMode = false;
        // The field boundaries, once the screen has them: names and making one (import), records
        // (export). While empty, the import offers boundaries greyed and the export lists none.
        ImportPanel::Boundaries boundaries;
        std::function<std::vector<SerializableAreaObject>()> boundaryRecords;
    };

    static WorkScreenGeo Build(engine::Node& root, engine::Control& canvas, const Links& links);
};

}  // namespace tarvisk
