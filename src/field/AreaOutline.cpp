#include "field/AreaOutline.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "coverage/Actuator.h"
#include "engine/Engine.h"
#include "engine/log/Log.h"
#include "engine/math/LineUtility.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "field/FieldBoundary.h"
#include "field/StandbyBoundary.h"
#include "guidance/Utils.h"

namespace tarvisk {

namespace {

using Vector3 = engine::Vector3;

bool Blank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
}

bool Finite(const Vector3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Orientation of (a, b, c) in the ground plane, in doubles.
double Cross(const Vector3& a, const Vector3& b, const Vector3& c) {
    return (static_cast<double>(b.x) - a.x) * (static_cast<double>(c.z) - a.z) -
           (static_cast<double>(b.z) - a.z) * (static_cast<double>(c.x) - a.x);
}

bool SegmentsCross(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d) {
    const double d1 = Cross(c, d, a), d2 = Cross(c, d, b), d3 = Cross(a, b, c), d4 = Cross(a, b, d);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

float AbsoluteArea(std::span<const Vector3> points) {
    return static_cast<float>(std::fabs(Utils::GetPolygonArea(points)));
}

}  // namespace

AreaOutline::AreaOutline() = default;
AreaOutline::~AreaOutline() = default;

// --- Recording -------------------------------------------------------------------------------------

void AreaOutline::StartComputation() {
    if (newArea) return;
    // A recording starts from nothing: no track or outline of an earlier one may leak into it.
    worker.Wait();
    computationDone = true;
    edge.clear();
    outlineModel.clear();
    areaValueModel = 0.0f;
    lastModelPos = Vector3(std::numeric_limits<float>::max(), 0.0f, 0.0f);
    newArea = std::make_unique<AreaObject>();
    newArea->ShowTrack(node(), outlineModel, false);
    TrackStep();
    refreshClock = 0.0f;
    pathCreation = true;
    SetMarkers(markerRecording);
}

void AreaOutline::PauseComputation() {
    if (!newArea) return;
    pathCreation = false;
    WaitForWorker();
    TrackStep();
    Apply(Compute(edge));
    SetMarkers(markerPaused);
}

void AreaOutline::ResumeComputation() {
    if (!newArea) return;
    pathCreation = true;
    refreshClock = 0.0f;
    SetMarkers(markerRecording);
}

bool AreaOutline::StopComputation(const std::optional<std::string>& name) {
    pathCreation = false;
    SetMarkers(markerPaused);
    if (!newArea) return false;
    // The outline of a computation still running is this recording's, never the next one's.
    WaitForWorker();
    bool kept = false;
    if (name && !Blank(*name) && !AreaExists(*name) && areaValueModel > 0.0f &&
        CheckOutline(outlineModel) == AreaError::none) {
        newArea->Hide();
        newArea->outlinePoints = std::make_shared<const std::vector<Vector3>>(outlineModel);
        newArea->area2DValue = areaValueModel;
        newArea->name = *name;
        areaObjectList.push_back(std::move(newArea));
        kept = true;
    }
    edge.clear();
    outlineModel.clear();
    areaValueModel = 0.0f;
    if (newArea) newArea->Hide();
    newArea.reset();
    return kept;
}

void AreaOutline::SetComputationSide(SideType side) {
    if (!actuator) return;
    if (currSide == SideType::noSide) actuator->SetMarkersColor(markerPaused);
    actuator->SetPinMarkers(side == SideType::leftSide, side == SideType::rightSide);
    currSide = side;
}

AreaOutline::CreationStateType AreaOutline::CreationState() const {
    if (!newArea) return CreationStateType::stopped;
    return pathCreation ? CreationStateType::ongoing : CreationStateType::paused;
}

float AreaOutline::GetOngoingPerimeter() const { return Utils::CalculatePerimeter(outlineModel); }

void AreaOutline::WaitForWorker() {
    if (std::optional<Computation> result = worker.Collect(true)) Apply(std::move(*result));
}

AreaOutline::Computation AreaOutline::Compute(std::vector<Vector3> track) {
    Computation c;
    c.taken = track.size();
    if (track.size() >= 2)
        engine::LineUtility::Simplify(track, simplifyTolerance, c.simplified);
    else
        c.simplified = std::move(track);
    const float a = c.simplified.empty() ? 0.0f : Utils::GetAreaOutlinePath(c.outline, c.simplified);
    // Halves to even in the default rounding mode.
    c.area = std::nearbyint(a);
    return c;
}

void AreaOutline::Apply(Computation&& result) {
    // The simplified track, then the points the main loop appended while the worker ran.
    std::vector<Vector3> merged = std::move(result.simplified);
    if (result.taken <= edge.size()) merged.insert(merged.end(), edge.begin() + static_cast<std::ptrdiff_t>(result.taken), edge.end());
    edge = std::move(merged);
    outlineModel = std::move(result.outline);
    areaValueModel = result.area;
    computationDone = true;
}

void AreaOutline::TrackStep() {
    if (actuator)
        RecordStep(actuator->GetModelPosition(), actuator->GetActuatorLeftEdge(), actuator->GetActuatorRightEdge());
}

void AreaOutline::RecordStep(Vector3 centre, Vector3 leftEdge, Vector3 rightEdge) {
    centre.y = 0.0f;
    if (Vector3::Distance(lastModelPos, centre) <= pointDis) return;
    lastModelPos = centre;
    Vector3 p;
    if (currSide == SideType::rightSide)
        p = rightEdge;
    else if (currSide == SideType::leftSide)
        p = leftEdge;
    else
        return;
    p.y = 0.0f;
    if (Finite(p)) edge.push_back(p);
}

void AreaOutline::Refresh() {
    if (newArea) newArea->ShowTrack(node(), outlineModel, areaValueModel > 0.0f);
    if (!worker.Running()) {
        computationDone = false;
        worker.Start([track = edge] { return Compute(track); });
    }
}

void AreaOutline::SetMarkers(engine::Color color) {
    if (actuator) actuator->SetMarkersColor(color);
}

void AreaOutline::Update() {
    if (std::optional<Computation> result = worker.Collect(false)) Apply(std::move(*result));
    if (!pathCreation || !newArea) return;
    TrackStep();
    engine::Engine* e = node().scene().engine();
    refreshClock += e ? static_cast<float>(e->time().deltaTime) : 0.0f;
    if (refreshClock >= updatePeriod) {
        refreshClock -= updatePeriod;
        Refresh();
    }
}

void AreaOutline::OnDestroy() {
    worker.Wait();
    pathCreation = false;
    // The drawings are under this node and go with it.
    if (newArea) newArea->Release();
    for (const auto& area : areaObjectList) area->Release();
    newArea.reset();
    areaObjectList.clear();
    boundary = nullptr;
}

// --- Areas -----------------------------------------------------------------------------------------

AreaOutline::AreaError AreaOutline::CheckOutline(std::span<const Vector3> points) {
    for (const Vector3& p : points)
        if (!Finite(p)) return AreaError::notFinite;
    // Distinct on the 1 cm grid the areas are measured on.
    std::vector<std::pair<long long, long long>> cells;
    for (const Vector3& p : points) cells.emplace_back(std::llround(p.x * 100.0), std::llround(p.z * 100.0));
    std::sort(cells.begin(), cells.end());
    cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
    if (cells.size() < 3) return AreaError::tooFewPoints;
    if (AbsoluteArea(points) <= 0.0f) return AreaError::noArea;
    return AreaError::none;
}

bool AreaOutline::SelfCrossing(std::span<const Vector3> points) {
    const std::size_t n = points.size();
    if (n < 4) return false;
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1) continue;
            if (SegmentsCross(points[i], points[(i + 1) % n], points[j], points[(j + 1) % n])) return true;
        }
    return false;
}

