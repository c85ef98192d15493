#include "field/AreaObject.h"

#include "engine/scene/Node.h"
#include "guidance/PathObject.h"
#include "guidance/Utils.h"
#include "mapview/UIMarker.h"
#include "mapview/UIMarkerManager.h"

namespace tarvisk {

AreaObject::AreaObject() : outlinePoints(std::make_shared<const std::vector<Vector3>>()) {}

AreaObject::~AreaObject() { Hide(); }

PathObject* AreaObject::LivePath() const {
    const std::shared_ptr<engine::Node> node = pathNode.lock();
    return node && !node->destroyed() ? outlinePath : nullptr;
}

void AreaObject::DropPath() {
    if (PathObject* path = LivePath()) path->Destroy();
    outlinePath = nullptr;
    pathNode.reset();
}

void AreaObject::Show(engine::Node& parent) {
    if (state) return;
    // The drawing simplifies its own list when finished: it gets a copy, never the stored outline.
    auto points = std::make_shared<std::vector<Vector3>>(*outlinePoints);
    DropPath();
    outlinePath = PathObject::Init(parent, points, Utils::outlineShowedColor);
    if (outlinePath) {
        pathNode = outlinePath->node().weak();
        outlinePath->SetPathSortingOrder(Utils::lineAreaShowedOrder);
        outlinePath->SetLoop(true);
    }
    if (UIMarkerManager::self) marker = UIMarkerManager::self->AddMarker(Utils::GetCenterPoint(*outlinePoints), name);
    state = true;
}

void AreaObject::SetSelection(bool selected) {
    const engine::Color color = selected ? Utils::outlineSelectedColor : Utils::outlineShowedColor;
    if (PathObject* path = LivePath()) {
        path->SetColor(color);
        path->SetPathSortingOrder(selected ? Utils::lineAreaSelectedOrder : Utils::lineAreaShowedOrder);
    }
    if (marker) marker->SetColor(color);
}

void AreaObject::Hide() {
    if (!state && !outlinePath) return;
    DropPath();
    if (marker && UIMarkerManager::self) UIMarkerManager::self->RemoveMarker(marker);
    marker = nullptr;
    state = false;
}

void AreaObject::Release() {
    outlinePath = nullptr;
    pathNode.reset();
    marker = nullptr;
    state = false;
}

void AreaObject::ShowTrack(engine::Node& parent, const std::vector<Vector3>& points, bool loop) {
    PathObject* path = LivePath();
    if (!path) {
        path = PathObject::Init(parent);
        if (!path) return;
        outlinePath = path;
        pathNode = path->node().weak();
        path->SetPathSortingOrder(Utils::lineAreaCreatedOrder);
        path->SetColor(Utils::outlineCreationColor);
        state = true;
    }
    path->SetLoop(loop);
    path->SetPoints(std::make_shared<std::vector<Vector3>>(points));
    path->SetColor(Utils::outlineCreationColor);
}

}  // namespace tarvisk
