#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/jobs/WorkerTask.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"
#include "guidance/ParallelPath.h"
#include "guidance/ReferencePath.h"
#include "storage/SerializableReferencePath.h"

namespace tarvisk {

class Actuator;
class PathObject;
class Steering;
class UIMarker;
class Vehicle;

// What the guidance lines tell the panels. Main loop; every call comes after the change is made.
class IPathManagerListener {
public:
    virtual ~IPathManagerListener() = default;
    // A line was added, removed or renamed, or the lines were loaded.
    virtual void OnRefLinesChanged() = 0;
    // Another line (or none) is selected for guidance.
    virtual void OnSelectionChanged() = 0;
    // The selected line's grid was shifted or its shift cleared.
    virtual void OnOffsetChanged() = 0;
    // Recording by driving started, B was marked or unmarked, or recording ended.
    virtual void OnRecordingChanged() = 0;
    // The followed line or its number changed, or there is no followed line any more.
    virtual void OnFollowedLineChanged() = 0;
};

// The guidance lines of the open work. It keeps the reference lines (recorded by driving, or made from
// points), and for the selected one a small cache of parallel lines around the vehicle, numbered and
// one line spacing apart; the nearest is the followed line, which is drawn, labelled with its number
// and followed by the steering controller.
//
// Threads: everything runs on the main loop. Missing parallels are built by one worker thread at a
// time from a snapshot taken when it starts (the line, the spacing, the side shift, the grid shift,
// the vehicle's place and direction); it builds a list of its own, which the per-frame step merges
// into the cache once the worker is done. A result made for an earlier selection or grid shift is
// discarded. Point lists handed out are immutable snapshots.
class PathManager : public engine::Behaviour {
public:
    using Vector3 = engine::Vector3;
    using Points = std::shared_ptr<const std::vector<Vector3>>;

    enum class ParallelType : std::int32_t { none = 0, straight = 1, curved = 2 };
    enum class SideType : std::int32_t { none = 0, left = 1, right = 2 };
    enum class DirectionType : std::int32_t { none = 0, same = 1, opposite = 2 };
    // Why a line could not be made from points.
    enum class LineError : std::int32_t {
        none = 0,
        noName = 1,        // the name is missing or empty
        tooFewPoints = 2,  // fewer than two distinct points
        notFinite = 3,     // a coordinate is not a finite number
        tooFar = 4,        // a point lies farther than maxCoordinateDistance from the work's origin
    };

    // Spacing of recorded points, metres.
    static constexpr float minDistance = 0.5f;
    // Every reference line is extended by this much at each end, metres.
    static constexpr float lineExtrapolation = 10000.0f;
    // The smallest grid shift that is applied, metres.
    static constexpr float offsetLowLimit = 0.02f;
    // Number of drawn followed lines.
    static constexpr int maxVisiblePaths = 1;
    // Line numbers cached on each side of the vehicle's number.
    static constexpr int cacheWindow = (maxVisiblePaths + 1) / 2 + 1;
    // Points of a line made from points lie within this distance of the work's origin, metres.
    static constexpr float maxCoordinateDistance = 100000.0f;
    // A parallel nearer the reference line than this (the offset grid's unit) is the line itself.
    static constexpr float onReferenceLineDistance = 0.01f;
    // The number label stands on the followed line this far ahead of the front axle, metres.
    static constexpr float markerAheadDistance = 20.0f;

    // Links, wired when the work screen is built. Without a vehicle or an implement no parallels are
    // made and nothing is recorded; without a steering controller nothing is stopped.
    Actuator* actuator = nullptr;
    Vehicle* vehicle = nullptr;
    Steering* steering = nullptr;

    ~PathManager() override;

    // --- Listeners ---------------------------------------------------------------------------------
    // Not owned; a listener must be removed before it goes. Adding one twice adds it once.
    void AddListener(IPathManagerListener* listener);
    void RemoveListener(IPathManagerListener* listener);

    // --- Storage and lookup ------------------------------------------------------------------------
    // One record per line, in list order (the work's save and the export lists).
    std::vector<SerializableReferencePath> SerializeRefPaths() const;
    // Replaces all lines by hidden lines made from the records; selects none.
    void DeserializeRefPaths(const std::vector<SerializableReferencePath>& list);
    // mainPath of the first line of that name, or null.
    Points GetReferenceLine(std::string_view name) const;
    // [A, B] of the first line of that name, or none.
    std::optional<std::vector<Vector3>> GetReferenceLineABPoints(std::string_view name) const;
    // The names in list order ("" for a stored line without a name).
    std::vector<std::string> GetAllNames() const;
    int GetReferenceLinesCount() const;
    // All lines in list order, for reading.
    const std::vector<std::shared_ptr<ReferencePath>>& GetRefLines() const { return refLines; }

