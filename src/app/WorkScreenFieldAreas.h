#pragma once

namespace tarvisk {

namespace engine {
class Control;
class Node;
}  // namespace engine

class Actuator;
class AreaOutline;
class AreaOutlinePanel;
class MainBar;
class Settings;
class WorkView;

// The work screen's field areas: the area manager (with the stand-by surface it replaces by a chosen
// boundary) and its panel behind the main bar's area button, taps on the ground reaching the panel.
struct WorkScreenFieldAreas {
    AreaOutline* areaOutline = nullptr;
    AreaOutlinePanel* panel = nullptr;

    // After the work view, whose camera and ground surface the panel uses. mainBar: null when the
    // screen reports elsewhere (no panel is registered then).
    static WorkScreenFieldAreas Build(engine::Node& root, engine::Node* mainBoundary, Actuator* actuator,
                                      Settings& settings, engine::Control& canvas, MainBar* mainBar,
                                      WorkView& workView);
};

}  // namespace tarvisk
