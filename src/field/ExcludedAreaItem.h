#pragma once

#include "engine/math/Vector3.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvisk {

namespace engine {
class Node;
}

class ExcludedArea;
class PathObject;

// One exclusion area of the work: its own copy of the outer ring and the holes, its name, and while it
// is active its surface (ExcludedArea) with the outline drawn under it. An inactive area has no effect
// on the sections. Main loop.
class ExcludedAreaItem {
public:
    using Vector3 = engine::Vector3;

    ExcludedAreaItem(std::vector<Vector3> mainPoints, std::optional<std::vector<std::vector<Vector3>>> holesPoints,
                     std::string name);
    ~ExcludedAreaItem();
    ExcludedAreaItem(const ExcludedAreaItem&) = delete;
    ExcludedAreaItem& operator=(const ExcludedAreaItem&) = delete;

    // Inactive: makes the surface under parent and the outline (hidden); active from then on, even when
    // the ring gave no surface (the tessellator logs why).
    void Show(engine::Node& parent);
    // Active: destroys the surface and the outline.
    void Hide();
    // The outline drawing of an active area.
    void SetBorderline(bool state);
    bool BorderlineShown() const;
    // The screen is being taken down with the surface: drop it without touching it; inactive.
    void Forget();

    // The surface and outline, null while inactive or once the screen took them down.
    ExcludedArea* Surface() const;
    PathObject* Borderline() const;

    ExcludedArea* areaObj = nullptr;
    PathObject* borderline = nullptr;
    std::vector<Vector3> mainPoints;
    std::optional<std::vector<std::vector<Vector3>>> holesPoints;
    std::string name;
    bool state = false;

private:
    // The surface's node, to know it is still there when the screen is taken down first.
    std::weak_ptr<engine::Node> surfaceNode;
};

}  // namespace tarvisk
