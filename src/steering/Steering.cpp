#include "steering/Steering.h"

#include "engine/Engine.h"
#include "engine/controls/Button.h"
#include "engine/controls/Slider.h"
#include "engine/controls/Text.h"
#include "engine/log/Log.h"
#include "engine/scene/MeshFilter.h"
#include "engine/scene/MeshRenderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Primitives.h"
#include "engine/scene/Scene.h"
#include "guidance/PathObject.h"
#include "guidance/Utils.h"
#include "settings/Settings.h"
#include "steering/IWheelMotor.h"
#include "vehicle/Vehicle.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace tarvisk {

using engine::Log;
using engine::Node;

namespace {

constexpr std::uint32_t blockedMask = 1u << Steering::MOTOR_BLOCKED_BIT;

// Whole number nearest to the slider's value (halves to even), held within 32 bits.
std::int32_t ToFactor(float value) {
    const double rounded = std::nearbyint(static_cast<double>(value));
    constexpr double low = std::numeric_limits<std::int32_t>::min();
    constexpr double high = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(rounded < low ? low : (rounded > high ? high : rounded));
}

// The value in its shortest exact form ("10", "10.5"), as the log shows numbers.
std::string FormatValue(float value) {
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value);
    return std::string(text, written.ptr);
}

Node* LiveNode(const std::weak_ptr<Node>& node) {
    std::shared_ptr<Node> held = node.lock();
    return held && !held->destroyed() ? held.get() : nullptr;
}

}  // namespace

void Steering::Start() {
    if (settings && settings->ArchiveMode()) {
        archiveMode = true;
        if (ribbonButton) ribbonButton->SetVisible(false);
        return;
    }
    const std::int32_t ahead = settings ? settings->SteerAheadFactor() : 0;
    const std::int32_t aggressiveness = settings ? settings->SteerAggressivenessFactor() : 0;
    aheadDistanceFactor = ahead;
    aggressivenessFactor = aggressiveness;
    // Showing the stored values is no change by the driver: nothing to log or save.
    if (aheadDistanceSlider) aheadDistanceSlider->SetValueWithoutNotify(static_cast<float>(ahead));
    if (aggressivenessSlider) aggressivenessSlider->SetValueWithoutNotify(static_cast<float>(aggressiveness));
    if (aheadDistTextValue) aheadDistTextValue->SetText(std::to_string(ahead));
    if (aggressivenessTextValue) aggressivenessTextValue->SetText(std::to_string(aggressiveness));

    const std::weak_ptr<Steering*> self = anchor;
    if (ribbonButton) {
        ribbonButton->onClick.AddListener([self] {
            if (auto s = self.lock()) (*s)->HandleButtonClick();
        });
    }
    if (aheadDistanceSlider) {
        aheadDistanceSlider->onValueChanged.AddListener([self](float value) {
            if (auto s = self.lock()) (*s)->OnSliderAheadDisanceChange(value);
        });
    }
    if (aggressivenessSlider) {
        aggressivenessSlider->onValueChanged.AddListener([self](float value) {
            if (auto s = self.lock()) (*s)->OnSliderAggressivenessChange(value);
        });
    }
    RefreshIcon();
}

void Steering::Update() {
    if (Node* marker = LiveNode(aheadPointNode)) marker->SetPosition(GetAheadPointPosition());
    if (!asyncFlag.exchange(false)) return;
    // A worker call disengaged (or the motor came or went). An engagement made on the main loop since
    // then is newer and keeps its drawings.
    bool engaged;
    {
        std::lock_guard lock(steerMutex);
        engaged = currentState.load() == SteeringState::active;
        if (!engaged) followedPath.reset();
    }
    if (!engaged) TearDownDrawings();
    RefreshIcon();
}

void Steering::OnDestroy() {
    anchor.reset();
    TearDownDrawings();
}

