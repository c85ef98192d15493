#include "coverage/Actuator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "backend/BackendCom.h"
#include "coverage/CurtainObject.h"
#include "coverage/ImplementTemplates.h"
#include "coverage/PinMarker.h"
#include "engine/Engine.h"
#include "engine/math/Mathf.h"
#include "engine/physics/FixedJoint.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/services/ISoundPlayer.h"
#include "settings/Settings.h"
#include "settings/WorkConfiguration.h"
#include "vehicle/Vehicle.h"

namespace tarvisk {

using namespace engine;

Actuator::RelaySender Actuator::SendThrough(BackendCom& backendCom) {
    return [&backendCom](const std::vector<std::int32_t>& relays) { backendCom.SendSetRelays(relays); };
}

Actuator::Actuator(Vehicle& v, const Settings& s, RelaySender sender)
    : vehicle(&v), sendRelays(std::move(sender)), settings(s), vehicleNode(v.node().weak()) {}

Vehicle* Actuator::LiveVehicle() const {
    auto n = vehicleNode.lock();
    return n && !n->destroyed() ? vehicle : nullptr;
}

Actuator* Actuator::Create(Node& parent, Vehicle& vehicle, const Settings& settings, RelaySender sendRelays) {
    if (settings.ArchiveMode()) return nullptr;
    Node& node = parent.scene().CreateNode("Actuator", &parent);
    return &node.AddComponent<Actuator>(vehicle, settings, std::move(sendRelays));
}

void Actuator::Awake() {
    if (settings.ArchiveMode()) {
        // A work that is only viewed has no implement.
        archived = true;
        node().Destroy();
        return;
    }
    const std::shared_ptr<WorkConfiguration> config = settings.WorkConfiguration();
    workingWidth = config->workingWidth;
    workingSideShift = config->actuatorShift;
    sectionList = config->sectionsWidth;
    sectionSensitivity = config->sectionSensitivity;
    actuatorType = config->actuatorType;
    vehicleType = config->vehicleType;
    actuatorOffset = config->actuatorOffset;
    jointOffset = config->jointOffset;
    vehicleWheelBase = config->wheelBase;
    relayLogicInversed = config->relayOpenOnActive;
    sectionObjList.clear();
    sectionSoundVolume = settings.SectionStateSound();
    Scene& scene = node().scene();
    if (Engine* e = scene.engine(); e && e->services.soundPlayer) {
        e->services.soundPlayer->Load(sectionOnClip);
        e->services.soundPlayer->Load(sectionOffClip);
    }

    rigidBody = node().GetComponent<RigidBody>();
    if (!rigidBody) rigidBody = &node().AddComponent<RigidBody>();
    core = &scene.CreateNode("Core", &node());
    if (!scene.templates().Has(ImplementTemplates::drawbarName)) ImplementTemplates::RegisterTemplates(scene.templates());
    shaftObj = scene.Instantiate(ImplementTemplates::drawbarName, &node());

    BuildActuator();
    SetPinMarkers(false, false);
    PlaceAndCouple();
    currPosition = node().position();
    vehicleJumpsSeen = vehicle->GetModelJumpCount();
}

Vector3 Actuator::LocalPlacement() const {
    switch (static_cast<ActuatorType>(actuatorType)) {
        case ActuatorType::noJoint: return {0, localYPos, -actuatorOffset};
        case ActuatorType::singleJoint: return {0, localYPos, -(actuatorOffset + jointOffset)};
        case ActuatorType::frontAnchorned:
            return static_cast<Vehicle::VehicleType>(vehicleType) == Vehicle::VehicleType::backPivot
                       ? Vector3{0, localYPos, vehicleWheelBase + actuatorOffset}
                       : Vector3{0, localYPos, actuatorOffset};
    }
    return Vector3::zero();
}

void Actuator::PlaceAndCouple() {
    const auto type = static_cast<ActuatorType>(actuatorType);
    if (type != ActuatorType::noJoint && type != ActuatorType::singleJoint && type != ActuatorType::frontAnchorned)
        return;
    const Node& carrier = vehicle->node();
    node().SetPositionAndRotation(carrier.TransformPoint(LocalPlacement()), carrier.rotation());
    const bool towed = type == ActuatorType::singleJoint;
    if (shaftObj) {
        shaftObj->SetActive(towed);
        if (towed) {
            shaftObj->SetLocalScale({0.2f, actuatorOffset * 0.5f, 0.2f});
            shaftObj->SetLocalPosition({0, 0, actuatorOffset * 0.5f});
        }
    }
    if (towed) {
        rigidBody->mass = 0.0f;
        auto& hinge = node().AddComponent<HingeJoint>();
        hinge.autoConfigureConnectedAnchor = false;
        hinge.anchor = {0, 0, actuatorOffset};
        hinge.axis = {0, 1, 0};
        // The hitch at the implement's own height: a hitch at the vehicle's reference height would pull
        // the implement localYPos down on the first weighted step.
        hinge.connectedAnchor = {0, localYPos, -jointOffset};
        hinge.breakForce = std::numeric_limits<float>::max();
        hinge.breakTorque = std::numeric_limits<float>::max();
        hinge.enablePreprocessing = false;
        joint = &hinge;
    } else {
        joint = &node().AddComponent<FixedJoint>();
    }
    joint->SetConnectedBody(&vehicle->GetRigidBody());
}

void Actuator::BuildActuator() {
    float p = workingSideShift - workingWidth / 2;
    std::int32_t id = 1;
    for (float w : sectionList) {
        SectionObject& section = SectionObject::Init(*core, p + w / 2, w, sectionSensitivity, id);
        section.SetListener(this);
        sectionObjList.push_back(&section);
        ++id;
        p += w;
    }
    markerLeft = PinMarker::Init(*core, workingSideShift - workingWidth / 2);
    markerRight = PinMarker::Init(*core, workingSideShift + workingWidth / 2);
    curtain = CurtainObject::Init(node(), workingWidth, workingSideShift);
    HandOverToSections();
}

void Actuator::DestroyActuator() {
    for (SectionObject* section : sectionObjList)
        if (!section->node().destroyed()) section->node().DestroyImmediate();
    sectionObjList.clear();
    for (PinMarker** marker : {&markerLeft, &markerRight}) {
        if (*marker && !(*marker)->node().destroyed()) (*marker)->node().DestroyImmediate();
        *marker = nullptr;
    }
    if (curtain && !curtain->node().destroyed()) curtain->node().DestroyImmediate();
    curtain = nullptr;
}

void Actuator::SetPinMarkers(bool leftVisible, bool rightVisible) {
    if (markerLeft) markerLeft->SetVisible(leftVisible);
    if (markerRight) markerRight->SetVisible(rightVisible);
}

void Actuator::SetMarkersColor(Color color) {
    if (markerLeft) markerLeft->SetColor(color);
    if (markerRight) markerRight->SetColor(color);
}

Vector3 Actuator::GetActuatorLeftEdge() const {
    return markerLeft ? markerLeft->node().position() : node().position();
}

Vector3 Actuator::GetActuatorRightEdge() const {
    return markerRight ? markerRight->node().position() : node().position();
}

Vector3 Actuator::GetModelPosition() const { return (GetActuatorLeftEdge() + GetActuatorRightEdge()) * 0.5f; }

Vector3 Actuator::GetRealPosition() const {
    const Vector3 mid = GetModelPosition();
    return {mid.x, mid.z, currHeight.load(std::memory_order_relaxed)};
}

Vector3 Actuator::GetModelRotation() const { return node().eulerAngles(); }

float Actuator::GetOverlayedWorkingWidth() const {
    return std::max(workingWidth - settings.OverlayWidth(), minOverlayedWorkingWidth);
}

void Actuator::ModifyWorkingWidth(float width) {
    if (!(width > 0.0f) || !std::isfinite(width)) return;
    const bool leftShown = markerLeft && markerLeft->IsVisible();
    const bool rightShown = markerRight && markerRight->IsVisible();
    const Color color = markerLeft ? markerLeft->GetColor() : Color::white();
    if (workingWidth > 0.0f) {
        const float scale = width / workingWidth;
        for (float& w : sectionList) w *= scale;
    }
    workingWidth = width;
    DestroyActuator();
    BuildActuator();
    SetPinMarkers(leftShown, rightShown);
    SetMarkersColor(color);
}

void Actuator::ModifyShift(float shift) {
    const bool leftShown = markerLeft && markerLeft->IsVisible();
    const bool rightShown = markerRight && markerRight->IsVisible();
    const Color color = markerLeft ? markerLeft->GetColor() : Color::white();
    workingSideShift = shift;
    DestroyActuator();
    BuildActuator();
    SetPinMarkers(leftShown, rightShown);
    SetMarkersColor(color);
}

std::vector<float> Actuator::GetSectionsEfficiency() const {
    std::vector<float> out;
    out.reserve(sectionObjList.size());
    for (const SectionObject* s : sectionObjList) out.push_back(s->GetEfficiency());
    return out;
}

std::vector<bool> Actuator::GetSectionsState() const {
    std::vector<bool> out;
    out.reserve(sectionObjList.size());
    for (const SectionObject* s : sectionObjList) out.push_back(s->GetSectionState());
    return out;
}

SectionObject* Actuator::SectionById(std::int32_t id) const {
    if (id < 1 || id > static_cast<std::int32_t>(sectionObjList.size())) return nullptr;
    return sectionObjList[static_cast<std::size_t>(id - 1)];
}

void Actuator::SetSectionControlMode(std::int32_t id, ControlMode mode) {
    if (SectionObject* s = SectionById(id)) s->controlMode = mode;
}

void Actuator::SetSectionManualState(std::int32_t id, ManualState state) {
    if (SectionObject* s = SectionById(id)) s->manualState = state;
}

void Actuator::UpdateRelayDevice() {
    std::vector<std::int32_t> relays;
    relays.reserve(sectionObjList.size());
    for (const SectionObject* s : sectionObjList) relays.push_back(s->GetSectionState() != relayLogicInversed ? 1 : 0);
    if (sendRelays) sendRelays(relays);
}

void Actuator::SetRelayDeviceAvailability(bool available) {
    isRelayAvailable.store(available);
    if (available) relayRefreshNeeded.store(true);
}

void Actuator::OnSectionStateChanged(std::int32_t, bool state) {
    if (Engine* e = node().scene().engine(); e && e->services.soundPlayer)
        e->services.soundPlayer->Play(state ? sectionOnClip : sectionOffClip, sectionSoundVolume);
    if (isRelayAvailable.load()) UpdateRelayDevice();
}

void Actuator::Straighten() {
    const Node& carrier = vehicle->node();
    // The vehicle's rotation angles, at the pose the hitch gives: the drawbar points straight ahead.
    const Quaternion rotation = Quaternion::Euler(vehicle->GetRotation());
    node().SetPositionAndRotation(carrier.position() + rotation * LocalPlacement(), rotation);
    // Reconnecting takes the poses of now, so the carried implement keeps this one whether or not the
    // vehicle has already moved in this step.
    joint->SetConnectedBody(&vehicle->GetRigidBody());
    currPosition = node().position();
}

void Actuator::FixedUpdate() {
    if (archived || !LiveVehicle()) return;
    if (!StepTowing()) EvaluateDirection();
    HandOverToSections();
}

bool Actuator::StepTowing() {
    if (!joint || static_cast<ActuatorType>(actuatorType) != ActuatorType::singleJoint) return false;
    Engine* e = node().scene().engine();
    if (vehicle->isTeleportation()) {
        // The mass comes back only once the jumps are over.
        if (e && massReset.IsValid()) e->timers().Cancel(massReset);
        massReset = {};
        if (rigidBody->mass > 0.0f) {
            rigidBody->mass = 0.0f;
            return true;
        }
    } else if (rigidBody->mass < 1.0f) {
        Straighten();
        if (e && !e->timers().IsPending(massReset))
            massReset = e->timers().Schedule(this, massResetDelay, [this] {
                rigidBody->mass = 1.0f;
                massReset = {};
            });
        return true;
    }
    return false;
}

void Actuator::EvaluateDirection() {
    const Vector3 position = node().position();
    // A jump of the vehicle carries the implement in this or the next step, whichever way the steps
    // are ordered: neither move is travel.
    const std::uint64_t jumps = vehicle->GetModelJumpCount();
    if (jumps != vehicleJumpsSeen || reanchorNextStep) {
        reanchorNextStep = jumps != vehicleJumpsSeen;
        vehicleJumpsSeen = jumps;
        currPosition = position;
        return;
    }
    // Travel is along the ground; a change of height says nothing about the direction.
    Vector3 d = currPosition - position;
    d.y = 0.0f;
    if (d.magnitude() < evaluateDirLimitDist) return;
    currPosition = position;
    const float s = -Vector3::Dot(d.normalized(), node().forward());
    if (s > 0.0f)
        movementDir = 1.0f;
    else if (s < 0.0f)
        movementDir = -1.0f;
}

void Actuator::HandOverToSections() {
    const float ahead = aheadDistance.load(std::memory_order_relaxed);
    Vehicle* carrier = LiveVehicle();
    for (SectionObject* s : sectionObjList) {
        s->SetVehicle(carrier);
        s->SetMovementDirection(movementDir);
        s->SetAheadDistance(ahead);
    }
    if (curtain) {
        curtain->movementDir = movementDir;
        curtain->aheadDistance = ahead;
    }
}

void Actuator::Update() {
    if (archived) return;
    if (relayRefreshNeeded.exchange(false) && isRelayAvailable.load()) UpdateRelayDevice();
}

void Actuator::OnDestroy() {
    if (Engine* e = node().scene().engine()) e->timers().CancelAll(this);
    massReset = {};
    // The parts went with the node.
    sectionObjList.clear();
    markerLeft = markerRight = nullptr;
    curtain = nullptr;
    joint = nullptr;
    rigidBody = nullptr;
}

}  // namespace tarvisk
