#include "field/PointsManager.h"

#include "engine/Engine.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/math/Plane.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "guidance/Utils.h"

#include <algorithm>
#include <cmath>

namespace tarvisk {

namespace {
bool Finite(engine::Vector3 p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
}  // namespace

PointsManager::~PointsManager() = default;

PointsManager::PointError PointsManager::AddPoint(const std::string& name, Vector3 position) {
    if (PointExists(name)) return PointError::nameTaken;
    if (!Finite(position)) return PointError::notFinite;
    pointObjectList.push_back(std::make_unique<PointObject>(position, name));
    return PointError::none;
}

std::vector<std::string> PointsManager::GetAllNames() const {
    std::vector<std::string> names;
    names.reserve(pointObjectList.size());
    for (const auto& point : pointObjectList) names.push_back(point->name);
    return names;
}

const PointObject* PointsManager::Find(std::string_view name) const {
    for (const auto& point : pointObjectList)
        if (point->name == name) return point.get();
    return nullptr;
}

bool PointsManager::PointExists(std::string_view name) const { return Find(name) != nullptr; }

void PointsManager::RemovePoint(std::string_view name) {
    for (auto& point : pointObjectList)
        if (point->name == name) point->Hide();
    std::erase_if(pointObjectList, [&](const auto& p) { return p->name == name; });
}

void PointsManager::SetPointState(std::string_view name, bool state) {
    for (auto& point : pointObjectList) {
        if (point->name != name) continue;
        if (state) {
            point->Show();
            point->SetColor(Utils::pointUnselectedColor);
        } else {
            point->Hide();
        }
    }
}

bool PointsManager::GetPointState(std::string_view name) const {
    const PointObject* point = Find(name);
    return point && point->state;
}

void PointsManager::UpdatePointColor(std::string_view name, bool selected) {
    for (auto& point : pointObjectList)
        if (point->name == name) point->SetColor(selected ? Utils::pointSelectedColor : Utils::pointUnselectedColor);
}

PointsManager::Vector3 PointsManager::GetPointPosition(std::string_view name) const {
    const PointObject* point = Find(name);
    return point ? point->position : Vector3::zero();
}

void PointsManager::StartCatching() {
    newPoint.Hide();
    newPoint.position = Vector3::zero();
    catchingPoint = true;
}

void PointsManager::PlaneHit() {
    if (!catchingPoint) return;
    engine::Scene& scene = node().scene();
    const engine::Camera* camera = scene.mainCamera();
    if (!camera || !scene.engine()) return;
    const engine::Ray ray = camera->ScreenPointToRay(scene.engine()->input().mousePosition());
    const engine::Plane hitPlane(Vector3::up(), Vector3::zero());
    float enter = 0.0f;
    if (!hitPlane.Raycast(ray, enter)) return;
    ShowCoughtPoint(ray.GetPoint(enter));
}

void PointsManager::ShowCoughtPoint(Vector3 position) {
    if (!Finite(position)) return;
    newPoint.SetPosition(position);
    newPoint.Show();
    newPoint.SetColor(Utils::pointCreationColor);
    if (interfaceHandler) interfaceHandler->OnPointSelected(position);
}

void PointsManager::CoughtPointName(const std::string& name) { newPoint.SetName(name); }

void PointsManager::CancelCatching() {
    newPoint.Hide();
    catchingPoint = false;
}

PointsManager::PointError PointsManager::AcceptCoughtPoint() {
    const bool placed = newPoint.state;
    CancelCatching();
    if (!placed) return PointError::notFinite;
    return AddPoint(newPoint.name, newPoint.position);
}

std::vector<SerializablePointObject> PointsManager::SerializePointObjects() const {
    std::vector<SerializablePointObject> records;
    records.reserve(pointObjectList.size());
    for (const auto& point : pointObjectList) records.push_back({point->position, point->name});
    return records;
}

void PointsManager::DeserializePointObjects(const std::vector<SerializablePointObject>& list) {
    for (auto& point : pointObjectList) point->Hide();
    pointObjectList.clear();
    for (const SerializablePointObject& record : list) {
        const std::string name = record.name.value_or(std::string());
        if (AddPoint(name, record.position) != PointError::none)
            engine::Log::Warning("PointsManager: the stored point '" + name + "' was left out (" +
                                 (PointExists(name) ? "its name is taken" : "its position is not a number") + ")");
    }
}

void PointsManager::OnDestroy() {
    // The labels go with the screen's label manager; forget them first.
    for (auto& point : pointObjectList) point->Hide();
    newPoint.Hide();
}

}  // namespace tarvisk
