#include "field/ExcludedAreaItem.h"

#include "engine/scene/Node.h"
#include "field/ExcludedArea.h"
#include "guidance/PathObject.h"
#include "guidance/Utils.h"

#include <utility>

namespace tarvisk {

ExcludedAreaItem::ExcludedAreaItem(std::vector<Vector3> mainPoints,
                                   std::optional<std::vector<std::vector<Vector3>>> holesPoints, std::string name)
    : mainPoints(std::move(mainPoints)), holesPoints(std::move(holesPoints)), name(std::move(name)) {}

ExcludedAreaItem::~ExcludedAreaItem() = default;

ExcludedArea* ExcludedAreaItem::Surface() const {
    const std::shared_ptr<engine::Node> node = surfaceNode.lock();
    return node && !node->destroyed() ? areaObj : nullptr;
}

PathObject* ExcludedAreaItem::Borderline() const { return Surface() ? borderline : nullptr; }

void ExcludedAreaItem::Show(engine::Node& parent) {
    if (state && Surface()) return;
    areaObj = ExcludedArea::Init(parent);
    borderline = nullptr;
    if (areaObj) {
        surfaceNode = areaObj->node().weak();
        areaObj->ExcludeArea(mainPoints, holesPoints ? &*holesPoints : nullptr);
        auto points = std::make_shared<std::vector<Vector3>>(mainPoints);
        borderline = PathObject::Init(areaObj->node(), points, Utils::outlineSelectedColor);
        if (borderline) {
            borderline->SetPathSortingOrder(Utils::lineAreaSelectedOrder);
            borderline->SetLoop(true);
            borderline->FinishPath();
            borderline->node().SetActive(false);
        }
    }
    state = true;
}

void ExcludedAreaItem::Hide() {
    if (!state) return;
    if (PathObject* line = Borderline()) line->Destroy();
    if (ExcludedArea* surface = Surface()) surface->Destroy();
    areaObj = nullptr;
    borderline = nullptr;
    surfaceNode.reset();
    state = false;
}

void ExcludedAreaItem::Forget() {
    areaObj = nullptr;
    borderline = nullptr;
    surfaceNode.reset();
    state = false;
}

void ExcludedAreaItem::SetBorderline(bool shown) {
    if (PathObject* line = Borderline()) line->node().SetActive(shown);
}

bool ExcludedAreaItem::BorderlineShown() const {
    const PathObject* line = Borderline();
    return line && line->node().activeSelf();
}

}  // namespace tarvisk
