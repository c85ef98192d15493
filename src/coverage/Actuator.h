#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "coverage/ISectionState.h"
#include "coverage/SectionObject.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"
#include "engine/time/TimerService.h"

namespace tarvisk {

namespace engine {
class Joint;
class Node;
class RigidBody;
}  // namespace engine

class BackendCom;
class CurtainObject;
class PinMarker;
class Settings;
class Vehicle;

// The working implement carried or towed by the vehicle: its sections, its edge markers and the
// curtain, placed behind (or ahead of) the vehicle and coupled to the vehicle's body by a fixed joint
// or a drawbar hinge. It turns section changes into relay records for the switch box.
//
// Threads: main loop, except SetRealHeight, SetAheadDistance and SetRelayDeviceAvailability, which the
// backend link calls from its worker thread. They only store a value or raise a flag; the main loop
// hands the ahead distance to the sections every physics step and sends the relays asked for by the
// availability on its next frame, so no worker thread walks the section list.
class Actuator : public engine::Behaviour, public ISectionState {
public:
    enum class ActuatorType : std::int32_t { noJoint = 0, singleJoint = 1, frontAnchorned = 2 };

    static constexpr float localYPos = 0.2f;
    static constexpr float evaluateDirLimitDist = 0.1f;
    // A towed implement regains its mass this long after the vehicle's last jump.
    static constexpr double massResetDelay = 0.1;
    static constexpr float minOverlayedWorkingWidth = 0.1f;
    static constexpr const char* sectionOnClip = "SectionOn";
    static constexpr const char* sectionOffClip = "SectionOff";

    // Where the relay records go; the app sends them with BackendCom::SendSetRelays (SendThrough).
    using RelaySender = std::function<void(const std::vector<std::int32_t>& relays)>;
    static RelaySender SendThrough(BackendCom& backendCom);

    // `settings` must outlive the implement; a vehicle removed before it leaves the implement standing.
    // The settings give the active configuration
    // (copied when the implement wakes), SectionStateSound, OverlayWidth and ArchiveMode.
    Actuator(Vehicle& vehicle, const Settings& settings, RelaySender sendRelays);

    // The work screen's implement: a node "Actuator" under `parent`, built, placed and coupled at once.
    // In archive mode nothing is made and the result is null. The scene must belong to an Engine.
    static Actuator* Create(engine::Node& parent, Vehicle& vehicle, const Settings& settings, RelaySender sendRelays);

    void BuildActuator();
    void DestroyActuator();

    void SetPinMarkers(bool leftVisible, bool rightVisible);
    void SetMarkersColor(engine::Color color);
    engine::Vector3 GetActuatorLeftEdge() const;
    engine::Vector3 GetActuatorRightEdge() const;
    engine::Vector3 GetModelPosition() const;
    // (x, z of the edge midpoint, receiver height).
    engine::Vector3 GetRealPosition() const;
    engine::Vector3 GetModelRotation() const;
    float GetWorkingWidth() const { return workingWidth; }
    float GetSideShift() const { return workingSideShift; }
    // workingWidth − OverlayWidth, at least minOverlayedWorkingWidth: the spacing of parallel passes.
    float GetOverlayedWorkingWidth() const;
    // Not written back to the stored configuration; rebuilt sections start afresh.
    void ModifyWorkingWidth(float width);
    void ModifyShift(float shift);
    std::vector<float> GetSectionsEfficiency() const;
    std::vector<bool> GetSectionsState() const;
    // Ids 1 … number of sections; others are ignored.
    void SetSectionControlMode(std::int32_t id, ControlMode mode);
    void SetSectionManualState(std::int32_t id, ManualState state);
    // Sends the relay array: one 0/1 per section, the section state XOR relayLogicInversed.
    void UpdateRelayDevice();

    // Any thread.
    void SetRealHeight(float height) { currHeight.store(height, std::memory_order_relaxed); }
    void SetAheadDistance(float distance) { aheadDistance.store(distance, std::memory_order_relaxed); }
    // Any thread. When available, the relays are sent on the next frame.
    void SetRelayDeviceAvailability(bool available);

    // ISectionState.
    void OnSectionStateChanged(std::int32_t id, bool state) override;

    void Awake() override;
    void FixedUpdate() override;
    void Update() override;
    void OnDestroy() override;

    Vehicle* vehicle;
    RelaySender sendRelays;
    engine::Node* core = nullptr;
    engine::Node* shaftObj = nullptr;
    std::int32_t actuatorType = 0;
    std::int32_t vehicleType = 0;
    float actuatorOffset = 0.0f;
    float jointOffset = 0.0f;
    float vehicleWheelBase = 0.0f;
    std::atomic<float> currHeight{0.0f};
    float workingWidth = 0.0f;
    float workingSideShift = 0.0f;
    std::vector<float> sectionList;
    std::int32_t sectionSensitivity = 100;
    float sectionSoundVolume = 0.0f;
    engine::RigidBody* rigidBody = nullptr;
    engine::Joint* joint = nullptr;
    std::vector<SectionObject*> sectionObjList;
    CurtainObject* curtain = nullptr;
    PinMarker* markerLeft = nullptr;
    PinMarker* markerRight = nullptr;
    engine::Vector3 currPosition;
    float movementDir = 0.0f;
    std::atomic<bool> isRelayAvailable{false};
    bool relayLogicInversed = false;
    std::atomic<float> aheadDistance{0.0f};

private:
    void PlaceAndCouple();
    // Puts the towed implement straight behind the vehicle at its hitch and re-anchors the hinge there.
    void Straighten();
    // The drawbar's weight across jumps; true when it took this step.
    bool StepTowing();
    void EvaluateDirection();
    void HandOverToSections();
    SectionObject* SectionById(std::int32_t id) const;
    // The vehicle while its node lives, else null.
    Vehicle* LiveVehicle() const;
    engine::Vector3 LocalPlacement() const;

    const Settings& settings;
    std::weak_ptr<engine::Node> vehicleNode;
    bool archived = false;
    std::atomic<bool> relayRefreshNeeded{false};
    engine::TimerId massReset;
    // The vehicle's jumps seen; a jump is no travel and must not decide the direction.
    std::uint64_t vehicleJumpsSeen = 0;
    bool reanchorNextStep = false;
};

}  // namespace tarvisk
