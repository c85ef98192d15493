#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/math/Vector3.h"

namespace tarvisk {

namespace engine {
class Node;
}

class PathObject;
class UIMarker;

// One named field area: its closed outline (last point not repeated), its areas in m² and, while shown,
// its drawn line and name label. The outline is one shared list that is replaced whole, never changed in
// place, so the field boundary made from it can tell whether it still is this area's outline. Main loop.
class AreaObject {
public:
    using Vector3 = engine::Vector3;
    using Points = std::shared_ptr<const std::vector<Vector3>>;

    AreaObject();
    ~AreaObject();
    AreaObject(const AreaObject&) = delete;
    AreaObject& operator=(const AreaObject&) = delete;

    Points outlinePoints;
    PathObject* outlinePath = nullptr;
    float area2DValue = 0.0f;
    float area3DValue = 0.0f;
    std::string name;
    bool state = false;
    UIMarker* marker = nullptr;

    // The closed line (order 1, shown colour) and the name label at the centre; state = true.
    void Show(engine::Node& parent);
    // Selected: the selected colour and order 2; else the shown colour and order 1.
    void SetSelection(bool selected);
    void Hide();
    // Lets go of the drawing and the label without touching them: they go with the scene being torn down.
    void Release();

    // While recording: the track's outline drawn in the creation colour (order 30), looped once closed.
    void ShowTrack(engine::Node& parent, const std::vector<Vector3>& points, bool loop);

private:
    PathObject* LivePath() const;
    void DropPath();
    std::weak_ptr<engine::Node> pathNode;
};

}  // namespace tarvisk
