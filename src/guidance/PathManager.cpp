#include "guidance/PathManager.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "coverage/Actuator.h"
#include "engine/log/Log.h"
#include "engine/math/Mathf.h"
#include "engine/scene/Node.h"
#include "guidance/PathObject.h"
#include "guidance/Utils.h"
#include "mapview/UIMarkerManager.h"
#include "steering/Steering.h"
#include "vehicle/Vehicle.h"

namespace tarvisk {

using engine::Log;
using engine::Vector3;

namespace {

bool SameName(const std::optional<std::string>& pathName, std::string_view name) {
    return pathName && *pathName == name;
}

bool IsFinite(Vector3 p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

}  // namespace

PathManager::~PathManager() { worker.Wait(); }

// --- Listeners -------------------------------------------------------------------------------------

void PathManager::AddListener(IPathManagerListener* listener) {
    if (listener && std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
}

void PathManager::RemoveListener(IPathManagerListener* listener) { std::erase(listeners, listener); }

void PathManager::Notify(void (IPathManagerListener::*event)()) {
    // A listener may add or remove listeners while it is told.
    const std::vector<IPathManagerListener*> current = listeners;
    for (IPathManagerListener* listener : current)
        if (std::find(listeners.begin(), listeners.end(), listener) != listeners.end()) (listener->*event)();
}

// --- Storage and lookup ----------------------------------------------------------------------------

std::vector<SerializableReferencePath> PathManager::SerializeRefPaths() const {
    std::vector<SerializableReferencePath> list;
    list.reserve(refLines.size());
    for (const auto& line : refLines) list.push_back(line->ToSerializable());
    return list;
}

void PathManager::DeserializeRefPaths(const std::vector<SerializableReferencePath>& list) {
    Select(nullptr);
    for (const auto& line : refLines) line->Hide();
    refLines.clear();
    for (const SerializableReferencePath& record : list)
        refLines.push_back(std::make_shared<ReferencePath>(ReferencePath::FromSerializable(record)));
    Notify(&IPathManagerListener::OnRefLinesChanged);
}

PathManager::Points PathManager::GetReferenceLine(std::string_view name) const {
    for (const auto& line : refLines)
        if (SameName(line->pathName, name)) return line->mainPath;
    return nullptr;
}

std::optional<std::vector<Vector3>> PathManager::GetReferenceLineABPoints(std::string_view name) const {
    for (const auto& line : refLines)
        if (SameName(line->pathName, name)) return std::vector<Vector3>{line->markerAPoint, line->markerBPoint};
    return std::nullopt;
}

std::vector<std::string> PathManager::GetAllNames() const {
    std::vector<std::string> names;
    names.reserve(refLines.size());
    for (const auto& line : refLines) names.push_back(line->pathName.value_or(std::string()));
    return names;
}

int PathManager::GetReferenceLinesCount() const { return static_cast<int>(refLines.size()); }

// --- Selection and display -------------------------------------------------------------------------

std::optional<std::string> PathManager::GetCurrentRefLineName() const {
    return currRefLine ? currRefLine->pathName : std::nullopt;
}

PathManager::Points PathManager::GetRefLinePoints() const { return currRefLine ? currRefLine->mainPath : nullptr; }

float PathManager::GetRefLineOffset() const { return currRefLine ? currRefLine->offset : 0.0f; }

PathManager::Points PathManager::GetClosestPath() const { return hasClosestPath ? closestPath.points : nullptr; }

std::optional<std::int32_t> PathManager::GetClosestPathOrder() const {
    return hasClosestPath ? std::optional<std::int32_t>(closestPath.order) : std::nullopt;
}

void PathManager::Select(std::shared_ptr<ReferencePath> line) {
    CleanClosestPathInfo();
    currRefLine = std::move(line);
    vehicleLocation = SideType::none;
    vehicleDirection = DirectionType::none;
    if (steering) steering->SteeringStop();
    Notify(&IPathManagerListener::OnSelectionChanged);
}

void PathManager::SelectReferenceLine(const std::optional<std::string>& name) {
    std::shared_ptr<ReferencePath> found;
    if (name)
        for (const auto& line : refLines)
            if (SameName(line->pathName, *name)) found = line;
    Select(std::move(found));
}

void PathManager::SetReferenceLine(Points pathPoints) {
    auto line = std::make_shared<ReferencePath>();
    line->mainPath = std::move(pathPoints);
    if (line->mainPath && !line->mainPath->empty()) {
        line->markerAPoint = line->mainPath->front();
        line->markerBPoint = line->mainPath->back();
    }
    Select(std::move(line));
}

void PathManager::ShowOriginalReferenceLine(const std::optional<std::string>& name) {
    for (const auto& line : refLines) {
        if (name && SameName(line->pathName, *name))
            line->Show(node());
        else
            line->Hide();
    }
}

void PathManager::CleanClosestPathInfo() {
    const bool hadFollowed = hasClosestPath;
    DestroyFollowedDrawing();
    RemoveLabel(lineNumberMarker);
    parallelPathList.clear();
    closestPath = {};
    hasClosestPath = false;
    // What a running worker builds was made for the state being dropped.
    ++generation;
    if (hadFollowed) Notify(&IPathManagerListener::OnFollowedLineChanged);
}

void PathManager::RemoveRefLine(std::string_view name) {
    if (currRefLine && SameName(currRefLine->pathName, name)) Select(nullptr);
    const auto removed = std::stable_partition(refLines.begin(), refLines.end(),
                                               [&](const auto& line) { return !SameName(line->pathName, name); });
    if (removed == refLines.end()) return;
    for (auto it = removed; it != refLines.end(); ++it) (*it)->Hide();
    refLines.erase(removed, refLines.end());
    Notify(&IPathManagerListener::OnRefLinesChanged);
}

// --- Recording by driving --------------------------------------------------------------------------

void PathManager::StartPath() {
    if (!HasPose()) return;
    if (newRefLine) DiscardPath();
    const Vector3 p = WorkingPoint();
    newRefLine = std::make_shared<ReferencePath>();
    newRefLine->markerAPoint = p;
    newRefLine->offset = 0.0f;
    newRefLine->state = true;
    newRefLine->lastIndex = -1;
    newRefLine->markerA = AddLabel(p, "A");
    recordedPoints = std::make_shared<std::vector<Vector3>>(1, p);
    if (PathObject* drawn = PathObject::Init(node())) {
        drawn->SetPathSortingOrder(Utils::lineCreatedOrder);
        drawn->SetPoints(recordedPoints);
        drawn->SetColor(Utils::refLineOriginColor);
        newRefLine->AttachPathObject(drawn);
    }
    lastPos = p;
    pathCreation = true;
    Notify(&IPathManagerListener::OnRecordingChanged);
}

void PathManager::AppendRecorded(Vector3 p) {
    if (PathObject* drawn = newRefLine->GetPathObject(); drawn && drawn->GetPoints() == recordedPoints)
        drawn->AddPoint(p);
    else
        recordedPoints->push_back(p);
    lastPos = p;
}

void PathManager::RecordPoint() {
    if (!newRefLine || !HasPose()) return;
    const Vector3 p = WorkingPoint();
    if (Vector3::Distance(p, lastPos) > minDistance) AppendRecorded(p);
}

void PathManager::MarkPath() {
    if (!newRefLine || !HasPose()) return;
    const Vector3 p = WorkingPoint();
    RemoveLabel(newRefLine->markerB);
    newRefLine->markerB = AddLabel(p, "B");
    newRefLine->markerBPoint = p;
    if (Vector3::Distance(p, lastPos) > minDistance) AppendRecorded(p);
    newRefLine->lastIndex = static_cast<std::int32_t>(recordedPoints->size()) - 1;
    Notify(&IPathManagerListener::OnRecordingChanged);
}

void PathManager::UnmarkPath() {
    if (!newRefLine || newRefLine->lastIndex < 0) return;
    RemoveLabel(newRefLine->markerB);
    newRefLine->markerBPoint = {};
    newRefLine->lastIndex = -1;
    Notify(&IPathManagerListener::OnRecordingChanged);
}

void PathManager::StopPath() {
    if (!pathCreation) return;
    pathCreation = false;
    Notify(&IPathManagerListener::OnRecordingChanged);
}

void PathManager::DropRecording() {
    if (newRefLine) {
        newRefLine->DestroyDrawing();
        RemoveLabel(newRefLine->markerA);
        RemoveLabel(newRefLine->markerB);
    }
    newRefLine.reset();
    recordedPoints.reset();
    pathCreation = false;
}

void PathManager::DiscardPath() {
    if (!newRefLine) return;
    DropRecording();
    Notify(&IPathManagerListener::OnRecordingChanged);
}

bool PathManager::IsPathMarked() const { return newRefLine && newRefLine->lastIndex >= 0; }

int PathManager::GetRecordedPointCount() const {
    return newRefLine && recordedPoints ? static_cast<int>(recordedPoints->size()) : 0;
}

bool PathManager::IsValidRecording(const std::vector<Vector3>& points, std::int32_t lastIndex) {
    if (points.size() < 2 || points.front() == points.back()) return false;
    if (lastIndex <= 1 || static_cast<std::size_t>(lastIndex) >= points.size()) return false;
    // The kept part must give a direction at both ends: A and B apart.
    return points.front() != points[static_cast<std::size_t>(lastIndex)];
}

bool PathManager::FinalizePath(ParallelType type, const std::string& pathName) {
    if (!newRefLine) return false;
    pathCreation = false;
    bool kept = false;
    if (type != ParallelType::none && IsValidRecording(*recordedPoints, newRefLine->lastIndex)) {
        const auto last = recordedPoints->begin() + newRefLine->lastIndex + 1;
        std::vector<Vector3> points;
        if (type == ParallelType::straight)
            points = {recordedPoints->front(), *(last - 1)};
        else
            points.assign(recordedPoints->begin(), last);
        auto finished = std::make_shared<std::vector<Vector3>>(Utils::PathExtrapolation(points, lineExtrapolation));
        // The drawing simplifies its own list; the line keeps what the drawing shows.
        if (PathObject* drawn = newRefLine->GetPathObject()) {
            drawn->SetPoints(finished);
            drawn->FinishPath();
        }
        auto line = std::make_shared<ReferencePath>();
        line->mainPath = std::make_shared<const std::vector<Vector3>>(std::move(*finished));
        line->markerAPoint = newRefLine->markerAPoint;
        line->markerBPoint = newRefLine->markerBPoint;
        line->pathName = pathName;
        refLines.push_back(std::move(line));
        kept = true;
    }
    DropRecording();
    Notify(&IPathManagerListener::OnRecordingChanged);
    if (kept) Notify(&IPathManagerListener::OnRefLinesChanged);
    return kept;
}

// --- Lines from points -----------------------------------------------------------------------------

PathManager::LineError PathManager::CreateReferenceLine(std::span<const Vector3> pathPoints, const std::string& name) {
    LineError error = LineError::none;
    std::vector<Vector3> points;
    points.reserve(pathPoints.size());
    if (name.empty()) error = LineError::noName;
    for (std::size_t i = 0; i < pathPoints.size() && error == LineError::none; ++i) {
        const Vector3 p = pathPoints[i];
        if (!IsFinite(p))
            error = LineError::notFinite;
        else if (!(std::hypot(double(p.x), double(p.y), double(p.z)) <= maxCoordinateDistance))
            error = LineError::tooFar;
        else if (points.empty() || points.back() != p)
            // A repeated point would give the extension no direction.
            points.push_back(p);
    }
    if (error == LineError::none && points.size() < 2) error = LineError::tooFewPoints;
    if (error != LineError::none) {
        Log::Warning(std::string("PathManager: line not created - ") + LineErrorText(error));
        return error;
    }
    auto line = std::make_shared<ReferencePath>();
    line->mainPath = std::make_shared<const std::vector<Vector3>>(Utils::PathExtrapolation(points, lineExtrapolation));
    line->markerAPoint = pathPoints.front();
    line->markerBPoint = pathPoints.back();
    line->pathName = name;
    refLines.push_back(std::move(line));
    Notify(&IPathManagerListener::OnRefLinesChanged);
    return LineError::none;
}

const char* PathManager::LineErrorText(LineError error) {
    switch (error) {
    case LineError::none: return "no error";
    case LineError::noName: return "the line has no name";
    case LineError::tooFewPoints: return "the line needs two different points";
    case LineError::notFinite: return "a coordinate is not a number";
    case LineError::tooFar: return "a point lies more than 100 km from the work's origin";
    }
    return "unknown error";
}

// --- Grid shift ------------------------------------------------------------------------------------

float PathManager::CenteringOffset(float signedDistance, float sideShift, float spacing, DirectionType direction) {
    const float shifted = signedDistance + (direction == DirectionType::same ? sideShift : -sideShift);
    float r = std::fmod(shifted, spacing);
    if (r < 0.0f) r += spacing;
    return std::clamp(r, 0.0f, spacing);
}

float PathManager::CalculateRefLineOffset() const {
    if (!currRefLine || !HasPose()) return 0.0f;
    return CenteringOffset(SignedDistanceFromRefLine(), actuator->GetSideShift(), actuator->GetOverlayedWorkingWidth(),
                           GetVehicleDirectionToRefLine());
}

void PathManager::TriggerRefLineOffset() {
    if (!currRefLine) return;
    const float x = CalculateRefLineOffset();
    if (!(x > offsetLowLimit)) return;
    currRefLine->offset = x;
    Select(currRefLine);
    Notify(&IPathManagerListener::OnOffsetChanged);
}

void PathManager::ClearRefLineOffset() {
    if (!currRefLine) return;
    currRefLine->offset = 0.0f;
    Select(currRefLine);
    Notify(&IPathManagerListener::OnOffsetChanged);
}

// --- Parallel lines --------------------------------------------------------------------------------

float PathManager::ParallelDistance(std::int32_t order, float offset, float sideShift, float spacing,
                                    DirectionType direction) {
    return (direction == DirectionType::same ? -sideShift : sideShift) + spacing * static_cast<float>(order) + offset;
}

std::int32_t PathManager::LineNumber(float signedDistance, float offset, float sideShift, float spacing,
                                     DirectionType direction) {
    const float shifted = signedDistance - offset + (direction == DirectionType::same ? sideShift : -sideShift);
    // Halves round to even (the default rounding mode).
    const float n = std::nearbyint(shifted / spacing);
    if (!std::isfinite(n)) return 0;
    return static_cast<std::int32_t>(std::clamp(n, -1.0e9f, 1.0e9f));
}

void PathManager::GenerateParallelFrom(std::vector<ParallelPath>& resultPaths, const Points& mainPath, float spacing,
                                       float sideShift, float offset, Vector3 front, std::int32_t order,
                                       DirectionType parallelDirection) {
    if (!mainPath || mainPath->size() < 2) return;
    if (sideShift == 0.0f && order == 0 && offset == 0.0f) {
        resultPaths.push_back({0, mainPath});
        return;
    }
    const float b = ParallelDistance(order, offset, sideShift, spacing, parallelDirection);
    if (std::fabs(b) < onReferenceLineDistance) {
        // The line lies on the reference line itself, as far as the offset grid can tell.
        resultPaths.push_back({order, mainPath});
        return;
    }
    std::vector<std::vector<Vector3>> lines;
    Utils::GetOffsetPolyline(lines, *mainPath, std::fabs(b));
    for (std::vector<Vector3>& line : lines) {
        const SideType side = GetLineSideOfOtherLine(line, *mainPath, front);
        if ((b >= 0.0f && side == SideType::right) || (b < 0.0f && side == SideType::left))
            resultPaths.push_back({order, std::make_shared<const std::vector<Vector3>>(std::move(line))});
    }
}

void PathManager::GenerateParallel(std::vector<ParallelPath>& resultPaths, std::int32_t order,
                                   DirectionType parallelDirection) const {
    if (!HasPose() || !currRefLine) return;
    GenerateParallelFrom(resultPaths, currRefLine->mainPath, actuator->GetOverlayedWorkingWidth(),
                         actuator->GetSideShift(), currRefLine->offset, FrontAxle(), order, parallelDirection);
}

PathManager::WorkerResult PathManager::BuildParallel(const WorkerInput& input) {
    WorkerResult result;
    result.factor = input.factor;
    result.generation = input.generation;
    for (int i = -cacheWindow; i <= cacheWindow; ++i) {
        const std::int32_t order = input.factor + i;
        if (std::find(input.cachedOrders.begin(), input.cachedOrders.end(), order) != input.cachedOrders.end()) continue;
        GenerateParallelFrom(result.paths, input.mainPath, input.spacing, input.sideShift, input.offset, input.front,
                             order, input.direction);
    }
    return result;
}

void PathManager::StartWorker(std::int32_t factor) {
    WorkerInput input;
    input.mainPath = currRefLine->mainPath;
    input.spacing = actuator->GetOverlayedWorkingWidth();
    input.sideShift = actuator->GetSideShift();
    input.offset = currRefLine->offset;
    input.front = FrontAxle();
    input.direction = GetVehicleDirectionToRefLine();
    input.factor = factor;
    for (const ParallelPath& path : parallelPathList) input.cachedOrders.push_back(path.order);
    input.generation = generation;

    worker.Start([input = std::move(input)] { return BuildParallel(input); });
}

void PathManager::CollectWorker(bool wait) {
    std::optional<WorkerResult> collected = worker.Collect(wait);
    if (!collected) return;
    WorkerResult result = std::move(*collected);
    if (result.generation != generation) return;
    for (ParallelPath& path : result.paths) parallelPathList.push_back(std::move(path));
    currFactor = result.factor;
}

void PathManager::WaitForWorker() { CollectWorker(true); }

// --- Measurements ----------------------------------------------------------------------------------

bool PathManager::HasPose() const { return vehicle != nullptr && actuator != nullptr; }

Vector3 PathManager::FrontAxle() const { return Utils::projectToXZ(vehicle->GetFrontAxlePosition()); }

Vector3 PathManager::WorkingPoint() const {
    const Vector3 c = Utils::projectToXZ(vehicle->currPivotPosition);
    const float s = actuator->GetSideShift();
    if (std::fabs(s) < 0.01f) return c;
    const float theta = vehicle->GetRotation().y * static_cast<float>(Utils::DegToRad);
    return {c.x + s * std::cos(theta), 0.0f, c.z - s * std::sin(theta)};
}

float PathManager::GetDistanceFromRefLine() const {
    if (!currRefLine || !currRefLine->mainPath || !vehicle) return 0.0f;
    const Vector3 f = FrontAxle();
    return Vector3::Distance(f, Utils::ClosestPointInPath(*currRefLine->mainPath, f));
}

float PathManager::SignedDistanceFromRefLine() const {
    const float d = GetDistanceFromRefLine();
    return GetVehicleSideOfRefLine() == SideType::left ? -d : d;
}

PathManager::SideType PathManager::GetVehicleSideOfRefLine() const {
    if (!currRefLine || !currRefLine->mainPath || currRefLine->mainPath->size() < 2 || !vehicle) return SideType::none;
    return Utils::DeduceSideOfPath(*currRefLine->mainPath, FrontAxle()) >= 0 ? SideType::right : SideType::left;
}

PathManager::DirectionType PathManager::GetVehicleDirectionToRefLine() const {
    if (!currRefLine || !currRefLine->mainPath || currRefLine->mainPath->size() < 2 || !vehicle)
        return DirectionType::none;
    const Vector3 forward = vehicle->GetFrontAxlePosition() - vehicle->GetBackAxlePosition();
    const Vector3 lineDirection = Utils::PathDirectionInPoint(*currRefLine->mainPath, FrontAxle());
    const float a = Vector3::SignedAngle(forward, lineDirection, Vector3::up());
    return a >= -90.0f && a < 90.0f ? DirectionType::same : DirectionType::opposite;
}

PathManager::SideType PathManager::GetLineSideOfOtherLine(std::span<const Vector3> testedLine,
                                                          std::span<const Vector3> otherLine, Vector3 sideRefPoint) {
    if (testedLine.size() < 2 || otherLine.size() < 2) return SideType::none;
    const Vector3 c = Utils::ClosestPointInPath(testedLine, Utils::projectToXZ(sideRefPoint));
    return Utils::DeduceSideOfPath(otherLine, c) >= 0 ? SideType::right : SideType::left;
}

float PathManager::DistanceFromClosestPath(Vector3 refPoint, Vector3 heading) const {
    if (!hasClosestPath || !closestPath.points || closestPath.points->size() < 2) return 0.0f;
    const Vector3 v = Utils::ClosestPointInPath(*closestPath.points, refPoint) - refPoint;
    const float sign = engine::Mathf::Sign(Vector3::SignedAngle(v, heading, Vector3::up()));
    return v.magnitude() * sign;
}

float PathManager::GetFrontDistanceFromClosestPath() const {
    if (!vehicle) return 0.0f;
    const Vector3 front = vehicle->GetRealFrontAxlePosition();
    const Vector3 back = vehicle->GetRealBackAxlePosition();
    return DistanceFromClosestPath(Utils::projectToXZ(front), Utils::projectToXZ(front - back));
}

float PathManager::GetPivotDistanceFromClosestPath() const {
    if (!vehicle) return 0.0f;
    const Vector3 heading = vehicle->GetFrontAxlePosition() - vehicle->GetBackAxlePosition();
    return DistanceFromClosestPath(Utils::projectToXZ(vehicle->GetRealPivotPointPosition()),
                                   Utils::projectToXZ(heading));
}

// --- Per-frame step --------------------------------------------------------------------------------

std::int32_t PathManager::CalculateNewFactor() {
    const SideType side = GetVehicleSideOfRefLine();
    const DirectionType dir = GetVehicleDirectionToRefLine();
    if (side != vehicleLocation || dir != vehicleDirection) {
        // The cached lines were picked for the other side or made for the other direction.
        parallelPathList.clear();
        vehicleLocation = side;
        vehicleDirection = dir;
    }
    const float d = GetDistanceFromRefLine();
    return LineNumber(side == SideType::left ? -d : d, currRefLine->offset, actuator->GetSideShift(),
                      actuator->GetOverlayedWorkingWidth(), dir);
}

void PathManager::DestroyFollowedDrawing() {
    const std::shared_ptr<engine::Node> drawnNode = closestPathNode.lock();
    if (drawnNode && !drawnNode->destroyed() && closestPathObj) closestPathObj->Destroy();
    closestPathObj = nullptr;
    closestPathNode.reset();
}

void PathManager::SortByDistance(std::vector<ParallelPath>& paths, Vector3 front) {
    struct Key {
        float distance;
        std::size_t index;
    };
    std::vector<Key> keys;
    keys.reserve(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i)
        keys.push_back({Vector3::Distance(front, Utils::ClosestPointInPath(*paths[i].points, front)), i});
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.distance < b.distance; });
    std::vector<ParallelPath> sorted;
    sorted.reserve(paths.size());
    for (const Key& key : keys) sorted.push_back(std::move(paths[key.index]));
    paths = std::move(sorted);
}

void PathManager::SortAndDrawFollowed() {
    if (parallelPathList.empty()) return;
    SortByDistance(parallelPathList, FrontAxle());

    ParallelPath& first = parallelPathList.front();
    const std::shared_ptr<engine::Node> drawnNode = closestPathNode.lock();
    const bool drawn = drawnNode && !drawnNode->destroyed() && closestPathObj;
    const bool changed = !hasClosestPath || first.points != closestPath.points;
    if (!changed && drawn) return;

    if (!drawn) {
        closestPathObj = PathObject::Init(node());
        closestPathNode = closestPathObj ? closestPathObj->node().weak() : std::weak_ptr<engine::Node>();
    }
    if (closestPathObj) {
        closestPathObj->SetPathSortingOrder(Utils::lineRefLineFollowedOrder);
        closestPathObj->SetPoints(std::make_shared<std::vector<Vector3>>(*first.points));
        closestPathObj->FinishPath();
        closestPathObj->SetColor(Utils::refLineFollowedColor);
        // The followed line is what the drawing keeps; the cache entry takes the same list, whole.
        if (closestPathObj->GetPoints()->size() != first.points->size())
            first.points = std::make_shared<const std::vector<Vector3>>(*closestPathObj->GetPoints());
    }
    const bool orderChanged = !hasClosestPath || closestPath.order != first.order || first.points != closestPath.points;
    closestPath = first;
    hasClosestPath = true;
    if (orderChanged) Notify(&IPathManagerListener::OnFollowedLineChanged);
}

void PathManager::PruneCache() {
    if (parallelPathList.size() <= 3) return;
    const std::int32_t kept[3] = {std::abs(parallelPathList[0].order), std::abs(parallelPathList[1].order),
                                  std::abs(parallelPathList[2].order)};
    std::size_t out = 3;
    for (std::size_t i = 3; i < parallelPathList.size(); ++i) {
        const std::int32_t a = std::abs(parallelPathList[i].order);
        if (a == kept[0] || a == kept[1] || a == kept[2]) parallelPathList[out++] = std::move(parallelPathList[i]);
    }
    parallelPathList.resize(out);
}

UIMarker* PathManager::AddLabel(Vector3 point, const std::string& text) const {
    return UIMarkerManager::self ? UIMarkerManager::self->AddMarker(point, text, Utils::refLineOriginColor) : nullptr;
}

void PathManager::RemoveLabel(UIMarker*& marker) {
    if (marker && UIMarkerManager::self) UIMarkerManager::self->RemoveMarker(marker);
    marker = nullptr;
}

void PathManager::PlaceNumberMarker() {
    if (parallelPathList.empty()) return;
    const ParallelPath& first = parallelPathList.front();
    if (!lineNumberMarker && UIMarkerManager::self) {
        lineNumberMarker = UIMarkerManager::self->AddMarker(Vector3(), "", engine::Color(0.0f, 0.0f, 0.0f, 0.0f));
        if (lineNumberMarker) lineNumberMarker->SetHeight(0.0f);
    }
    if (!lineNumberMarker) return;
    const Vector3 front = FrontAxle();
    const Vector3 forward = Utils::projectToXZ(vehicle->GetFrontAxlePosition() - vehicle->GetBackAxlePosition()).normalized();
    lineNumberMarker->SetPosition(Utils::ClosestPointInPath(*first.points, front + forward * markerAheadDistance));
    std::string text = std::to_string(first.order);
    text.insert(text.begin(), '#');
    lineNumberMarker->SetText(text);
}

void PathManager::Update() {
    if (pathCreation) RecordPoint();
    CollectWorker(false);
    if (!currRefLine || worker.Running() || !HasPose()) return;
    if (!currRefLine->mainPath || currRefLine->mainPath->size() < 2) return;
    SortAndDrawFollowed();
    PruneCache();
    const std::int32_t n = CalculateNewFactor();
    if (n != currFactor || parallelPathList.empty()) StartWorker(n);
    PlaceNumberMarker();
}

void PathManager::OnDestroy() {
    CollectWorker(true);
    // The drawings are this node's children and go with it (possibly gone already): they are
    // forgotten, not destroyed. The labels belong to the screen's label manager.
    closestPathObj = nullptr;
    closestPathNode.reset();
    auto forget = [this](ReferencePath& line) {
        line.ReleaseDrawing();
        RemoveLabel(line.markerA);
        RemoveLabel(line.markerB);
        line.state = false;
    };
    if (newRefLine) forget(*newRefLine);
    for (const auto& line : refLines) forget(*line);
    RemoveLabel(lineNumberMarker);
    newRefLine.reset();
    recordedPoints.reset();
    pathCreation = false;
    parallelPathList.clear();
    closestPath = {};
    hasClosestPath = false;
    listeners.clear();
}

}  // namespace tarvisk
