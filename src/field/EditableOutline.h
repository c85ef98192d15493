#pragma once

#include <map>
#include <memory>
#include <vector>

#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"
#include "field/EditablePoint.h"

namespace tarvisk {

namespace engine {
class Node;
class ObjectTemplates;
}  // namespace engine

class CameraFollow;
class PathObject;

class IEditableOutlineHandler {
public:
    virtual ~IEditableOutlineHandler() = default;
    virtual void OnOutlineChanged(float areaValue, float perimeterValue) = 0;
};

// An outline being edited or tapped out: its points (its own copy, so that nothing stored changes
// until the edit is accepted), drawn closed in grey, with a draggable handle at each corner. Only
// corners within 40 m of the camera get handles, unless in edit mode; the handles follow the camera
// as it moves. Dragging moves a corner; holding a handle still for 1.5 s removes it. Main loop.
class EditableOutline : public engine::Behaviour, public IEditablePointHandler {
public:
    using Vector3 = engine::Vector3;

    static constexpr const char* templateName = "EditableOutline";
    static constexpr float cameraMaxDistance = 40.0f;
    static constexpr float cameraRefreshDistance = 2.0f;
    static constexpr float lineWidth = 0.3f;
    static constexpr engine::Color lineColor{0.5f, 0.5f, 0.5f, 1.0f};

    static void RegisterTemplate(engine::ObjectTemplates& templates);
    // Instantiates "EditableOutline" under parent; null when it cannot be made.
    static EditableOutline* Init(engine::Node& parent, IEditableOutlineHandler* handler);
    void Init(IEditableOutlineHandler* newHandler);

    void SetEditMode(bool enable);
    void AddPoints(const std::vector<Vector3>& initialPoints);
    void AddPoint(Vector3 newPoint);
    // Inserts the point into the outline's nearest edge (adding a corner to an outline being edited).
    void InsertPoint(Vector3 newPoint);
    const std::vector<Vector3>& GetPoints() const { return points; }
    float GetAreaValue() const { return areaValue; }
    float GetPerimeterValue() const { return perimeterValue; }
    int HandleCount() const { return static_cast<int>(editablePoints.size()); }
    EditablePoint* Handle(int index) const;
    // Whether the pointer went down on a handle since the last call (that press is no tap on the map).
    bool TakeHandleGesture();
    void Destroy();

    // IEditablePointHandler.
    void OnPointGrabbed(EditablePoint& point) override;
    void OnPointMoved(EditablePoint& point) override;
    void OnPointRemove(EditablePoint& point) override;

    void Update() override;
    void OnDestroy() override;

    std::vector<Vector3> points;
    std::map<int, EditablePoint*> editablePoints;
    PathObject* pathObject = nullptr;
    float areaValue = 0.0f;
    float perimeterValue = 0.0f;
    Vector3 camPos;
    IEditableOutlineHandler* handler = nullptr;
    bool editMode = false;
    // The camera whose drag a grabbed handle ends, so the map does not pan under a dragged corner.
    CameraFollow* cameraFollow = nullptr;

private:
    void Draw();
    void RefreshValues();
    void RefreshHandles();
    void ClearHandles();
    int IndexOf(const EditablePoint& point) const;
    bool handleGesture = false;
};

}  // namespace tarvisk
