#pragma once

#include <functional>

#include "engine/scene/Component.h"

namespace tarvisk {

class CameraFollow;

// The invisible ground-level touch surface under the work view. It follows the camera in 50 m steps,
// starts and ends the camera's drags, and reports pointer-downs and taps on the ground to the point
// and boundary tools.
class PlaneManager : public engine::Behaviour {
public:
    static constexpr float gridStep = 50.0f;  // metres

    // cameraFollow must outlive this behaviour; null makes the pointer events only reach the hooks.
    explicit PlaneManager(CameraFollow* cameraFollow);

    void Update() override;

    // Pointer events of the surface; the event's position is read from the frame's input.
    void OnPointerDown();
    void OnPointerUp();

    CameraFollow* cameraFollow;
    // The points manager's and the boundary panel's PlaneHit; empty when that tool is absent.
    std::function<void()> pointsManagerPlaneHit;
    std::function<void()> areaOutlinePanelPlaneHit;
};

}  // namespace tarvisk
