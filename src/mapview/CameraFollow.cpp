#include "mapview/CameraFollow.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/math/Mathf.h"
#include "engine/math/Plane.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "guidance/Utils.h"

namespace tarvisk {

using engine::Mathf;
using engine::Vector2;
using engine::Vector3;

namespace {
constexpr float kDampSmoothing = 0.25f;  // three quarters of a gap closes per second
constexpr float kWheelZoomFactor = 4.0f;
constexpr float kPinchZoomFactor = 0.01f;   // zoom steps per pixel of finger spread
constexpr float kSameGroundPointSq = 1e-10f;  // m²
}  // namespace

CameraFollow::CameraFollow(engine::Node* targetObject) : targetObject(targetObject) {}

engine::Camera* CameraFollow::MainCamera() const { return node().scene().mainCamera(); }

float CameraFollow::DeltaTime() const {
    engine::Engine* e = node().scene().engine();
    return e ? static_cast<float>(e->time().deltaTime) : 0.0f;
}

void CameraFollow::LateUpdate() {
    engine::Camera* camera = MainCamera();
    if (!camera) return;
    ScrollPinchSwipe(camera->node());
    ChaseTargetObject();
    UpdateCameraTransform(camera->node());
    UpdateClipPlane(*camera);
}

void CameraFollow::Zoom(float increment) { zoomRate = Mathf::Clamp(zoomRate - increment, zoomOutMin, zoomOutMax); }

void CameraFollow::ZoomIn() {
    if (zoomRate > zoomOutMin) zoomRate = Mathf::Max(zoomRate - 1.0f, zoomOutMin);
}

void CameraFollow::ZoomOut() {
    if (zoomRate < zoomOutMax) zoomRate = Mathf::Min(zoomRate + 1.0f, zoomOutMax);
}

void CameraFollow::MoveToPoint(Vector3 point) {
    targetPoint = point;
    followObject = false;
}

float CameraFollow::CameraDrag(bool state) {
    engine::Camera* camera = MainCamera();
    Vector3 cameraPosition = camera ? camera->node().position() : Vector3::zero();
    if (state) {
        engine::Engine* e = node().scene().engine();
        startTouch = e ? e->input().mousePosition() : Vector3::zero();
        startCameraPosition = cameraPosition;
        pinchRotation = 0.0f;
        hitPosition = TouchToWorldPos(startTouch);
        planeTouched = true;
        return 0.0f;
    }
    planeTouched = false;
    dragging = false;
    return Vector3::Distance(cameraPosition, startCameraPosition);
}

Vector3 CameraFollow::TouchToWorldPos(Vector3 touch) const {
    engine::Camera* camera = MainCamera();
    if (!camera) return Vector3::zero();
    engine::Ray ray = camera->ScreenPointToRay(touch);
    engine::Plane ground(Vector3::up(), Vector3::zero());
    float enter = 0.0f;
    if (!ground.Raycast(ray, enter)) return Vector3::zero();
    return ray.GetPoint(enter);
}

float CameraFollow::GetHight() const {
    float p = std::pow(zoomPowerBase, zoomRate);
    return (perspective2D ? 2.0f : 1.0f) * defaultHeight * p;
}

float CameraFollow::GetDistance() const {
    return perspective2D ? 1.0f : defaultDistance * std::pow(zoomPowerBase, zoomRate);
}

void CameraFollow::ScrollPinchSwipe(engine::Node& camera) {
    engine::Engine* e = node().scene().engine();
    if (!e) return;
    const engine::Input& input = e->input();

    Zoom(kWheelZoomFactor * input.mouseScrollDelta().y);
    if (!planeTouched) return;

    if (input.touchCount() == 2) {
        engine::Touch t0 = input.GetTouch(0);
        engine::Touch t1 = input.GetTouch(1);
        Vector2 prev0 = t0.position - t0.deltaPosition;
        Vector2 prev1 = t1.position - t1.deltaPosition;
        float previousSpread = (prev0 - prev1).magnitude();
        float currentSpread = (t0.position - t1.position).magnitude();
        Zoom(kPinchZoomFactor * (currentSpread - previousSpread));

        Vector3 a = TouchToWorldPos(Vector3(t0.position));
        Vector3 b = TouchToWorldPos(Vector3(prev0));
        Vector3 c = TouchToWorldPos(Vector3(t1.position));
        Vector3 d = TouchToWorldPos(Vector3(prev1));
        if ((d - c).sqrMagnitude() < kSameGroundPointSq) return;
        float angle = Vector3::SignedAngle(c - a, d - b, Vector3::up());
        camera.RotateAround(c, Vector3::up(), angle);
        pinchRotation += std::fabs(angle);
        if (pinchRotation > rotateLimit) followObject = false;
        return;
    }

    if (!input.GetMouseButton(0)) return;
    Vector3 pointer = input.mousePosition();
    if ((pointer - startTouch).magnitude() < swipeLimit && !dragging) return;
    dragging = true;
    Vector3 shift = hitPosition - TouchToWorldPos(pointer);
    camera.SetPosition(camera.position() + shift);
    targetPoint += shift;
    followObject = false;
}

void CameraFollow::ChaseTargetObject() {
    if (!chaseObject || !targetObject) return;
    Vector3 vehicle = targetObject->position();
    targetPoint = Utils::SmoothApproach(targetPoint, pastTarget, vehicle, chasingSpeed, DeltaTime());
    if (Vector3::Distance(targetPoint, pastTarget) < chasingTolerance) {
        chaseObject = false;
        followObject = true;
    }
    pastTarget = vehicle;
}

void CameraFollow::UpdateCameraTransform(engine::Node& camera) {
    const float dt = DeltaTime();
    const float wantedHeight = GetHight();
    const float wantedDistance = GetDistance();

    const bool following = followObject && targetObject;
    float wantedYaw = 0.0f;
    if (following) {
        targetPoint = targetObject->position();
        wantedYaw = targetObject->eulerAngles().y;
    }

    float yaw = camera.eulerAngles().y;
    if (following) yaw = Utils::DampAngle(yaw, wantedYaw, kDampSmoothing, dt);
    float height = Utils::Damp(camera.position().y, wantedHeight, kDampSmoothing, dt);
    currentDistance = Utils::Damp(currentDistance, wantedDistance, kDampSmoothing, dt);

    Vector3 forward = engine::Quaternion::Euler(0.0f, yaw, 0.0f) * Vector3::forward();
    Vector3 position = targetPoint - forward * currentDistance;
    position.y = height;
    camera.SetPosition(position);

    camera.LookAt(targetPoint);
    Vector3 e = camera.eulerAngles();
    camera.SetEulerAngles(Vector3(e.x - cameraUpOffset, e.y, e.z));
}

void CameraFollow::UpdateClipPlane(engine::Camera& camera) {
    camera.farClipPlane =
        farClipPlaneMin + (farClipPlaneMax - farClipPlaneMin) * Mathf::Clamp01((zoomRate - zoomOutMin) / (zoomOutMax - zoomOutMin));
}

}  // namespace tarvisk
