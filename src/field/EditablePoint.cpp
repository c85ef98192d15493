/*
 * Draws one corner handle and turns pointer input on it into calls to its handler. A press starts
 * the drag and refills the removal countdown; each frame's update then rescales the handle,
 * follows the pointer over a horizontal plane and hands the new position to the drag step. Removal
 * is only requested: the handler carries it out and may destroy this handle before the call
 * returns.
 */
#include "field/EditablePoint.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "coverage/MeshHolder.h"
#include "engine/Engine.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/math/Plane.h"
#include "engine/math/Ray.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Node.h"
#include "engine/scene/ObjectTemplates.h"
#include "engine/scene/Scene.h"

namespace tarvisk {

using engine::Node;
using engine::Scene;

namespace {
// The handle's square (1 m at scale 1), a little above the outline's ribbon so that it is picked first.
constexpr float kHalf = 0.5f;
constexpr float kLift = 0.2f;
}  // namespace

void EditablePoint::RegisterTemplate(engine::ObjectTemplates& templates) {
    if (!templates.Has(MeshHolder::templateName)) MeshHolder::RegisterTemplate(templates);
    templates.Register(templateName, [](Scene& scene, Node& parent) -> Node& {
        Node& node = scene.CreateNode(templateName, &parent);
        node.AddComponent<EditablePoint>();
        return node;
    });
}

EditablePoint* EditablePoint::Init(Vector3 newPoint, Node& parent, IEditablePointHandler* handler) {
    Scene& scene = parent.scene();
    if (!scene.templates().Has(templateName)) RegisterTemplate(scene.templates());
    Node* node = scene.Instantiate(templateName, &parent);
    if (!node) {
        engine::Log::Error(std::string("EditablePoint: no object template \"") + templateName + "\"");
        return nullptr;
    }
    node->SetLocalPosition(newPoint);
    auto* point = node->GetComponent<EditablePoint>();
    if (!point) point = &node->AddComponent<EditablePoint>();
    point->handler = handler;
    point->referenceCamera = scene.mainCamera();
    // Taken before the first Update, which multiplies this scale by the depth factor; read later,
    // it would already be scaled.
    point->initialScale = node->localScale();
    point->meshHolder = MeshHolder::Init(*node);
    if (point->meshHolder) {
        point->meshHolder->SetTag(templateName);
        point->meshHolder->SetSortingOrder(33);
        const Vector3 quad[] = {{-kHalf, kLift, -kHalf}, {-kHalf, kLift, kHalf}, {kHalf, kLift, kHalf},
                                {-kHalf, kLift, -kHalf}, {kHalf, kLift, kHalf},  {kHalf, kLift, -kHalf}};
        point->meshHolder->AddSurface(quad);
        point->meshHolder->MeshRebuild();
        point->meshHolder->SetColor(releasedColor);
    }
    return point;
}

engine::Vector3 EditablePoint::GetPosition() const { return node().position(); }

void EditablePoint::SetColor(engine::Color color) {
    if (meshHolder) meshHolder->SetColor(color);
}

engine::Color EditablePoint::GetColor() const { return meshHolder ? meshHolder->GetColor() : releasedColor; }

void EditablePoint::Destroy() {
    if (meshHolder) meshHolder->Destroy();
    meshHolder = nullptr;
    handler = nullptr;
    node().Destroy();
}

void EditablePoint::OnGeometryObjectClick() {
    SetColor(pressedColor);
    isMouseDragging = true;
    // A full countdown is also the mark by which DragTo knows the first step of a drag.
    timeoutValue = selectTimeout;
    if (handler) handler->OnPointGrabbed(*this);
}

void EditablePoint::Release() {
    SetColor(releasedColor);
    isMouseDragging = false;
}

// Dragging ends before the handler is asked, because the handler may destroy this handle; no
// member should be touched after the call.
void EditablePoint::TriggerRemoval() {
    isMouseDragging = false;
    if (handler) handler->OnPointRemove(*this);
}

// The node moves before the handler is told, since the handler reads the position back from it.
void EditablePoint::DragTo(Vector3 onPlane, float dt) {
    node().SetPosition(onPlane);
    if (handler) handler->OnPointMoved(*this);
    if (timeoutValue == selectTimeout) positionStamp = onPlane;
    // Steps 2 m or more from the stamp leave the countdown where it stands. With frames of 0.5 s
    // it runs 1.0, 0.5, 0.0 and asks for removal on the fourth step, at -0.5.
    if (Vector3::Distance(onPlane, positionStamp) < stampRadius) {
        timeoutValue -= dt;
        if (timeoutValue < 0.0f) TriggerRemoval();
    }
}

void EditablePoint::Update() {
    engine::Camera* camera = referenceCamera ? referenceCamera : node().scene().mainCamera();
    if (!camera) return;
    // The same size on screen at any distance from the camera's plane.
    const Vector3 toHandle = node().position() - camera->node().position();
    const float depth = std::fabs(Vector3::Dot(toHandle, camera->node().forward()));
    // At depth 40 the factor is 0.6; at depth 2 it would be 0.03, so the floor of 0.05 applies and
    // the factor cannot reach zero.
    const float s = std::max(depth * objectScale, 0.05f);
    node().SetLocalScale({initialScale.x * s, initialScale.y, initialScale.z * s});
    if (!isMouseDragging) return;
    engine::Engine* e = node().scene().engine();
    if (!e) return;
    const engine::Input& input = e->input();
    if (!input.GetMouseButton(0) || input.GetMouseButtonUp(0)) {
        Release();
        return;
    }
    const engine::Ray ray = camera->ScreenPointToRay(input.mousePosition());
    // The plane passes through the handle's present position, so dragging keeps its height.
    const engine::Plane plane(Vector3::up(), node().position());
    float enter = 0.0f;
    // A ray that misses the plane leaves the handle and its countdown unchanged for this frame.
    if (!plane.Raycast(ray, enter)) return;
    DragTo(ray.GetPoint(enter), static_cast<float>(e->time().deltaTime));
}

}  // namespace tarvisk
