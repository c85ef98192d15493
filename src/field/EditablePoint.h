#pragma once

#include <memory>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"
#include "mapview/IGeometryObject.h"

namespace tarvisk {

namespace engine {
class Camera;
class MeshRenderer;
class Node;
class ObjectTemplates;
}  // namespace engine

class EditablePoint;
class MeshHolder;

class IEditablePointHandler {
public:
    virtual ~IEditablePointHandler() = default;
    // The pointer went down on the handle (a drag begins).
    virtual void OnPointGrabbed(EditablePoint& point) = 0;
    virtual void OnPointMoved(EditablePoint& point) = 0;
    virtual void OnPointRemove(EditablePoint& point) = 0;
};

// A draggable corner handle of an edited outline. The pointer going down on it starts a drag (the
// handle turns blue); while dragged it follows the pointer over the horizontal plane through it; held
// within 2 m of where it was pressed for 1.5 s it asks to be removed. It keeps its size on screen.
// Main loop.
class EditablePoint : public engine::Behaviour, public IGeometryObject {
public:
    using Vector3 = engine::Vector3;

    static constexpr const char* templateName = "EditablePoint";
    static constexpr float selectTimeout = 1.5f;
    static constexpr float stampRadius = 2.0f;
    static constexpr engine::Color pressedColor{0.0f, 0.0f, 1.0f, 1.0f};
    static constexpr engine::Color releasedColor{1.0f, 1.0f, 1.0f, 1.0f};

    static void RegisterTemplate(engine::ObjectTemplates& templates);
    // Instantiates "EditablePoint" under parent at newPoint (kept as its local position).
    static EditablePoint* Init(Vector3 newPoint, engine::Node& parent, IEditablePointHandler* handler);

    Vector3 GetPosition() const;
    void SetHandler(IEditablePointHandler* newHandler) { handler = newHandler; }
    void SetReferenceCamera(engine::Camera* camera) { referenceCamera = camera; }
    void TriggerRemoval();
    // Drag handling for one frame: moved to `onPlane`, `dt` seconds after the last.
    void DragTo(Vector3 onPlane, float dt);
    void Release();

    // IGeometryObject: a tap on the handle is the pointer going down on it.
    void SetColor(engine::Color color) override;
    engine::Color GetColor() const override;
    void Destroy() override;
    void OnGeometryObjectClick() override;
    void SetClickHandler(IGeometryClickHandler*) override {}

    void Update() override;

    MeshHolder* meshHolder = nullptr;
    bool isMouseDragging = false;
    float objectScale = 0.015f;
    Vector3 initialScale{1.0f, 1.0f, 1.0f};
    Vector3 positionStamp;
    float timeoutValue = selectTimeout;
    IEditablePointHandler* handler = nullptr;
    engine::Camera* referenceCamera = nullptr;
};

}  // namespace tarvisk
