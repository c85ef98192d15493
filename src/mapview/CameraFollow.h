#pragma once

#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

namespace tarvisk {

namespace engine {
class Camera;
class Node;
}  // namespace engine

// Places the scene's main camera each frame: behind and above the vehicle, turning with its heading,
// or where the user panned it. Runs in LateUpdate so the vehicle has already moved this frame.
// Zoom is an exponent of zoomPowerBase from zoomOutMin to zoomOutMax; 2D is a near top-down view.
class CameraFollow : public engine::Behaviour {
public:
    static constexpr float chasingTolerance = 2.0f;  // metres
    static constexpr float chasingSpeed = 10.0f;     // per second
    static constexpr float defaultDistance = 6.0f;   // metres per zoom unit, 3D
    static constexpr float defaultHeight = 5.0f;     // metres per zoom unit
    static constexpr float cameraUpOffset = 12.0f;   // degrees
    static constexpr float swipeLimit = 25.0f;       // pixels
    static constexpr float rotateLimit = 50.0f;      // degrees
    static constexpr float zoomOutMin = 1.0f;
    static constexpr float zoomOutMax = 10.0f;
    static constexpr float farClipPlaneMin = 2000.0f;
    static constexpr float farClipPlaneMax = 4000.0f;

    // targetObject: the displayed vehicle's node; may be null. It must outlive this behaviour.
    explicit CameraFollow(engine::Node* targetObject = nullptr);

    void LateUpdate() override;

    // zoomRate = clamp(zoomRate − increment, 1, 10).
    void Zoom(float increment);
    void ZoomIn();
    void ZoomOut();
    void Set2DView() { perspective2D = true; }
    void Set3DView() { perspective2D = false; }
    // Glide back to the vehicle; following resumes when the glide arrives.
    void FollowObject() { chaseObject = true; }
    // Looks at a world point and stops following.
    void MoveToPoint(engine::Vector3 point);
    // Pointer down (true) or up (false) on the ground surface. On up: metres the camera moved since down.
    float CameraDrag(bool state);
    // The point on the ground y = 0 under a screen position; the zero vector when the ray misses it.
    engine::Vector3 TouchToWorldPos(engine::Vector3 touch) const;
    // Zoom targets: camera height above ground, and horizontal distance behind the target point.
    float GetHight() const;
    float GetDistance() const;

    engine::Node* targetObject;
    engine::Vector3 targetPoint;
    bool planeTouched = false;
    float zoomRate = 2.0f;
    float zoomPowerBase = 1.5f;
    bool perspective2D = false;
    bool followObject = true;
    float currentDistance = 0.0f;
    bool chaseObject = false;
    engine::Vector3 hitPosition;
    engine::Vector3 startCameraPosition;
    engine::Vector3 pastTarget;
    engine::Vector3 startTouch;
    float pinchRotation = 0.0f;
    bool dragging = false;

private:
    engine::Camera* MainCamera() const;
    float DeltaTime() const;
    void ScrollPinchSwipe(engine::Node& camera);
    void ChaseTargetObject();
    void UpdateCameraTransform(engine::Node& camera);
    void UpdateClipPlane(engine::Camera& camera);
};

}  // namespace tarvisk
