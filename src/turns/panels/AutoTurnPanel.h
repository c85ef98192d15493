#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/Color.h"
#include "engine/jobs/WorkerTask.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"
#include "guidance/PathManager.h"
#include "turns/DubinsGeneratePaths.h"
#include "turns/TurnPlanner.h"
#include "ui/IAutoTurnPanel.h"

namespace tarvisk {

namespace engine {
class Button;
class Control;
class Node;
class Panel;
class Text;
}  // namespace engine

class PathObject;
class Settings;
class Steering;
class Vehicle;

// The headland-turn panel, shown while auto-steer is engaged. The driver asks for a U-turn or a lane
// change to the left or right (asking again goes one line further); the panel draws the target line,
// keeps recomputing a turn path from the vehicle to it on a worker and shows it in red; on accept it
// hands the turn path to the steering, watches the vehicle come to its end and then hands over the
// target line itself.
//
// Controls, under the parent given (the canvas), hidden while steering is not engaged:
//   "AutoTurnPanel" (Panel) with
//     "LeftOrderText", "RightOrderText" (Text: "<2" / ">1", how many lines away the target lies, on its side),
//     "LeftButton", "RightButton" (Button, sprite "turn_<side>_back" or "turn_<side>_forward" by the
//       mode, caption "Label"),
//     "ToggleDirectionButton" (Button; its "Label" names the mode: U-turn or lane change),
//     "AcceptButton" (Button, "Label"; pressable while a turn path waits), "CancelButton" (Button, "Label").
//
// Threads: one ComputeTurnPath at a time runs on a worker thread of its own from a request taken whole
// on the main loop; the main loop takes its result whole once it is done, and only while the request's
// generation is still current and no turn is under way. Everything else is the main loop's.
class AutoTurnPanel : public engine::Behaviour, public IAutoTurnPanel {
public:
    using Vector3 = engine::Vector3;
    using Points = TurnPlanner::Points;
    using TurnType = TurnPlanner::TurnType;
    using TurnPhase = TurnPlanner::TurnPhase;
    using DirectionType = PathManager::DirectionType;

    static constexpr const char* rootName = "AutoTurnPanel";

    // Degrees of wheel angle kept below the steering's limit when a turn is planned (hence tan 18°).
    static constexpr float steerAngleSafetyMargin = 2.0f;
    static constexpr float forwardGoalExtraOffset = TurnPlanner::forwardGoalExtraOffset;
    static constexpr float headingFlipThreshold = TurnPlanner::headingFlipThreshold;
    static constexpr float turnFinishRadius = TurnPlanner::turnFinishRadius;
    static constexpr float turnMissedDetectRadius = TurnPlanner::turnMissedDetectRadius;
    static constexpr engine::Color turnLineColor{1.0f, 0.0f, 0.0f, 1.0f};

    // Builds the controls under `parent`, which must outlive this behaviour's node.
    explicit AutoTurnPanel(engine::Control& parent);
    ~AutoTurnPanel() override;

    // Links, wired when the screen is built; without any of the first three the panel stays hidden.
    PathManager* pathManager = nullptr;
    Steering* steeringModule = nullptr;
    const Vehicle* vehicle = nullptr;
    // The wheel base comes from here when given, else from the vehicle.
    const Settings* settings = nullptr;
    // Parent of the drawn lines; none: this behaviour's node.
    engine::Node* renderTransform = nullptr;
    engine::Panel* panelObject = nullptr;
    engine::Text* leftOrderText = nullptr;
    engine::Text* rightOrderText = nullptr;
    Points targetLine;
    Points turnLine;
    PathObject* targetPathObject = nullptr;
    PathObject* turnPathObject = nullptr;
    std::int32_t parallelOrder = 0;
    DirectionType driveDirection = DirectionType::none;
    float driveHeading = 0.0f;
    // Used by the worker only, one computation at a time.
    DubinsPaths::DubinsGeneratePaths dubinsPathGenerator;
    // A turn computation is running.
    bool threadOngoing() const { return worker.Running(); }
    bool pathToRender = false;
    bool computationAllowed = false;
    std::int32_t computeGeneration = 0;
    float turningRadius = 0.0f;
    bool turnForward = false;
    bool turnDirectionForward = false;
    float turnEndpointMaxDist = 0.0f;
    float turnPrevEndpointDist = 0.0f;
    TurnType prevTurn = TurnType::none;
    TurnPhase turnPhase = TurnPhase::none;

    engine::Button* leftButton = nullptr;
    engine::Button* rightButton = nullptr;
    engine::Button* toggleDirectionButton = nullptr;
    engine::Button* acceptButton = nullptr;
    engine::Button* cancelButton = nullptr;

    // IAutoTurnPanel: the panel's buttons and the keyboard.
    void OnLeftClick() override;
    void OnRightClick() override;
    void OnToggleDirection() override;
    void OnCancelClick() override;
    void OnAcceptClick() override;
    bool IsTurnReady() const override;
    // After a change of working width or side shift: the target line is rebuilt for its number.
    void RefreshGeometry();

    static std::int32_t DirectionSign(DirectionType dir) { return dir == DirectionType::same ? 1 : -1; }
    static DirectionType CalculateTargetDirection(DirectionType driveDir, bool forward);

    bool IsTurnUnderWay() const { return turnPhase != TurnPhase::none; }
    // Waits for a running computation and takes its result as the next frame would (tests, benchmarks).
    void WaitForWorker();

    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    struct WorkerResult {
        Points path;
        std::int32_t generation = 0;
    };
    // What a request may change, put back when it yields no line.
    struct Choice {
        std::int32_t parallelOrder;
        DirectionType driveDirection;
        float driveHeading;
        bool turnForward;
        TurnType prevTurn;
    };

    bool SteeringActive() const;
    void Step();
    void GenerateTurn(TurnType type);
    bool CreatePath(std::int32_t order, DirectionType direction);
    void ComputeTurnPath();
    void CollectWorker(bool wait);
    void HandleTurn();
    void DropTurnPath();
    void ResetState();
    void UpdateOrderLabel();
    void ClearLabels();
    void DrawTurnLine();
    void RemoveTurnDrawing();
    void RemoveTargetDrawing();
    void RefreshControls();
    Choice SaveChoice() const;
    void RestoreChoice(const Choice& choice);
    Vector3 FrontAxle() const;
    float Heading() const;
    engine::Node& LinesParent();

    engine::WorkerTask<WorkerResult> worker;
    std::weak_ptr<engine::Node> targetPathNode;
    std::weak_ptr<engine::Node> turnPathNode;
    engine::Text* toggleLabel = nullptr;
    // The mode the controls show, so the captions are written only when it changes.
    int shownMode = -1;
};

}  // namespace tarvisk
