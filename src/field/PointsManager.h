#pragma once

#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"
#include "field/PointObject.h"
#include "storage/SerializablePointObject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tarvisk {

// What the points tell the panel placing one.
class IPointsManagerHandler {
public:
    virtual ~IPointsManagerHandler() = default;
    // The point being placed moved to pos.
    virtual void OnPointSelected(engine::Vector3 pos) = 0;
};

// The work's named points in creation order, looked up by exact name; names are unique here. A point
// is placed by tapping the ground (or taken from the vehicle) while placement is on: the provisional
// point `newPoint` shows its label where it stands until it is accepted or given up. Main loop.
class PointsManager : public engine::Behaviour {
public:
    using Vector3 = engine::Vector3;

    // Why a point was not added.
    enum class PointError : std::int32_t {
        none = 0,
        nameTaken = 1,  // a point of that name exists
        notFinite = 2,  // a coordinate is not a finite number
    };

    ~PointsManager() override;

    PointError AddPoint(const std::string& name, Vector3 position);
    std::vector<std::string> GetAllNames() const;
    bool PointExists(std::string_view name) const;
    void RemovePoint(std::string_view name);
    void SetPointState(std::string_view name, bool state);
    bool GetPointState(std::string_view name) const;
    void UpdatePointColor(std::string_view name, bool selected);
    // (0, 0, 0) for a name not in the list.
    Vector3 GetPointPosition(std::string_view name) const;

    // Placement.
    void StartCatching();
    // A pointer-down on the ground: in placement mode, where the camera's ray through the pointer meets
    // y = 0 (nothing when it does not).
    void PlaneHit();
    // Moves the provisional point there and shows it; a non-finite position is ignored.
    void ShowCoughtPoint(Vector3 position);
    void CoughtPointName(const std::string& name);
    bool IsPointCought() const { return newPoint.state; }
    void CancelCatching();
    // Ends placement and adds the provisional point; what AddPoint answered.
    PointError AcceptCoughtPoint();
    bool IsCatching() const { return catchingPoint; }

    std::vector<SerializablePointObject> SerializePointObjects() const;
    // Replaces every point by one hidden point per record; a repeated name or a non-finite position
    // is left out with a warning.
    void DeserializePointObjects(const std::vector<SerializablePointObject>& list);

    void SetHandler(IPointsManagerHandler* handler) { interfaceHandler = handler; }

    const PointObject* Find(std::string_view name) const;
    void OnDestroy() override;

    std::vector<std::unique_ptr<PointObject>> pointObjectList;
    PointObject newPoint;
    bool catchingPoint = false;
    IPointsManagerHandler* interfaceHandler = nullptr;
};

}  // namespace tarvisk
