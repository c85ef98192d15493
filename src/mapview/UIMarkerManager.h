#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"
#include "mapview/UIMarker.h"

namespace tarvisk {

namespace engine {
class Control;
class Panel;
}  // namespace engine

// The screen's labels pinned to world positions, one manager per screen, reachable through `self`.
// Each frame it puts every label on its point and stacks them so that nearer labels cover farther ones.
//
// Controls: the label area, the Panel "UIMarkers" made first under the parent given (the canvas), so
// that the screen's other controls lie over the labels; it covers its parent. Its children are the
// labels (see UIMarker), named "UIMarker_1", "UIMarker_2" … (numbers not reused in one run of the
// manager), in drawing order: the farthest first, the nearest last.
//
// Runs in LateUpdate: make it after the camera's CameraFollow, so that labels sit where this frame's
// camera shows their points. Main loop only.
class UIMarkerManager : public engine::Behaviour {
public:
    static constexpr const char* areaName = "UIMarkers";

    // The screen's manager; null while there is none.
    static UIMarkerManager* self;

    // Builds the label area under `parent`, which must outlive this behaviour's node.
    explicit UIMarkerManager(engine::Control& parent);

    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;

    // A white label; with `color`, a label on that background. The manager owns it.
    UIMarker* AddMarker(engine::Vector3 pos, const std::string& text);
    UIMarker* AddMarker(engine::Vector3 pos, const std::string& text, engine::Color color);
    // Destroys the label and its controls; null, or a label not of this manager, is ignored.
    void RemoveMarker(UIMarker* marker);

    engine::Panel* canvasRect = nullptr;
    std::vector<std::unique_ptr<UIMarker>> uiMarkers;

private:
    // Whether the labels already stand in the area farthest first, as `sorted` (nearest first) asks.
    bool StackedAs(const std::vector<UIMarker*>& sorted) const;

    std::uint64_t nextMarkerNumber = 1;
};

}  // namespace tarvisk
