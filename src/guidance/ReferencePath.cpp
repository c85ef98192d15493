#include "guidance/ReferencePath.h"

#include "engine/scene/Node.h"
#include "guidance/PathObject.h"
#include "guidance/Utils.h"
#include "mapview/UIMarkerManager.h"

namespace tarvisk {

PathObject* ReferencePath::GetPathObject() const {
    const std::shared_ptr<engine::Node> node = pathNode.lock();
    return node && !node->destroyed() ? pathObject : nullptr;
}

void ReferencePath::AttachPathObject(PathObject* object) {
    DestroyDrawing();
    pathObject = object;
    pathNode = object ? object->node().weak() : std::weak_ptr<engine::Node>();
}

void ReferencePath::DestroyDrawing() {
    if (PathObject* drawn = GetPathObject()) drawn->Destroy();
    pathObject = nullptr;
    pathNode.reset();
}

void ReferencePath::ReleaseDrawing() {
    pathObject = nullptr;
    pathNode.reset();
}

namespace {

UIMarker* AddLabel(engine::Vector3 point, const std::string& text) {
    return UIMarkerManager::self ? UIMarkerManager::self->AddMarker(point, text, Utils::refLineOriginColor) : nullptr;
}

void RemoveLabel(UIMarker*& marker) {
    if (marker && UIMarkerManager::self) UIMarkerManager::self->RemoveMarker(marker);
    marker = nullptr;
}

}  // namespace

void ReferencePath::Show(engine::Node& parent) {
    if (state) return;
    PathObject* drawn = PathObject::Init(parent);
    if (drawn) {
        drawn->SetPathSortingOrder(Utils::lineRefLineOriginalOrder);
        // The drawing works on a copy: mainPath may be held by the parallel-line worker or the
        // steering, so the simplified list takes its place whole instead of changing it in place.
        drawn->SetPoints(mainPath ? std::make_shared<std::vector<Vector3>>(*mainPath) : nullptr);
        drawn->FinishPath();
        if (mainPath && drawn->GetPoints()->size() != mainPath->size())
            mainPath = std::make_shared<const std::vector<Vector3>>(*drawn->GetPoints());
        drawn->SetColor(Utils::refLineOriginColor);
    }
    AttachPathObject(drawn);
    markerA = AddLabel(markerAPoint, "A");
    markerB = AddLabel(markerBPoint, "B");
    state = true;
}

void ReferencePath::Hide() {
    if (!state) return;
    DestroyDrawing();
    RemoveLabel(markerA);
    RemoveLabel(markerB);
    state = false;
}

SerializableReferencePath ReferencePath::ToSerializable() const {
    SerializableReferencePath record;
    if (mainPath) record.mainPath = *mainPath;
    record.markerAPoint = markerAPoint;
    record.markerBPoint = markerBPoint;
    record.offset = offset;
    record.pathName = pathName;
    return record;
}

ReferencePath ReferencePath::FromSerializable(const SerializableReferencePath& record) {
    ReferencePath line;
    if (record.mainPath) line.mainPath = std::make_shared<const std::vector<Vector3>>(*record.mainPath);
    line.markerAPoint = record.markerAPoint;
    line.markerBPoint = record.markerBPoint;
    line.offset = record.offset;
    line.pathName = record.pathName;
    return line;
}

}  // namespace tarvisk
