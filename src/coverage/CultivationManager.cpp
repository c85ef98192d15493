#include "coverage/CultivationManager.h"

#include <cmath>
#include <limits>

#include "coverage/Actuator.h"
#include "coverage/CultivationObject.h"
#include "engine/Engine.h"
#include "engine/log/Log.h"
#include "engine/math/Ray.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "guidance/Utils.h"
#include "vehicle/Vehicle.h"

namespace tarvisk {

using engine::Log;

namespace {

// 3D travel over horizontal travel between two (x, z, height) positions; 1 without horizontal travel.
float SlopeGain(engine::Vector3 from, engine::Vector3 to) {
    const engine::Vector3 d = to - from;
    const float horizontal = std::sqrt(d.x * d.x + d.y * d.y);
    if (horizontal <= 1e-7f) return 1.0f;
    const float c = horizontal / d.magnitude();
    return c > 0.0f ? 1.0f / c : 0.0f;
}

}  // namespace

void CultivationManager::TakeCurrentPose() {
    if (actuator) {
        const Vector3 right = actuator->GetActuatorRightEdge();
        const Vector3 left = actuator->GetActuatorLeftEdge();
        prevEdges = {Vector3(right.x, areaPointY, right.z), Vector3(left.x, areaPointY, left.z)};
        prevRealPos = actuator->GetRealPosition();
    }
    seenJumps = JumpCount();
}

std::uint64_t CultivationManager::JumpCount() const { return vehicle ? vehicle->GetModelJumpCount() : seenJumps; }

void CultivationManager::StartCultivation() {
    TakeCurrentPose();
    lastWorkable.clear();
    cultivateActive = true;
    CreateNewCultivationObj();
}

void CultivationManager::StopCultivation() {
    cultivateActive = false;
    workEfficacy = 0.0f;
    if (!cultivationList.empty()) cultivationList.back()->FinalizePath();
}

void CultivationManager::RestartCultivation() {
    StopCultivation();
    StartCultivation();
}

float CultivationManager::GetCultivatedArea() const {
    float sum = 0.0f;
    for (const CultivationObject* pass : cultivationList) sum += pass->GetCultivatedArea();
    return sum;
}

std::vector<std::vector<CultivationManager::Vector3>> CultivationManager::GetFinishedPaths() const {
    std::vector<std::vector<Vector3>> paths;
    std::size_t count = cultivationList.size();
    if (cultivateActive && count > 0) --count;
    for (std::size_t i = 0; i < count; ++i)
        if (const auto& path = cultivationList[i]->GetPathPoints()) paths.push_back(*path);
    return paths;
}

void CultivationManager::RemoveTotalCultivation() {
    for (CultivationObject* pass : cultivationList) pass->Destroy();
    cultivationList.clear();
}

void CultivationManager::FlushData() {
    for (CultivationObject* pass : cultivationList) pass->FlushData();
}

std::vector<SerializableCultivationObject> CultivationManager::SerializeCultivationObjects() const {
    std::vector<SerializableCultivationObject> list;
    list.reserve(cultivationList.size());
    for (const CultivationObject* pass : cultivationList) {
        SerializableCultivationObject record;
        record.totalArea = pass->GetCultivatedArea();
        if (const auto path = pass->GetFlushedPathPoints()) record.pathPoints = *path;
        record.meshData = *pass->GetMeshData();
        list.push_back(std::move(record));
    }
    return list;
}

void CultivationManager::DeserializeCultivationObjects(const std::vector<SerializableCultivationObject>& list) {
    for (const SerializableCultivationObject& record : list) {
        CultivationObject* pass = CultivationObject::Init(node());
        if (!pass) return;
        pass->Restore(record.totalArea, record.meshData, record.pathPoints);
        cultivationList.push_back(pass);
    }
}

void CultivationManager::CreateNewCultivationObj() {
    if (!cultivationList.empty() && cultivationList.back()->totalArea == 0.0f) return;
    Log::Info("Creating new CultivationObject");
    if (CultivationObject* pass = CultivationObject::Init(node())) cultivationList.push_back(pass);
}

void CultivationManager::Update() {
    if (!actuator) return;
    RecordStep(actuator->GetActuatorRightEdge(), actuator->GetActuatorLeftEdge(), actuator->GetRealPosition(),
               JumpCount());
}

void CultivationManager::RecordStep(Vector3 rightEdge, Vector3 leftEdge, Vector3 realPos, std::uint64_t jumpCount) {
    const std::array<Vector3, 2> newEdges{Vector3(rightEdge.x, areaPointY, rightEdge.z),
                                          Vector3(leftEdge.x, areaPointY, leftEdge.z)};
    if (jumpCount != seenJumps || !cultivateActive) {
        // Nothing lies between the edges before a jump and after it: start again where the implement is.
        seenJumps = jumpCount;
        lastWorkable.clear();
        if (cultivateActive) {
            prevEdges = newEdges;
            prevRealPos = realPos;
        }
        return;
    }
    if (Vector3::Distance(newEdges[0], prevEdges[0]) < distLimit ||
        Vector3::Distance(newEdges[1], prevEdges[1]) < distLimit)
        return;
    UpdateArea(newEdges, realPos);
    if (canRestart && workEfficacy < restartLowLimit) {
        RestartCultivation();
        canRestart = false;
    } else if (workEfficacy >= restartHighLimit) {
        canRestart = true;
    }
}

bool CultivationManager::IsWorkable(float x, float z) const {
    engine::Engine* e = node().scene().engine();
    if (!e) return false;
    const auto hits = e->physics().RaycastAll(engine::Ray({x, rayHeight, z}, {0.0f, -1.0f, 0.0f}),
                                              std::numeric_limits<float>::max(),
                                              engine::PhysicsWorld::DefaultRaycastLayers);
    bool boundary = false;
    for (const auto& hit : hits) {
        if (!hit.collider) continue;
        const std::string& tag = hit.collider->tag();
        if (tag == Utils::tagCultivation || tag == Utils::tagExcludedArea) return false;
        boundary = boundary || tag == Utils::tagFieldBoundary;
    }
    return boundary;
}

void CultivationManager::UpdateArea(const std::array<Vector3, 2>& newEdges, Vector3 realPos) {
    if (cultivationList.empty()) {
        CreateNewCultivationObj();
        return;
    }
    const float gain = SlopeGain(prevRealPos, realPos);
    // Counted, not decremented by 0.01 per point, so that 75 of 100 points are exactly 0.75.
    int workable = 0;
    // Whole pieces of strip from line to line, merged across neighbouring points; where a point changed
    // between the two lines (the field's edge, an exclusion, earlier coverage), its piece starts or ends
    // where the change lies, so the strip meets the edge instead of stopping up to a step short of it or
    // reaching a step beyond it.
    std::vector<CultivationObject::Piece> pieces;
    const bool known = lastWorkable.size() == static_cast<std::size_t>(overlapPrecisionPoints);
    if (!known) lastWorkable.assign(static_cast<std::size_t>(overlapPrecisionPoints), 0);
    for (int i = 0; i < overlapPrecisionPoints; ++i) {
        const float t = static_cast<float>(i) * 0.01f + 0.005f;
        const Vector3 p = newEdges[0] + (newEdges[1] - newEdges[0]) * t;
        const bool now = IsWorkable(p.x, p.z);
        const bool before = known ? lastWorkable[static_cast<std::size_t>(i)] != 0 : now;
        lastWorkable[static_cast<std::size_t>(i)] = now ? 1 : 0;
        if (now) ++workable;
        if (!now && !before) continue;
        CultivationObject::Piece piece{t - 0.005f, t + 0.005f, 0.0f, 1.0f};
        if (now != before) {
            const Vector3 q = prevEdges[0] + (prevEdges[1] - prevEdges[0]) * t;
            const float at = Crossing(q, p, now);
            // Nothing workable found between the lines (driving back over one's own strip): no piece.
            if (now ? at >= 1.0f : at <= 0.0f) continue;
            (now ? piece.from : piece.to) = at;
        }
        CultivationObject::Piece* last = pieces.empty() ? nullptr : &pieces.back();
        const bool whole = piece.from == 0.0f && piece.to == 1.0f;
        if (last && whole && last->from == 0.0f && last->to == 1.0f && std::fabs(last->b - piece.a) < 1e-5f)
            last->b = piece.b;
        else
            pieces.push_back(piece);
    }
    workEfficacy = static_cast<float>(workable) / static_cast<float>(overlapPrecisionPoints);
    cultivationList.back()->UpdateArea(prevEdges, newEdges, gain, std::span<const CultivationObject::Piece>(pieces));
    prevRealPos = realPos;
    prevEdges = newEdges;
}

float CultivationManager::Crossing(Vector3 from, Vector3 to, bool workableAtNew) const {
    // The previous line itself is covered by the last strip, so only points strictly between are asked.
    // 1 (entry) or 0 (exit) when no point between was found on the workable side.
    float lo = 0.0f, hi = 1.0f;
    for (int step = 0; step < crossingSteps; ++step) {
        const float mid = 0.5f * (lo + hi);
        const Vector3 m = from + (to - from) * mid;
        if (IsWorkable(m.x, m.z) == workableAtNew)
            hi = mid;
        else
            lo = mid;
    }
    // The workable side of the crossing, so that no piece reaches over ground that is not.
    return workableAtNew ? hi : lo;
}

}  // namespace tarvisk