void Steering::Steer() {
    if (archiveMode || !backend || !vehicle) return;
    std::shared_ptr<const Route> route;
    std::uint64_t seen;
    {
        std::lock_guard lock(steerMutex);
        if (currentState.load() != SteeringState::active || !followedPath) return;
        route = followedPath;
        seen = engagement;
    }
    const PursuitResult result = PurePursuit(*route->points, route->blocks, ReadPose(), aheadDistanceFactor.load());

    // Sent under the lock: a block or a disengagement that has been handled is never followed by an
    // angle, and an angle computed for an earlier engagement is dropped.
    std::lock_guard lock(steerMutex);
    if (currentState.load() != SteeringState::active || engagement != seen) return;
    const float command = play.Command(result.angle);
    lastPursuitAngle = result.angle;
    lastSteerAngle = command;
    aheadPointPosition = result.aheadPoint;
    backend->SendWheelAngle(command, aggressivenessFactor.load());
}

void Steering::SetHardwareAvailable(bool available) {
    if (archiveMode) return;
    {
        std::lock_guard lock(steerMutex);
        currentState = available ? SteeringState::blocked : SteeringState::disconnected;
        ++engagement;
    }
    asyncFlag = true;
}

void Steering::HandleWheelMotorStatus(std::uint32_t status) {
    if (archiveMode) return;
    const bool blocked = (status & blockedMask) != 0;
    {
        std::lock_guard lock(steerMutex);
        motorStatus = status;
        if (blocked) {
            currentState = SteeringState::blocked;
            ++engagement;
        }
    }
    if (!blocked) return;
    asyncFlag = true;
    Log::Info("Motor has been blocked!");
}

void Steering::HandleButtonClick() {
    if (archiveMode) return;
    switch (currentState.load()) {
    case SteeringState::active: Deactivate(); break;
    case SteeringState::blocked:
    case SteeringState::inactive: Activate(nullptr); break;
    case SteeringState::disconnected: break;
    }
    RefreshIcon();
}

SteeringState Steering::SteeringStart(Path path) {
    if (archiveMode) return currentState.load();
    SteeringState result = currentState.load();
    if (result != SteeringState::disconnected) result = Activate(std::move(path));
    RefreshIcon();
    return result;
}

void Steering::SteeringStop() {
    if (archiveMode || currentState.load() != SteeringState::active) return;
    Deactivate();
    RefreshIcon();
}

SteeringState Steering::Activate(Path path) {
    if (!path && closestPathSource) path = closestPathSource();
    // A single point gives no line to pursue (and no nearest point to fall back on).
    if (path && path->size() < 2) path.reset();
    std::shared_ptr<const Route> route;
    if (path) route = std::make_shared<const Route>(Route{path, BlockBoxes(*path)});

    if (auto* engine = node().scene().engine()) engine->timers().CancelAll(this);
    TearDownDrawings();
    SteeringState result;
    {
        std::lock_guard lock(steerMutex);
        // The motor may have gone since the caller looked: then there is nothing to engage.
        if (currentState.load() == SteeringState::disconnected) return SteeringState::disconnected;
        // Engaging acknowledges a block to the motor.
        motorStatus &= ~blockedMask;
        if (backend) backend->SendWheelMotorStatus(motorStatus);
        // From disengaged, the wheels stand where the driver left them: taken as straight ahead.
        if (currentState.load() != SteeringState::active) play = WheelPlayCompensator(motorPlay, Utils::maxSteerAngle);
        followedPath = route;
        ++engagement;
        result = path ? SteeringState::active : SteeringState::inactive;
        currentState = result;
    }
    if (path) Draw(*path);
    return result;
}

void Steering::Deactivate() {
    {
        std::lock_guard lock(steerMutex);
        if (currentState.load() == SteeringState::active) {
            currentState = SteeringState::inactive;
            followedPath.reset();
            ++engagement;
        }
    }
    if (auto* engine = node().scene().engine()) engine->timers().CancelAll(this);
    TearDownDrawings();
}

void Steering::Draw(const std::vector<Vector3>& path) {
    // The drawn line gets a copy: finishing simplifies its list in place, while the pursuit keeps
    // reading the unchanged snapshot on the worker thread.
    if (PathObject* line = PathObject::Init(node())) {
        line->SetPathSortingOrder(Utils::lineAutoSteerOrder);
        line->SetPoints(std::make_shared<std::vector<Vector3>>(path));
        line->FinishPath();
        line->SetColor(Utils::lineAutoSteerColor);
        pathNode = line->node().weak();
    }

    engine::Scene& scene = node().scene();
    Node* marker = scene.Instantiate(aheadPointTemplate, &node());
    if (!marker) {
        marker = &scene.CreateNode(aheadPointTemplate, &node());
        marker->AddComponent<engine::MeshFilter>(engine::Primitives::Sphere(0.5f));
        marker->AddComponent<engine::MeshRenderer>();
    }
    marker->SetPosition(Vector3::zero());
    marker->SetLocalScale(aheadPointScale);
    for (auto* renderer : marker->GetComponentsInChildren<engine::MeshRenderer>(true))
        renderer->material().SetColor(aheadPointColor);
    aheadPointNode = marker->weak();
}

