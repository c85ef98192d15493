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
// Main loop only, except aheadDistance, which the position link writes from its worker thread.
class SectionObject : public engine::Behaviour {
public:
    static constexpr int HitsPerRay = 10;
    static constexpr int EfficiencyResolution = 100;
    static constexpr float AheadDistanceOffset = 0.01f;
    static constexpr float NotificationMinPeriod = 0.25f;
    static constexpr double EvaluationPeriod = 0.1;
    // Ray origins lie this high, above every field surface.
    static constexpr float RayHeight = 10.0f;
    static constexpr float MinStep = 0.0001f;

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

    // The two ends of the look-ahead line (y at the section's height).
    void GetLookAheadLine(engine::Vector3& e1, engine::Vector3& e2) const;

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
    int CountWorkableRays() const;
    engine::Engine& engine() const;

    engine::TimerId evaluationTimer;
    // The round this section's rays wait in; null once cast.
    std::shared_ptr<SectionRound> round_;
};

}  // namespace tarvisk
