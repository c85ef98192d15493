#pragma once

#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "coverage/ISectionState.h"
#include "engine/jobs/JobHandle.h"
#include "engine/math/Color.h"
#include "engine/physics/RaycastCommand.h"
#include "engine/physics/RaycastHit.h"
#include "engine/scene/Component.h"
#include "engine/scene/Material.h"
#include "engine/time/TimerService.h"

namespace tarvisk {

namespace engine {
class Engine;
class MeshRenderer;
class Node;
class Text;
}  // namespace engine

class Vehicle;

struct SectionRound;

enum class ControlMode : std::int32_t { manual = 0, automatic = 1 };
enum class ManualState : std::int32_t { inactive = 0, active = 1 };

// One implement section. Ten times a second it casts a row of vertical rays along a line across its width
// a little ahead of itself and switches on when enough of that line lies over workable field: over a
// "FieldBoundary" surface, away from every "Cultivation" and "ExcludedArea" surface. State changes go to
// the listener, at most one every NotificationMinPeriod.
//
// The sections whose timers fire in one frame cast their rays together, at the start of the next frame
// and before its updates evaluate them, so that the casts spread over the physics workers.
//
// On a vehicle the line is placed from the vehicle's real pose, where the section truly is when its
// rays are cast: the last sample's place carried forward by the ahead distance (the position's stated
// lag) and by the travel since the sample came in. The rays go where the line will be at the next
// round; when that decides otherwise than the present state, the line is moved back and forth in
// between to find where the decision changes, and the section switches at the frame nearest the time
// it gets there. So the switching place does not depend on the round's tenth of a second.
//
// Main loop only, except aheadDistance, which the position link writes from its worker thread.
class SectionObject : public engine::Behaviour {
public:
    // Where the section's line lies at one moment: centre, unit forward and right on the ground.
    struct Placement {
        engine::Vector3 centre, forward, right;
        // Ground speed along forward, m/s; 0 without a vehicle.
        float speed = 0.0f;
    };

    static constexpr int HitsPerRay = 10;
    static constexpr int EfficiencyResolution = 100;
    static constexpr float AheadDistanceOffset = 0.01f;
    static constexpr float NotificationMinPeriod = 0.25f;
    static constexpr double EvaluationPeriod = 0.1;
    // Ray origins lie this high, above every field surface.
    static constexpr float RayHeight = 10.0f;
    static constexpr float MinStep = 0.0001f;
    // The switching place is searched down to this along the travel.
    static constexpr float CrossingResolution = 0.02f;
    static constexpr int MaxCrossingSteps = 6;
    // A sample older than this is not carried further forward.
    static constexpr double MaxExtrapolation = 0.3;

    static constexpr engine::Color OnColor = engine::Color::blue();
    static constexpr engine::Color OffColor = engine::Color::red();
    static constexpr engine::Color SideColor = engine::Color::black();

    // Instantiates the template "SectionObject" under parent (registering the default templates if the
    // scene has none of that name) at lateral offset xOffset, scaled (width, 1, 1), and initialises it.
    // The parent's scene must belong to an Engine.
    static SectionObject& Init(engine::Node& parent, float xOffset, float width, std::int32_t sensitivity,
                               std::int32_t id);

    // Stores the values, labels the block with the id and starts the evaluation timer (first run at once).
    void InitSectionObject(float width, std::int32_t sensitivity, std::int32_t id);

    // In automatic mode the last decision; in manual mode whether the manual state is active, at once.
    bool GetSectionState() const;
    float GetEfficiency() const { return sectionEfficiency; }
    // Any thread.
    void SetAheadDistance(float distance) { aheadDistance.store(distance + AheadDistanceOffset, std::memory_order_relaxed); }
    void SetMovementDirection(float direction) { movementDir = direction; }
    void SetListener(ISectionState* l) { listener = l; }
    void SetControlMode(ControlMode mode) { controlMode = mode; }
    void SetManualState(ManualState state) { manualState = state; }
    void SetColor(engine::Color color);

    // The two ends of the look-ahead line on the drawn implement (y at the section's height).
    void GetLookAheadLine(engine::Vector3& e1, engine::Vector3& e2) const;
    // The vehicle whose real pose places the line (the implement sets it); null: the drawn pose.
    void SetVehicle(const Vehicle* vehicle);
    // The look-ahead line's centre where the section truly is at the clock's `now`.
    Placement GetPlacement(double now) const;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    engine::MeshRenderer* mainBlock = nullptr;
    engine::MeshRenderer* sideBlock1 = nullptr;
    engine::MeshRenderer* sideBlock2 = nullptr;
    engine::Text* text = nullptr;
    engine::Node* canvas = nullptr;
    std::int32_t sectionId = 0;
    bool sectionState = false;
    std::int32_t sensitivity = 100;
    float sectionWidth = 0.0f;
    float movementDir = 0.0f;
    std::vector<engine::RaycastCommand> raycastCommands;
    std::vector<engine::RaycastHit> raycastHits;
    engine::JobHandle jobHandle;
    bool isScheduled = false;
    float sectionEfficiency = 0.0f;
    std::atomic<float> aheadDistance{AheadDistanceOffset};
    ISectionState* listener = nullptr;
    ControlMode controlMode = ControlMode::automatic;
    ManualState manualState = ManualState::active;
    float timeSinceNotify = std::numeric_limits<float>::max();
    bool notificationNeeded = false;
    bool notifiedState = false;
    std::shared_ptr<engine::Material> mainBlockMaterial;
    std::shared_ptr<engine::Material> sideBlock1Material;
    std::shared_ptr<engine::Material> sideBlock2Material;

private:
    friend struct SectionRound;

    void ScheduleEvaluation();
    void EvaluateBatch();
    void Notify(float deltaTime);
    // Reports the state if the quarter second since the last report has passed.
    void TryNotify();
    void ApplyState(bool state);
    int CountWorkableRays() const;
    engine::Engine& engine() const;
    const Vehicle* LiveVehicle() const;
    // Lays the rays along the line at `centre`, across the planned placement.
    void LayLine(engine::Vector3 centre);
    // At the round's cast: the line now and at the next round, the far one laid.
    void PlanLines(double now, double window);
    // After the far line's rays: whether the decision changes before the next round.
    bool NeedsCrossing();
    // Lays the line halfway through the interval still holding the change.
    void LayBisection();
    void Narrow(int workable);

    engine::TimerId evaluationTimer;
    engine::TimerId flipTimer;
    const Vehicle* vehicle_ = nullptr;
    std::weak_ptr<engine::Node> vehicleNode_;
    // The round in flight: lines now and at the next round, the far line's count, and the search for
    // the place where the decision changes (fractions of the way from the near to the far line).
    engine::Vector3 nearCentre_, farCentre_, lineRight_;
    double window_ = 0.0;
    int farWorkable_ = 0;
    int crossingSteps_ = 0;
    float crossingLo_ = 0.0f, crossingHi_ = 1.0f, crossingMid_ = 0.5f;
    bool crossing_ = false;
    // The round this section's rays wait in; null once cast.
    std::shared_ptr<SectionRound> round_;
};

}  // namespace tarvisk
