#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/jobs/WorkerTask.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"
#include "field/AreaObject.h"
#include "storage/SerializableAreaObject.h"

namespace tarvisk {

class Actuator;
class FieldBoundary;

// The work's named field areas, in creation order, and the recording of a new one by driving with the
// implement's left or right working edge on the field's edge. While recording, the edge leaves a track
// (a point each time the implement's centre has moved more than 0.5 m); twice a second the track is
// simplified, closed into an outline grown by about 2 cm and measured on a worker thread. One area at a
// time can be the field boundary: its surface tagged "FieldBoundary" replaces the stand-by surface, so
// that the sections work inside it only.
//
// Areas and perimeters are absolute: a clockwise ring measures as much as a counter-clockwise one.
// Names are unique and exact; outlines are kept only with at least three distinct finite points. Which
// area is the boundary is not saved: a loaded work has none, and its areas start hidden.
//
// Main loop, except the outline computation, which works on its own copy of the track.
class AreaOutline : public engine::Behaviour {
public:
    using Vector3 = engine::Vector3;

    enum class SideType : std::int32_t { leftSide = 0, rightSide = 1, noSide = 2 };
    enum class CreationStateType : std::int32_t { stopped = 0, ongoing = 1, paused = 2 };
    // Why an outline was not stored.
    enum class AreaError : std::int32_t { none = 0, noName, nameTaken, tooFewPoints, notFinite, noArea };

    static constexpr float pointDis = 0.5f;
    static constexpr float updatePeriod = 0.5f;
    static constexpr float simplifyTolerance = 0.01f;
    static constexpr const char* defaultAreaName = "area_#";
    static constexpr engine::Color markerRecording{0.0f, 1.0f, 0.0f, 1.0f};
    static constexpr engine::Color markerPaused{1.0f, 0.9215686f, 0.0156863f, 1.0f};

    // One outline as the other field tools take it.
    struct Outline {
        std::string name;
        std::vector<Vector3> outer;
        std::vector<std::vector<Vector3>> holes;
    };

    // Wired when the screen is built; either may be missing (a viewed work has no implement).
    Actuator* actuator = nullptr;
    engine::Node* mainBoundary = nullptr;

    std::vector<Vector3> edge;
    std::vector<Vector3> outlineModel;
    float areaValueModel = 0.0f;
    std::unique_ptr<AreaObject> newArea;
    std::atomic<bool> pathCreation{false};
    Vector3 lastModelPos;
    SideType currSide = SideType::noSide;
    bool computationDone = true;
    std::vector<std::unique_ptr<AreaObject>> areaObjectList;
    FieldBoundary* boundary = nullptr;

    AreaOutline();
    ~AreaOutline() override;

    // Recording.
    void StartComputation();
    void PauseComputation();
    void ResumeComputation();
    // Ends the recording; a name keeps the area when it is free and the outline encloses an area.
    bool StopComputation(const std::optional<std::string>& name);
    void CancelComputation() { StopComputation(std::nullopt); }
    void SetComputationSide(SideType side);
    SideType GetComputationSide() const { return currSide; }
    CreationStateType CreationState() const;
    float GetOngoing2DArea() const { return areaValueModel; }
    float GetOngoingPerimeter() const;
    // Main loop: waits for a running outline computation and takes its result.
    void WaitForWorker();
    // One track step from the implement's centre and edges (what each frame takes from the implement).
    void RecordStep(Vector3 centre, Vector3 leftEdge, Vector3 rightEdge);

    // Areas.
    AreaError AddArea(const std::string& name, std::span<const Vector3> points);
    AreaError SetAreaPoints(const std::string& name, std::span<const Vector3> points);
    bool AreaExists(const std::string& name) const;
    void RemoveArea(const std::string& name);
    void SetAreaState(const std::string& name, bool state);
    bool GetAreaState(const std::string& name) const;
    void UpdateAreaColor(const std::string& name, bool selected);
    AreaObject::Points GetAreaPoints(const std::string& name) const;
    std::vector<std::string> GetAllNames() const;
    int GetComputedAreasCount() const { return static_cast<int>(areaObjectList.size()); }
    float GetComputedArea2DValue(const std::string& name) const;
    float GetComputedPerimeter(const std::string& name) const;
    Vector3 GetAreaCenter(const std::string& name) const;
    // False when the outline gives no surface (the boundary is then set without one, and logged).
    bool SetAreaAsFieldBoundary(const std::string& name);
    void RemoveFieldBoundary();
    std::optional<std::string> GetBoundaryAreaName() const;
    // Every area's name, outer ring and holes (areas have none), in list order.
    std::vector<Outline> GetOutlines() const;

    std::vector<SerializableAreaObject> SerializeAreaObjects() const;
    void DeserializeAreaObjects(const std::vector<SerializableAreaObject>& list);

    // Whether points make an outline the areas keep: at least three distinct finite points.
    static AreaError CheckOutline(std::span<const Vector3> points);
    // Whether the closed ring crosses itself (edges that are not neighbours meet).
    static bool SelfCrossing(std::span<const Vector3> points);

    void Update() override;
    void OnDestroy() override;

private:
    struct Computation {
        std::size_t taken = 0;
        std::vector<Vector3> simplified;
        std::vector<Vector3> outline;
        float area = 0.0f;
    };
    static Computation Compute(std::vector<Vector3> track);
    void Apply(Computation&& result);
    void TrackStep();
    void Refresh();
    void SetMarkers(engine::Color color);
    AreaObject* Find(const std::string& name) const;

    engine::WorkerTask<Computation> worker;
    float refreshClock = 0.0f;
};

}  // namespace tarvisk