AreaObject* AreaOutline::Find(const std::string& name) const {
    for (const auto& area : areaObjectList)
        if (area->name == name) return area.get();
    return nullptr;
}

AreaOutline::AreaError AreaOutline::AddArea(const std::string& name, std::span<const Vector3> points) {
    if (Blank(name)) return AreaError::noName;
    if (AreaExists(name)) return AreaError::nameTaken;
    if (const AreaError error = CheckOutline(points); error != AreaError::none) return error;
    auto area = std::make_unique<AreaObject>();
    area->name = name;
    areaObjectList.push_back(std::move(area));
    return SetAreaPoints(name, points);
}

AreaOutline::AreaError AreaOutline::SetAreaPoints(const std::string& name, std::span<const Vector3> points) {
    if (!AreaExists(name)) return AreaError::noName;
    if (const AreaError error = CheckOutline(points); error != AreaError::none) return error;
    // A clockwise ring encloses as much as a counter-clockwise one.
    const float area = AbsoluteArea(points);
    for (const auto& a : areaObjectList) {
        if (a->name != name) continue;
        a->outlinePoints = std::make_shared<const std::vector<Vector3>>(points.begin(), points.end());
        a->area2DValue = area;
        a->area3DValue = area;
    }
    return AreaError::none;
}

bool AreaOutline::AreaExists(const std::string& name) const { return Find(name) != nullptr; }

