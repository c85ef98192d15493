#pragma once

#include "field/panels/ExcludeAreaPanel.h"

#include <functional>
#include <vector>

namespace tarvisk {

namespace engine {
class Control;
class Engine;
class Node;
}  // namespace engine

class Actuator;
class ExcludeManager;
class MainBar;
class PathManager;
class PointsManager;
class PointsPanel;
class Settings;
class Vehicle;
class WorkView;

// The work screen's exclusion areas and points: their managers, their panels behind the main bar's
// buttons, and the ground taps that place a point. Made by WorkScreen::Build after the work view.
struct WorkScreenExclusions {
    ExcludeManager* excludeManager = nullptr;
    PointsManager* pointsManager = nullptr;
    ExcludeAreaPanel* excludeAreaPanel = nullptr;
    PointsPanel* pointsPanel = nullptr;

    struct Links {
        Settings& settings;
        PathManager* pathManager = nullptr;
        Actuator* actuator = nullptr;
        Vehicle* vehicle = nullptr;
        WorkView* workView = nullptr;
        // Null for a screen whose reports go elsewhere: the panels are then made but sit behind no button.
        MainBar* mainBar = nullptr;
        // The field areas an exclusion area can be made from; empty while the screen has none.
        std::function<std::vector<ExcludeAreaPanel::NamedOutline>()> areaOutlines;
    };

    static WorkScreenExclusions Build(engine::Engine& engine, engine::Node& root, engine::Control& canvas,
                                      const Links& links);
};

}  // namespace tarvisk