    // --- Selection and display ---------------------------------------------------------------------
    // The selected line's name; none when no line, or an unnamed one, is selected.
    std::optional<std::string> GetCurrentRefLineName() const;
    // The selected line, or null.
    const ReferencePath* GetCurrentRefLine() const { return currRefLine.get(); }
    // mainPath of the selected line, or null.
    Points GetRefLinePoints() const;
    // The selected line's grid shift; 0 when none is selected.
    float GetRefLineOffset() const;
    // The line number around which the cache was last built (the followed line's neighbourhood).
    std::int32_t GetCurrentFactor() const { return currFactor; }
    // The followed line's points, or null when there is no followed line. What the steering follows.
    Points GetClosestPath() const;
    // The followed line's number, or none when there is no followed line.
    std::optional<std::int32_t> GetClosestPathOrder() const;

    // Selects the line of that name (with duplicates, the last); none, or a name matching nothing,
    // selects none. Always clears the cache and the followed line and stops automatic steering.
    void SelectReferenceLine(const std::optional<std::string>& name);
    // Selects an unnamed line of these points, not kept in the list (coverage following).
    void SetReferenceLine(Points pathPoints);
    // Shows the line of that name and hides every other.
    void ShowOriginalReferenceLine(const std::optional<std::string>& name);
    // Drops the cache, the drawn followed line and the number label.
    void CleanClosestPathInfo();
    // Removes every line of that name; selects none first when the selected line has it.
    void RemoveRefLine(std::string_view name);

    // --- Recording by driving ----------------------------------------------------------------------
    // Starts a new line at the implement's working point (A).
    void StartPath();
    // Marks B at the working point; nothing while not recording.
    void MarkPath();
    // Clears B.
    void UnmarkPath();
    // Stops adding points; the line waits for FinalizePath or DiscardPath.
    void StopPath();
    // Drops the line being recorded.
    void DiscardPath();
    // Ends the recording; keeps the line (hidden) under pathName when type is not none and the
    // recording is valid (B marked at the third point or later, first and last points apart). False
    // when nothing was recorded or the line was not kept.
    bool FinalizePath(ParallelType type, const std::string& pathName);
    // True while points are being added.
    bool PathCreationState() const { return pathCreation; }
    // A line is being recorded (adding points or stopped, not yet finalized or discarded).
    bool IsRecording() const { return newRefLine != nullptr; }
    // B is marked on the line being recorded.
    bool IsPathMarked() const;
    // Points recorded so far (0 while not recording).
    int GetRecordedPointCount() const;

    // --- Lines from points -------------------------------------------------------------------------
    // Adds a hidden line through the points (two: straight A–B; more: curved), extended at both ends.
    // Refused, and nothing stored, for a missing name, fewer than two distinct points, a coordinate
    // that is not finite or a point farther than maxCoordinateDistance from the origin.
    LineError CreateReferenceLine(std::span<const Vector3> pathPoints, const std::string& name);
    // English text of a refusal, for the log.
    static const char* LineErrorText(LineError error);

    // --- Grid shift --------------------------------------------------------------------------------
    // Centres the grid on the implement (shifts of offsetLowLimit or less are ignored).
    void TriggerRefLineOffset();
    // Sets the shift back to 0.
    void ClearRefLineOffset();
    // The shift that would centre a strip under the implement now, in [0, line spacing].
    float CalculateRefLineOffset() const;

    // --- Parallel lines ----------------------------------------------------------------------------
    // Appends the pieces of line number `order`, for a vehicle driving `parallelDirection` to the
    // selected line, from the current pose (the turn planner uses it with a list of its own).
    void GenerateParallel(std::vector<ParallelPath>& resultPaths, std::int32_t order, DirectionType parallelDirection) const;

    // --- Measurements ------------------------------------------------------------------------------
    // Unsigned distance from the front axle to the selected line.
    float GetDistanceFromRefLine() const;
    SideType GetVehicleSideOfRefLine() const;
    DirectionType GetVehicleDirectionToRefLine() const;
    // The side of otherLine on which testedLine's point nearest to sideRefPoint lies; none for a
    // missing line or one of fewer than 2 points.
    static SideType GetLineSideOfOtherLine(std::span<const Vector3> testedLine, std::span<const Vector3> otherLine,
                                           Vector3 sideRefPoint);
    // Signed cross-track distances to the followed line: negative when it lies to the right.
    float GetFrontDistanceFromClosestPath() const;
    float GetPivotDistanceFromClosestPath() const;
    float DistanceFromClosestPath(Vector3 refPoint, Vector3 heading) const;

