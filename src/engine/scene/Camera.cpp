#include "engine/scene/Camera.h"

#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace tarvisk::engine {

void Camera::Awake() { node().scene().RegisterCamera(*this); }

void Camera::OnDestroy() { node().scene().UnregisterCamera(*this); }

Matrix4x4 Camera::worldToCameraMatrix() const {
    // Eye space is right-handed with the camera looking down −Z, so the node's +Z is flipped.
    return Matrix4x4::Scale({1, 1, -1}) *
           Matrix4x4::TRS(node().position(), node().rotation(), Vector3::one()).inverse();
}

Matrix4x4 Camera::projectionMatrix() const {
    if (orthographic) {
        float h = orthographicSize, w = orthographicSize * aspect();
        return Matrix4x4::Ortho(-w, w, -h, h, nearClipPlane, farClipPlane);
    }
    return Matrix4x4::Perspective(fieldOfView, aspect(), nearClipPlane, farClipPlane);
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    Vector3 eye = worldToCameraMatrix().MultiplyPoint3x4(world);
    Vector4 clip = projectionMatrix() * Vector4(eye, 1.0f);
    float w = clip.w;
    if (w == 0.0f) w = 1e-20f;
    // Points behind a perspective camera have negative w; dividing by |w| would mirror them,
    // so divide by w and let the negative depth tell the caller.
    return {(clip.x / w + 1.0f) * 0.5f, (clip.y / w + 1.0f) * 0.5f, -eye.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    Vector3 v = WorldToViewportPoint(world);
    return {v.x * pixelWidth, v.y * pixelHeight, v.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
    // viewport.z is the distance in front of the camera.
    Matrix4x4 invProj = projectionMatrix().inverse();
    Vector3 ndc{viewport.x * 2.0f - 1.0f, viewport.y * 2.0f - 1.0f, -1.0f};
    Vector3 nearEye = invProj.MultiplyPoint(ndc);
    Vector3 eye;
    if (orthographic) {
        eye = {nearEye.x, nearEye.y, -viewport.z};
    } else {
        float s = viewport.z / -nearEye.z;
        eye = nearEye * s;
    }
    return worldToCameraMatrix().inverse().MultiplyPoint3x4(eye);
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    return ViewportToWorldPoint({screen.x / pixelWidth, screen.y / pixelHeight, screen.z});
}

Ray Camera::ViewportPointToRay(Vector3 viewport) const {
    Vector3 a = ViewportToWorldPoint({viewport.x, viewport.y, nearClipPlane});
    if (orthographic) return Ray(a, node().forward());
    return Ray(a, a - node().position());
}

Ray Camera::ScreenPointToRay(Vector3 screen) const {
    return ViewportPointToRay({screen.x / pixelWidth, screen.y / pixelHeight, 0.0f});
}

}  // namespace tarvisk::engine