void Steering::TearDownDrawings() {
    if (Node* line = LiveNode(pathNode)) {
        if (auto* path = line->GetComponent<PathObject>())
            path->Destroy();
        else
            line->Destroy();
    }
    pathNode.reset();
    if (Node* marker = LiveNode(aheadPointNode)) marker->Destroy();
    aheadPointNode.reset();
}

void Steering::RefreshIcon() {
    const auto setLongPress = [this](bool enabled) {
        longPressEnabled = enabled;
        if (setLongPressEnabled) setLongPressEnabled(enabled);
    };
    switch (currentState.load()) {
    case SteeringState::blocked:
    case SteeringState::inactive:
        if (ribbonButton) {
            ribbonButton->SetSprite(featureOffIcon);
            ribbonButton->SetInteractable(true);
        }
        setLongPress(true);
        break;
    case SteeringState::active:
        // Also clickable: an engagement made before a frame applied the motor's arrival must still be
        // one press away from disengaging.
        if (ribbonButton) {
            ribbonButton->SetSprite(featureOnIcon);
            ribbonButton->SetInteractable(true);
        }
        break;
    case SteeringState::disconnected:
        if (ribbonButton) {
            ribbonButton->SetSprite(featureDisabledIcon);
            ribbonButton->SetInteractable(false);
        }
        setLongPress(false);
        break;
    }
}

void Steering::OnSliderAheadDisanceChange(float value) {
    SetFactor(aheadDistanceFactor, aheadDistTextValue, "Ahead distance factor changed: ", value,
              &Settings::SetSteerAheadFactor);
}

void Steering::OnSliderAggressivenessChange(float value) {
    SetFactor(aggressivenessFactor, aggressivenessTextValue, "Aggressiveness factor changed: ", value,
              &Settings::SetSteerAggressivenessFactor);
}

void Steering::SetFactor(std::atomic<std::int32_t>& factor, engine::Text* label, const char* logText, float value,
                         void (Settings::*store)(std::int32_t)) {
    if (!std::isfinite(value)) return;
    const std::int32_t whole = ToFactor(value);
    factor = whole;
    if (label) label->SetText(std::to_string(whole));
    Log::Info(logText + FormatValue(value));
    if (settings) {
        (settings->*store)(whole);
        settings->Save();
    }
}

Steering::Pose Steering::ReadPose() const {
    const Vehicle::RealPose real = vehicle->GetRealPose();
    // Both axles from the one sample's pose, placed as the vehicle places them.
    const Vector3 ahead =
        engine::Quaternion::AngleAxis(real.heading, Vector3::up()) * Vector3(0.0f, 0.0f, vehicle->wheelBase);
    Pose pose{real.position, Vector3::zero(), Vector3::zero(), real.heading};
    switch (static_cast<Vehicle::VehicleType>(vehicle->vehicleType)) {
    case Vehicle::VehicleType::backPivot:
        pose.front = real.position + ahead;
        pose.back = real.position;
        break;
    case Vehicle::VehicleType::frontPivot:
        pose.front = real.position;
        pose.back = real.position - ahead;
        break;
    }
    return pose;
}

std::uint32_t Steering::GetMotorStatus() const {
    std::lock_guard lock(steerMutex);
    return motorStatus;
}

Steering::Vector3 Steering::GetAheadPointPosition() const {
    std::lock_guard lock(steerMutex);
    return aheadPointPosition;
}

Steering::Path Steering::GetFollowedPath() const {
    std::lock_guard lock(steerMutex);
    return followedPath ? followedPath->points : nullptr;
}

PathObject* Steering::GetPathObject() const {
    Node* line = LiveNode(pathNode);
    return line ? line->GetComponent<PathObject>() : nullptr;
}

engine::Node* Steering::GetAheadPointMarker() const { return LiveNode(aheadPointNode); }

}  // namespace tarvisk