    // --- Pure rules (any thread) -------------------------------------------------------------------
    // The line number of a vehicle at signed distance `signedDistance` (positive right) from the
    // reference line: round((D − offset ± s) / w), + when driving the line's direction.
    static std::int32_t LineNumber(float signedDistance, float offset, float sideShift, float spacing,
                                   DirectionType direction);
    // The grid shift that centres a strip under the implement.
    static float CenteringOffset(float signedDistance, float sideShift, float spacing, DirectionType direction);
    // Signed distance of line `order`'s vehicle line from the reference line.
    static float ParallelDistance(std::int32_t order, float offset, float sideShift, float spacing,
                                  DirectionType direction);

    // Orders the lines by the distance of their nearest point from `front`, nearest first; equal
    // distances keep their order. The per-frame step sorts the cache with it.
    static void SortByDistance(std::vector<ParallelPath>& paths, Vector3 front);

    // Per-frame step: recording, merging a finished worker's result, sorting and pruning the cache,
    // the followed line and its label, and starting the worker.
    void Update() override;
    void OnDestroy() override;

    // Waits for a running worker and merges its result (tests and benchmarks).
    void WaitForWorker();
    bool IsWorkerRunning() const { return worker.Running(); }

private:
    struct WorkerInput {
        Points mainPath;
        float spacing = 0.0f;
        float sideShift = 0.0f;
        float offset = 0.0f;
        Vector3 front;
        DirectionType direction = DirectionType::none;
        std::int32_t factor = 0;
        std::vector<std::int32_t> cachedOrders;
        std::uint64_t generation = 0;
    };
    struct WorkerResult {
        std::vector<ParallelPath> paths;
        std::int32_t factor = 0;
        std::uint64_t generation = 0;
    };

    static void GenerateParallelFrom(std::vector<ParallelPath>& resultPaths, const Points& mainPath, float spacing,
                                     float sideShift, float offset, Vector3 front, std::int32_t order,
                                     DirectionType parallelDirection);
    static WorkerResult BuildParallel(const WorkerInput& input);

    bool HasPose() const;
    Vector3 FrontAxle() const;
    Vector3 WorkingPoint() const;
    float SignedDistanceFromRefLine() const;
    std::int32_t CalculateNewFactor();
    void StartWorker(std::int32_t factor);
    void CollectWorker(bool wait);
    void SortAndDrawFollowed();
    void PruneCache();
    void PlaceNumberMarker();
    void DestroyFollowedDrawing();
    void RecordPoint();
    void AppendRecorded(Vector3 p);
    void DropRecording();
    static bool IsValidRecording(const std::vector<Vector3>& points, std::int32_t lastIndex);
    void Select(std::shared_ptr<ReferencePath> line);
    void Notify(void (IPathManagerListener::*event)());
    UIMarker* AddLabel(Vector3 point, const std::string& text) const;
    static void RemoveLabel(UIMarker*& marker);

    std::vector<std::shared_ptr<ReferencePath>> refLines;
    std::shared_ptr<ReferencePath> currRefLine;
    std::shared_ptr<ReferencePath> newRefLine;
    bool pathCreation = false;
    Vector3 lastPos;
    // The points of the line being recorded; the drawing of the recording appends to this list.
    std::shared_ptr<std::vector<Vector3>> recordedPoints;

    std::vector<ParallelPath> parallelPathList;
    // The followed line: its points (what the cache's first entry holds) and its drawing.
    ParallelPath closestPath;
    bool hasClosestPath = false;
    PathObject* closestPathObj = nullptr;
    std::weak_ptr<engine::Node> closestPathNode;
    UIMarker* lineNumberMarker = nullptr;
    std::int32_t currFactor = 0;
    SideType vehicleLocation = SideType::none;
    DirectionType vehicleDirection = DirectionType::none;

    // The worker: one at a time; its result is taken over whole on the main loop.
    engine::WorkerTask<WorkerResult> worker;
    // Counts selections and grid shifts; a result of an older count is discarded.
    std::uint64_t generation = 0;

    std::vector<IPathManagerListener*> listeners;
};

}  // namespace tarvisk
