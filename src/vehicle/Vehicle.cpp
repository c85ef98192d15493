#include "vehicle/Vehicle.h"

#include <algorithm>
#include <optional>
#include <string>

#include "engine/Engine.h"
#include "engine/log/Log.h"
#include "engine/math/Mathf.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "settings/Settings.h"
#include "settings/WorkConfiguration.h"
#include "vehicle/VehicleModel.h"
#include "vehicle/VehicleTemplates.h"

namespace tarvisk {

using engine::Log;
using engine::Mathf;
using engine::Quaternion;
using engine::Vector3;

namespace {

Quaternion HeadingRotation(float heading) { return Quaternion::AngleAxis(heading, Vector3::up()); }

}  // namespace

Vehicle::Vehicle(const WorkConfiguration& config, std::int32_t view)
    : vehicleType(config.vehicleType), wheelBase(config.wheelBase), vehicleView(view) {}

Vehicle* Vehicle::Create(engine::Node& parent, const Settings& settings) {
    if (settings.ArchiveMode()) return nullptr;
    engine::Node& node = parent.scene().CreateNode("Vehicle", &parent);
    return &node.AddComponent<Vehicle>(*settings.WorkConfiguration(), settings.VehicleView());
}

void Vehicle::Awake() {
    if (engine::Engine* e = node().scene().engine()) clock = &e->clock();
    rigidBody = node().GetComponent<engine::RigidBody>();
    if (!rigidBody) rigidBody = &node().AddComponent<engine::RigidBody>();
    // Moved by the movement queue only; the implement's joint hangs on it.
    rigidBody->isKinematic = true;
    rigidBody->useGravity = false;
    {
        std::lock_guard lock(poseLock);
        lastRealPosition = Vector3::zero();
    }
    currPivotPosition = node().position();
    currPivotRotation = node().rotation();
    MakeModel();
}

void Vehicle::MakeModel() {
    const char* templateName = nullptr;
    switch (static_cast<VehicleType>(vehicleType)) {
        case VehicleType::backPivot: templateName = tractorTemplate; break;
        case VehicleType::frontPivot: templateName = harvesterTemplate; break;
        default: Log::Error("Unknown vehicle type value: " + std::to_string(vehicleType)); break;
    }
    engine::Scene& scene = node().scene();
    engine::Node* model = nullptr;
    if (templateName) {
        if (!scene.templates().Has(templateName)) VehicleTemplates::RegisterTemplates(scene.templates());
        model = scene.Instantiate(templateName, &node());
    }
    if (!model) {
        Log::Error("Vehicle model object did not instantiated");
        return;
    }
    model->SetLocalPositionAndRotation(Vector3::zero(), Quaternion::identity());
    if (static_cast<ModelView>(vehicleView) == ModelView::view2D) model->SetLocalScale({1.0f, model2DHeight, 1.0f});
    vehicleModel = model->GetComponent<VehicleModel>();
    if (!vehicleModel) vehicleModel = &model->AddComponent<VehicleModel>();
}

void Vehicle::SetRealPositionAndHeading(Vector3 p, float heading, float deltaTime) {
    // Stream order (east, north, height) to world axes (east, height, north).
    const Vector3 real{p.x, p.z, p.y};
    const double now = clock ? clock->Now() : 0.0;
    std::lock_guard lock(poseLock);
    const Vector3 v = (real - lastRealPosition) / deltaTime;
    // A NaN speed (0/0: a repeated sample without time) counts as a jump as well.
    const bool jump = deltaTime < epsilonTime || !(v.magnitude() <= teleportSpeed);
    teleport = jump;
    if (!jump) {
        std::lock_guard velocity(velocityLock);
        velocityList.push_back({v, now});
    }
    movementQueue.push_back({{real.x, modelY, real.z}, heading, deltaTime});
    lastRealHeading = heading;
    lastRealPosition = real;
    lastRealTime = now;
}

Vehicle::RealPose Vehicle::GetRealPose() const {
    std::lock_guard lock(poseLock);
    return {lastRealPosition, lastRealHeading, teleport, lastRealTime};
}

Vector3 Vehicle::GetRealPivotPointPosition() const { return GetRealPose().position; }

float Vehicle::GetRealHeading() const { return GetRealPose().heading; }

Quaternion Vehicle::GetRealRotation() const { return HeadingRotation(GetRealHeading()); }

bool Vehicle::isTeleportation() const { return GetRealPose().teleport; }

Vector3 Vehicle::BackAxle(Vector3 pivot, Quaternion rotation) const {
    switch (static_cast<VehicleType>(vehicleType)) {
        case VehicleType::backPivot: return pivot;
        case VehicleType::frontPivot: return pivot - rotation * Vector3(0, 0, wheelBase);
    }
    return Vector3::zero();
}

Vector3 Vehicle::FrontAxle(Vector3 pivot, Quaternion rotation) const {
    switch (static_cast<VehicleType>(vehicleType)) {
        case VehicleType::frontPivot: return pivot;
        case VehicleType::backPivot: return pivot + rotation * Vector3(0, 0, wheelBase);
    }
    return Vector3::zero();
}

Vector3 Vehicle::GetRealBackAxlePosition() const {
    const RealPose pose = GetRealPose();
    return BackAxle(pose.position, HeadingRotation(pose.heading));
}

Vector3 Vehicle::GetRealFrontAxlePosition() const {
    const RealPose pose = GetRealPose();
    return FrontAxle(pose.position, HeadingRotation(pose.heading));
}

Vector3 Vehicle::GetBackAxlePosition() const { return BackAxle(currPivotPosition, currPivotRotation); }

Vector3 Vehicle::GetFrontAxlePosition() const { return FrontAxle(currPivotPosition, currPivotRotation); }

Vector3 Vehicle::GetRotation() const { return node().eulerAngles(); }

std::size_t Vehicle::GetMovementQueueSize() const {
    std::lock_guard lock(poseLock);
    return movementQueue.size();
}

void Vehicle::FixedUpdate() {
    ModelMovementData e;
    bool jump = false;
    std::size_t count = 0;
    {
        std::lock_guard lock(poseLock);
        if (movementQueue.empty()) return;
        count = movementQueue.size();
        if (count > queueLimit) movementQueue.erase(movementQueue.begin() + 1, movementQueue.end());
        e = movementQueue.front();
        jump = teleport;
    }
    if (count > queueLimit) Log::Warning("Queue size: " + std::to_string(count) + ", queue is cleared.");

    // The worker only appends, so the front entry is still e when the lock is taken again below.
    auto finish = [this](std::optional<float> keepWith) {
        std::lock_guard lock(poseLock);
        if (movementQueue.empty()) return;
        if (keepWith)
            movementQueue.front().deltaTime = *keepWith;
        else
            movementQueue.pop_front();
    };

    if (jump) {
        // The model pose follows the jump, so that axle positions do not stay behind at the old place
        // while the vehicle stands; a jump is no travel, so the distance and the wheels stay.
        const Quaternion rotation = HeadingRotation(e.heading);
        rigidBody->MovePosition(e.position);
        rigidBody->MoveRotation(rotation);
        currPivotPosition = e.position;
        currPivotRotation = rotation;
        ++modelJumps;
        finish(std::nullopt);
        return;
    }

    const float dt = node().scene().engine() ? node().scene().engine()->time().fixedDeltaTime : 0.02f;
    const Vector3 current = rigidBody->position();
    const float currentHeading = rigidBody->rotation().eulerAngles().y;
    const Vector3 next = Vector3::SmoothDamp(current, e.position, moveVelocity, e.deltaTime, dt);
    const float nextHeading = Mathf::SmoothDampAngle(currentHeading, e.heading, turnVelocity, e.deltaTime, dt);
    e.deltaTime -= dt;
    const float d = (next - current).magnitude();
    if (d >= epsilonDist && e.deltaTime > epsilonTime) {
        const Quaternion rotation = HeadingRotation(nextHeading);
        rigidBody->MovePosition(next);
        rigidBody->MoveRotation(rotation);
        currPivotPosition = next;
        currPivotRotation = rotation;
        if (vehicleModel) vehicleModel->RotateTyres(d);
        distanceTraveled += d;
        finish(e.deltaTime);
    } else {
        finish(std::nullopt);
    }
}

void Vehicle::Update() {
    if (clock) PruneVelocities(clock->Now());
}

void Vehicle::PruneVelocities(double now) {
    std::lock_guard lock(velocityLock);
    std::erase_if(velocityList, [now](const VelocitySample& s) { return now - s.timestamp > velocityAveragingTime; });
}

Vector3 Vehicle::GetVelocity() const {
    const double now = clock ? clock->Now() : 0.0;
    std::lock_guard lock(velocityLock);
    Vector3 sum;
    int count = 0;
    for (const VelocitySample& s : velocityList) {
        // Samples the next frame will prune are no longer part of the mean.
        if (clock && now - s.timestamp > velocityAveragingTime) continue;
        sum += s.data;
        ++count;
    }
    return count ? sum / static_cast<float>(count) : Vector3::zero();
}

}  // namespace tarvisk
