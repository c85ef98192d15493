#pragma once

#include <memory>

namespace tarvisk {

namespace engine {
class Camera;
class Control;
class Engine;
class IMapTileRenderer;
class Node;
}  // namespace engine

class MainBar;
class MapCanvasManager;
class MapLayersManager;
class MapPlaneOverlay;
class Minimap;
class Settings;
class Vehicle;
class WorkControl;

// The work screen's background map: the map under the field and the minimap, each on a renderer of the
// engine's map-tile service (none in a run without it: nothing is drawn), and the strip of map-layer
// buttons behind the main bar's map button. Made by WorkScreen::Build after the work view.
struct WorkScreenMap {
    MapPlaneOverlay* overlay = nullptr;
    MapCanvasManager* minimapCanvas = nullptr;
    Minimap* minimap = nullptr;
    MapLayersManager* layers = nullptr;

    struct Links {
        Settings& settings;
        engine::Camera* camera = nullptr;
        Vehicle* vehicle = nullptr;
        WorkControl* workControl = nullptr;
        // Null for a screen whose reports go elsewhere: the strip is then made but sits behind no button.
        MainBar* mainBar = nullptr;
    };

    static WorkScreenMap Build(engine::Engine& engine, engine::Node& root, engine::Control& canvas, const Links& links);
};

}  // namespace tarvisk
