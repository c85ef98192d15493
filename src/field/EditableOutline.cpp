/*
 * Keeps the corners of an outline being edited and derives from them the drawn line, the measured
 * area and perimeter, and the draggable handles. An edit changes points first, then redraws and
 * measures. Handles are stored by corner index, so an insertion or removal that shifts indices
 * drops them all before new ones are made. Drags come back in through the handler callbacks, where
 * moving and removing look up the handle's index and ignore a handle that is not in the map.
 */
#include "field/EditableOutline.h"

#include <cmath>
#include <limits>
#include <utility>
#include <string>

#include "engine/log/Log.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Node.h"
#include "engine/scene/ObjectTemplates.h"
#include "engine/scene/Scene.h"
#include "guidance/PathObject.h"
#include "guidance/Utils.h"
#include "mapview/CameraFollow.h"

namespace tarvisk {

using engine::Node;
using engine::Scene;

void EditableOutline::RegisterTemplate(engine::ObjectTemplates& templates) {
    templates.Register(templateName, [](Scene& scene, Node& parent) -> Node& {
        Node& node = scene.CreateNode(templateName, &parent);
        node.AddComponent<EditableOutline>();
        return node;
    });
}

// Both templates are registered on first use, the path's too because the instance's Init then
// makes a path. Null comes back only when instantiating fails; an outline without a path still
// measures and has handles.
EditableOutline* EditableOutline::Init(Node& parent, IEditableOutlineHandler* handler) {
    Scene& scene = parent.scene();
    if (!scene.templates().Has(templateName)) RegisterTemplate(scene.templates());
    if (!scene.templates().Has(PathObject::templateName)) PathObject::RegisterTemplate(scene.templates());
    Node* node = scene.Instantiate(templateName, &parent);
    if (!node) {
        engine::Log::Error(std::string("EditableOutline: no object template \"") + templateName + "\"");
        return nullptr;
    }
    auto* outline = node->GetComponent<EditableOutline>();
    if (!outline) outline = &node->AddComponent<EditableOutline>();
    outline->Init(handler);
    return outline;
}

void EditableOutline::Init(IEditableOutlineHandler* newHandler) {
    handler = newHandler;
    ClearHandles();
    pathObject = PathObject::Init(node());
    if (!pathObject) return;
    pathObject->SetLoop(true);
    pathObject->SetColor(lineColor);
    pathObject->SetPathSortingOrder(Utils::lineAreaEditOrder);
    pathObject->SetPathWidth(lineWidth);
}

void EditableOutline::SetEditMode(bool enable) {
    editMode = enable;
    RefreshHandles();
}

void EditableOutline::AddPoints(const std::vector<Vector3>& initialPoints) {
    points = initialPoints;
    Draw();
    RefreshValues();
    RefreshHandles();
}

void EditableOutline::AddPoint(Vector3 newPoint) {
    points.push_back(newPoint);
    Draw();
    RefreshValues();
    RefreshHandles();
}

// The closing edge from last to first counts as well. With fewer than two points there is no edge
// to split, so the point is appended.
void EditableOutline::InsertPoint(Vector3 newPoint) {
    if (points.size() < 2) {
        AddPoint(newPoint);
        return;
    }
    // After the start of the nearest edge of the closed ring.
    std::size_t best = 0;
    float bestDistance = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < points.size(); ++i) {
        // The modulo closes the ring. For corners (0,0), (10,0), (10,10), (0,10) in x and z and a
        // new point at (-1,5), the closing edge is nearest at 1 m, so best is 3 and the point goes
        // in at index 4, the end.
        const Vector3 onEdge =
            Utils::ClosestPointOnLineSegment(points[i], points[(i + 1) % points.size()], newPoint);
        const float d = Vector3::Distance(onEdge, newPoint);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    points.insert(points.begin() + static_cast<std::ptrdiff_t>(best + 1), newPoint);
    Draw();
    // Corners after the insertion have moved up by one, and RefreshHandles would keep the old
    // handles under the old numbers.
    ClearHandles();
    RefreshValues();
    RefreshHandles();
}

EditablePoint* EditableOutline::Handle(int index) const {
    const auto it = editablePoints.find(index);
    return it == editablePoints.end() ? nullptr : it->second;
}

// Reading the flag also resets it, so one press is reported once.
bool EditableOutline::TakeHandleGesture() { return std::exchange(handleGesture, false); }

void EditableOutline::Draw() {
    if (pathObject) pathObject->SetPoints(std::make_shared<std::vector<Vector3>>(points));
}

void EditableOutline::RefreshValues() {
    // Fewer than three corners enclose nothing: both values become zero and the handler is still
    // told. The absolute value makes the winding direction irrelevant.
    if (points.size() >= 3) {
        areaValue = static_cast<float>(std::fabs(Utils::GetPolygonArea(points)));
        perimeterValue = Utils::CalculatePerimeter(points);
    } else {
        areaValue = 0.0f;
        perimeterValue = 0.0f;
    }
    if (handler) handler->OnOutlineChanged(areaValue, perimeterValue);
}

// Makes handles for corners that came into range and destroys those that fell out of it. A handle
// already in the map is left as it is; without a camera, distances are measured from the origin.
void EditableOutline::RefreshHandles() {
    engine::Camera* camera = node().scene().mainCamera();
    const Vector3 eye = camera ? camera->node().position() : Vector3::zero();
    camPos = eye;
    const float limit = editMode ? std::numeric_limits<float>::infinity() : cameraMaxDistance;
    for (int i = 0; i < static_cast<int>(points.size()); ++i) {
        const bool near = Vector3::Distance(points[static_cast<std::size_t>(i)], eye) <= limit;
        const auto it = editablePoints.find(i);
        if (near && it == editablePoints.end()) {
            // A handle that could not be made is not entered, so the next refresh tries again.
            if (EditablePoint* handle = EditablePoint::Init(points[static_cast<std::size_t>(i)], node(), this))
                editablePoints.emplace(i, handle);
        } else if (!near && it != editablePoints.end()) {
            it->second->Destroy();
            editablePoints.erase(it);
        }
    }
}

void EditableOutline::ClearHandles() {
    for (auto& [index, handle] : editablePoints) handle->Destroy();
    editablePoints.clear();
}

int EditableOutline::IndexOf(const EditablePoint& point) const {
    for (const auto& [index, handle] : editablePoints)
        if (handle == &point) return index;
    return -1;
}

void EditableOutline::OnPointGrabbed(EditablePoint&) {
    handleGesture = true;
    // The press is the handle's: the map stays where it is while the corner moves.
    if (cameraFollow) cameraFollow->planeTouched = false;
}

void EditableOutline::OnPointMoved(EditablePoint& point) {
    const int index = IndexOf(point);
    if (index < 0 || index >= static_cast<int>(points.size())) return;
    Vector3& p = points[static_cast<std::size_t>(index)];
    const Vector3 at = point.GetPosition();
    // Only x and z follow the handle; the corner keeps its own height.
    p = Vector3(at.x, p.y, at.z);
    Draw();
    RefreshValues();
}

// Runs inside the handle's own call, and ClearHandles destroys that handle too, so point must not
// be used after that.
void EditableOutline::OnPointRemove(EditablePoint& point) {
    const int index = IndexOf(point);
    if (index < 0 || index >= static_cast<int>(points.size())) return;
    points.erase(points.begin() + index);
    Draw();
    // The indices after it have shifted.
    ClearHandles();
    RefreshValues();
    RefreshHandles();
}

void EditableOutline::Update() {
    engine::Camera* camera = node().scene().mainCamera();
    if (!camera) return;
    // Measured from where the camera stood at the last refresh, so small moves add up: three of
    // 0.8 m in one direction make 2.4 m and trigger it.
    if (Vector3::Distance(camera->node().position(), camPos) > cameraRefreshDistance) RefreshHandles();
}

void EditableOutline::Destroy() {
    ClearHandles();
    points.clear();
    if (pathObject) pathObject->Destroy();
    pathObject = nullptr;
    node().Destroy();
}

void EditableOutline::OnDestroy() {
    editablePoints.clear();
    pathObject = nullptr;
}

}  // namespace tarvisk