void AreaOutline::RemoveArea(const std::string& name) {
    std::erase_if(areaObjectList, [&](const std::unique_ptr<AreaObject>& a) {
        if (a->name != name) return false;
        a->Hide();
        return true;
    });
}

void AreaOutline::SetAreaState(const std::string& name, bool state) {
    for (const auto& a : areaObjectList) {
        if (a->name != name) continue;
        if (state)
            a->Show(node());
        else
            a->Hide();
    }
}

bool AreaOutline::GetAreaState(const std::string& name) const {
    const AreaObject* a = Find(name);
    return a && a->state;
}

void AreaOutline::UpdateAreaColor(const std::string& name, bool selected) {
    for (const auto& a : areaObjectList)
        if (a->name == name) a->SetSelection(selected);
}

AreaObject::Points AreaOutline::GetAreaPoints(const std::string& name) const {
    const AreaObject* a = Find(name);
    return a ? a->outlinePoints : nullptr;
}

std::vector<std::string> AreaOutline::GetAllNames() const {
    std::vector<std::string> names;
    for (const auto& a : areaObjectList) names.push_back(a->name);
    return names;
}

float AreaOutline::GetComputedArea2DValue(const std::string& name) const {
    const AreaObject* a = Find(name);
    return a ? a->area2DValue : 0.0f;
}

float AreaOutline::GetComputedPerimeter(const std::string& name) const {
    const AreaObject* a = Find(name);
    return a ? Utils::CalculatePerimeter(*a->outlinePoints) : 0.0f;
}

Vector3 AreaOutline::GetAreaCenter(const std::string& name) const {
    const AreaObject* a = Find(name);
    return a ? Utils::GetCenterPoint(*a->outlinePoints) : Vector3::zero();
}

bool AreaOutline::SetAreaAsFieldBoundary(const std::string& name) {
    const AreaObject* a = Find(name);
    if (!a) return false;
    RemoveFieldBoundary();
    boundary = FieldBoundary::Init(node());
    if (!boundary) return false;
    const bool built = boundary->CreateBorder(a->outlinePoints);
    if (mainBoundary) StandbyBoundary::SetShown(*mainBoundary, false);
    engine::Log::Info("AreaOutline: field boundary " + name);
    return built;
}

void AreaOutline::RemoveFieldBoundary() {
    if (!boundary) return;
    boundary->Destroy();
    boundary = nullptr;
    if (mainBoundary) StandbyBoundary::SetShown(*mainBoundary, true);
}

std::optional<std::string> AreaOutline::GetBoundaryAreaName() const {
    if (!boundary) return std::nullopt;
    for (const auto& a : areaObjectList)
        if (a->outlinePoints == boundary->GetBorder()) return a->name;
    return std::nullopt;
}

std::vector<AreaOutline::Outline> AreaOutline::GetOutlines() const {
    std::vector<Outline> outlines;
    for (const auto& a : areaObjectList) outlines.push_back({a->name, *a->outlinePoints, {}});
    return outlines;
}

std::vector<SerializableAreaObject> AreaOutline::SerializeAreaObjects() const {
    std::vector<SerializableAreaObject> list;
    for (const auto& a : areaObjectList) {
        SerializableAreaObject r;
        r.outlinePoints = *a->outlinePoints;
        r.area2DValue = a->area2DValue;
        r.area3DValue = a->area3DValue;
        r.name = a->name;
        list.push_back(std::move(r));
    }
    return list;
}

void AreaOutline::DeserializeAreaObjects(const std::vector<SerializableAreaObject>& list) {
    RemoveFieldBoundary();
    for (const auto& a : areaObjectList) a->Hide();
    areaObjectList.clear();
    for (const SerializableAreaObject& r : list) {
        auto area = std::make_unique<AreaObject>();
        area->outlinePoints = std::make_shared<const std::vector<Vector3>>(r.outlinePoints.value_or(std::vector<Vector3>{}));
        // Files written before areas were absolute may hold a clockwise ring's negative area.
        area->area2DValue = std::fabs(r.area2DValue);
        area->area3DValue = std::fabs(r.area3DValue);
        area->name = r.name.value_or(std::string());
        areaObjectList.push_back(std::move(area));
    }
}

}  // namespace tarvisk
