#include "turns/panels/AutoTurnPanel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>

#include "engine/controls/Button.h"
#include "engine/controls/Panel.h"
#include "engine/controls/Text.h"
#include "engine/math/Mathf.h"
#include "engine/scene/Node.h"
#include "guidance/ParallelPath.h"
#include "guidance/PathObject.h"
#include "guidance/Utils.h"
#include "settings/LangResolver.h"
#include "settings/Settings.h"
#include "steering/Steering.h"
#include "ui/DialogControls.h"
#include "vehicle/Vehicle.h"

namespace tarvisk {

namespace {

engine::Node* LiveNode(const std::weak_ptr<engine::Node>& node) {
    std::shared_ptr<engine::Node> held = node.lock();
    return held && !held->destroyed() ? held.get() : nullptr;
}

void SetTextIfChanged(engine::Text* label, const std::string& text) {
    if (label && label->text() != text) label->SetText(text);
}

void SetSpriteIfChanged(engine::Button* button, const char* sprite) {
    if (button && button->sprite() != sprite) button->SetSprite(sprite);
}

}  // namespace

AutoTurnPanel::AutoTurnPanel(engine::Control& parent) {
    panelObject = &parent.Add<engine::Panel>(rootName);
    leftOrderText = &panelObject->Add<engine::Text>("LeftOrderText");
    leftButton = &DialogControls::AddButton(*panelObject, "LeftButton", "auto_turn_left", "Left");
    toggleDirectionButton =
        &DialogControls::AddButton(*panelObject, "ToggleDirectionButton", "auto_turn_mode_u_turn", "U-turn");
    toggleLabel = dynamic_cast<engine::Text*>(toggleDirectionButton->FindChild("Label"));
    rightButton = &DialogControls::AddButton(*panelObject, "RightButton", "auto_turn_right", "Right");
    rightOrderText = &panelObject->Add<engine::Text>("RightOrderText");
    acceptButton = &DialogControls::AddButton(*panelObject, "AcceptButton", "auto_turn_accept", "Turn");
    cancelButton = &DialogControls::AddButton(*panelObject, "CancelButton", "auto_turn_cancel", "Cancel");

    leftButton->onClick.AddListener([this] { OnLeftClick(); });
    rightButton->onClick.AddListener([this] { OnRightClick(); });
    toggleDirectionButton->onClick.AddListener([this] { OnToggleDirection(); });
    acceptButton->onClick.AddListener([this] { OnAcceptClick(); });
    cancelButton->onClick.AddListener([this] { OnCancelClick(); });
    panelObject->SetVisible(false);
    RefreshControls();
}

AutoTurnPanel::~AutoTurnPanel() { worker.Wait(); }

void AutoTurnPanel::Start() {
    const float wheelBase = settings ? settings->WheelBase() : vehicle ? vehicle->wheelBase : 0.0f;
    turningRadius = TurnPlanner::TurningRadius(wheelBase);
}

void AutoTurnPanel::OnDestroy() {
    worker.Wait();
    RemoveTurnDrawing();
    RemoveTargetDrawing();
    if (panelObject) panelObject->Destroy();
    panelObject = nullptr;
    leftOrderText = rightOrderText = nullptr;
    leftButton = rightButton = toggleDirectionButton = acceptButton = cancelButton = nullptr;
    toggleLabel = nullptr;
}

AutoTurnPanel::DirectionType AutoTurnPanel::CalculateTargetDirection(DirectionType driveDir, bool forward) {
    const bool same = driveDir == DirectionType::same;
    return same == forward ? DirectionType::same : DirectionType::opposite;
}

bool AutoTurnPanel::SteeringActive() const {
    return steeringModule && steeringModule->GetSteeringState() == SteeringState::active;
}

AutoTurnPanel::Vector3 AutoTurnPanel::FrontAxle() const {
    return vehicle ? Utils::projectToXZ(vehicle->GetFrontAxlePosition()) : Vector3::zero();
}

float AutoTurnPanel::Heading() const { return vehicle ? vehicle->GetRealHeading() : 0.0f; }

engine::Node& AutoTurnPanel::LinesParent() { return renderTransform ? *renderTransform : node(); }

// --- Requests ------------------------------------------------------------------------------------

void AutoTurnPanel::OnLeftClick() {
    if (!SteeringActive() || IsTurnUnderWay()) return;
    GenerateTurn(turnDirectionForward ? TurnType::leftForward : TurnType::leftBack);
    RefreshControls();
}

void AutoTurnPanel::OnRightClick() {
    if (!SteeringActive() || IsTurnUnderWay()) return;
    GenerateTurn(turnDirectionForward ? TurnType::rightForward : TurnType::rightBack);
    RefreshControls();
}

void AutoTurnPanel::OnToggleDirection() {
    if (!SteeringActive() || IsTurnUnderWay()) return;
    turnDirectionForward = !turnDirectionForward;
    if (targetLine && pathManager) {
        if (parallelOrder == pathManager->GetCurrentFactor()) {
            // A lane change never targets the vehicle's own line.
            OnCancelClick();
        } else {
            const Choice before = SaveChoice();
            turnForward = turnDirectionForward;
            driveDirection = pathManager->GetVehicleDirectionToRefLine();
            driveHeading = Heading();
            prevTurn = TurnPlanner::SameSide(prevTurn, turnForward);
            if (CreatePath(parallelOrder, CalculateTargetDirection(driveDirection, turnForward)))
                DropTurnPath();
            else
                RestoreChoice(before);
        }
    }
    RefreshControls();
}

void AutoTurnPanel::OnCancelClick() {
    if (!SteeringActive()) return;
    ResetState();
    RefreshControls();
}

bool AutoTurnPanel::IsTurnReady() const { return turnLine != nullptr && !IsTurnUnderWay(); }

void AutoTurnPanel::OnAcceptClick() {
    if (!SteeringActive() || !turnLine || IsTurnUnderWay()) return;
    pathToRender = false;
    // A computation still running was asked for the preview now accepted: its result must not replace it.
    ++computeGeneration;
    turnPhase = TurnPhase::started;
    RefreshControls();
}

void AutoTurnPanel::RefreshGeometry() {
    if (!targetLine || !pathManager) return;
    // During a turn the vehicle's direction is turning over; the target keeps the one it was chosen for.
    if (!IsTurnUnderWay()) {
        driveDirection = pathManager->GetVehicleDirectionToRefLine();
        driveHeading = Heading();
    }
    CreatePath(parallelOrder, CalculateTargetDirection(driveDirection, turnForward));
    if (!IsTurnUnderWay()) DropTurnPath();
}

void AutoTurnPanel::GenerateTurn(TurnType type) {
    if (!pathManager) return;
    const std::int32_t currFactor = pathManager->GetCurrentFactor();
    const Choice before = SaveChoice();
    if (!targetLine && pathManager->GetRefLinePoints()) parallelOrder = currFactor;
    computationAllowed = true;
    turnForward = TurnPlanner::IsForward(type);
    const DirectionType a = pathManager->GetVehicleDirectionToRefLine();
    driveDirection = a;
    const std::int32_t step = DirectionSign(a) * (TurnPlanner::IsLeft(type) ? -1 : 1);
    parallelOrder = TurnPlanner::NextTargetOrder(prevTurn, type, parallelOrder, currFactor, step);
    prevTurn = type;
    driveHeading = Heading();
    // A preview of the previous target must not be accepted for the new one.
    if (CreatePath(parallelOrder, CalculateTargetDirection(a, turnForward)))
        DropTurnPath();
    else
        RestoreChoice(before);
}

bool AutoTurnPanel::CreatePath(std::int32_t order, DirectionType direction) {
    std::vector<ParallelPath> lines;
    pathManager->GenerateParallel(lines, order, direction);
    if (lines.empty() || !lines.front().points || lines.front().points->size() < 2) return false;
    targetLine = lines.front().points;
    // The drawing gets a copy: finishing a drawn line simplifies its list in place.
    auto drawn = std::make_shared<std::vector<Vector3>>(*targetLine);
    if (!LiveNode(targetPathNode)) {
        targetPathObject = PathObject::Init(LinesParent());
        if (targetPathObject) targetPathNode = targetPathObject->node().weak();
    }
    if (LiveNode(targetPathNode)) {
        targetPathObject->SetPathSortingOrder(Utils::lineAutoSteerTurnOrder);
        targetPathObject->SetPoints(std::move(drawn));
        targetPathObject->FinishPath();
    }
    return true;
}

AutoTurnPanel::Choice AutoTurnPanel::SaveChoice() const {
    return {parallelOrder, driveDirection, driveHeading, turnForward, prevTurn};
}

void AutoTurnPanel::RestoreChoice(const Choice& choice) {
    // Without a target there is nothing the old choice describes; the request's kind and side stay, so
    // asking again goes on from them.
    if (!targetLine) return;
    parallelOrder = choice.parallelOrder;
    driveDirection = choice.driveDirection;
    driveHeading = choice.driveHeading;
    turnForward = choice.turnForward;
    prevTurn = choice.prevTurn;
}

// --- Each frame ----------------------------------------------------------------------------------

void AutoTurnPanel::Update() {
    CollectWorker(false);
    Step();
    RefreshControls();
}

void AutoTurnPanel::Step() {
    const bool active = SteeringActive() && pathManager && vehicle;
    if (panelObject && panelObject->IsVisible() != active) panelObject->SetVisible(active);
    if (!active) {
        ResetState();
        return;
    }
    if (targetLine && IsTurnUnderWay()) {
        HandleTurn();
        return;
    }
    if (targetLine) UpdateOrderLabel();
    if (!targetLine && IsTurnUnderWay()) {
        HandleTurn();
        return;
    }
    if (worker.Running() || !targetLine) return;
    if (pathToRender) {
        DrawTurnLine();
        pathToRender = false;
    }
    ComputeTurnPath();
}

void AutoTurnPanel::UpdateOrderLabel() {
    const std::int32_t currFactor = pathManager->GetCurrentFactor();
    if (parallelOrder == currFactor) {
        ClearLabels();
        return;
    }
    const Vector3 f = FrontAxle();
    const float heading = Heading() * engine::Mathf::Deg2Rad;
    const Vector3 h{std::sin(heading), 0.0f, std::cos(heading)};
    const Vector3 c = Utils::ClosestPointInPath(*targetLine, f);
    const std::string count = std::to_string(std::abs(parallelOrder - currFactor));
    if (h.x * (c.z - f.z) - h.z * (c.x - f.x) > 0.0f) {
        SetTextIfChanged(leftOrderText, "<" + count);
        SetTextIfChanged(rightOrderText, {});
    } else {
        SetTextIfChanged(leftOrderText, {});
        SetTextIfChanged(rightOrderText, ">" + count);
    }
}

void AutoTurnPanel::ClearLabels() {
    SetTextIfChanged(leftOrderText, {});
    SetTextIfChanged(rightOrderText, {});
}

void AutoTurnPanel::RefreshControls() {
    if (!panelObject) return;
    const bool free = !IsTurnUnderWay();
    leftButton->SetInteractable(free);
    rightButton->SetInteractable(free);
    toggleDirectionButton->SetInteractable(free);
    acceptButton->SetInteractable(IsTurnReady());
    const int mode = turnDirectionForward ? 1 : 0;
    if (mode == shownMode) return;
    shownMode = mode;
    SetSpriteIfChanged(leftButton, turnDirectionForward ? "turn_left_forward" : "turn_left_back");
    SetSpriteIfChanged(rightButton, turnDirectionForward ? "turn_right_forward" : "turn_right_back");
    if (toggleLabel) {
        if (turnDirectionForward)
            DialogControls::ShowTranslated(*toggleLabel, "auto_turn_mode_lane_change", "Lane change");
        else
            DialogControls::ShowTranslated(*toggleLabel, "auto_turn_mode_u_turn", "U-turn");
    }
}

// --- The turn path -------------------------------------------------------------------------------

void AutoTurnPanel::ComputeTurnPath() {
    if (!computationAllowed || !vehicle) return;
    TurnPlanner::Request request;
    request.targetLine = targetLine;
    request.start = FrontAxle();
    request.heading = Heading();
    request.driveHeading = driveHeading;
    request.turnForward = turnForward;
    request.turningRadius = turningRadius;
    const std::int32_t generation = computeGeneration;

    worker.Start([this, request = std::move(request), generation] {
        WorkerResult result;
        result.path = TurnPlanner::ComputeTurnPath(request, dubinsPathGenerator);
        result.generation = generation;
        return result;
    });
}

void AutoTurnPanel::CollectWorker(bool wait) {
    std::optional<WorkerResult> collected = worker.Collect(wait);
    if (!collected) return;
    WorkerResult result = std::move(*collected);
    // A result for a dropped preview, a reset or an accepted turn is not taken; none keeps the preview.
    if (!result.path || !computationAllowed || IsTurnUnderWay() || result.generation != computeGeneration)
        return;
    turnLine = std::move(result.path);
    pathToRender = true;
}

void AutoTurnPanel::WaitForWorker() { CollectWorker(true); }

void AutoTurnPanel::DrawTurnLine() {
    if (!turnLine) return;
    auto drawn = std::make_shared<std::vector<Vector3>>(*turnLine);
    if (!LiveNode(turnPathNode)) {
        turnPathObject = PathObject::Init(LinesParent());
        if (!turnPathObject) return;
        turnPathNode = turnPathObject->node().weak();
        turnPathObject->SetPathSortingOrder(Utils::lineAutoSteerTurnOrder);
    }
    turnPathObject->SetPoints(std::move(drawn));
    turnPathObject->SetColor(turnLineColor);
}

void AutoTurnPanel::RemoveTurnDrawing() {
    if (LiveNode(turnPathNode) && turnPathObject) turnPathObject->Destroy();
    turnPathNode.reset();
    turnPathObject = nullptr;
}

void AutoTurnPanel::RemoveTargetDrawing() {
    if (LiveNode(targetPathNode) && targetPathObject) targetPathObject->Destroy();
    targetPathNode.reset();
    targetPathObject = nullptr;
}

// --- The turn ------------------------------------------------------------------------------------

void AutoTurnPanel::HandleTurn() {
    switch (turnPhase) {
    case TurnPhase::started:
        if (steeringModule->SteeringStart(turnLine) == SteeringState::active) {
            ClearLabels();
            RemoveTurnDrawing();
            turnPhase = TurnPhase::ongoing;
            turnEndpointMaxDist = 0.0f;
            turnPrevEndpointDist = std::numeric_limits<float>::max();
        } else {
            turnPhase = TurnPhase::none;
        }
        break;
    case TurnPhase::ongoing:
        if (SteeringActive() && turnLine && !turnLine->empty()) {
            const Vector3 end = Utils::projectToXZ(turnLine->back());
            const float d = (end - FrontAxle()).magnitude();
            turnEndpointMaxDist = std::max(turnEndpointMaxDist, d);
            if (TurnPlanner::IsTurnComplete(turnEndpointMaxDist, turnPrevEndpointDist, d, turningRadius,
                                            turnForward)) {
                turnPrevEndpointDist = d;
                steeringModule->SteeringStart(targetLine);
                turnPhase = TurnPhase::finished;
            } else {
                turnPrevEndpointDist = d;
            }
        } else {
            ResetState();
        }
        break;
    case TurnPhase::finished:
        ClearLabels();
        RemoveTargetDrawing();
        DropTurnPath();
        targetLine = nullptr;
        prevTurn = TurnType::none;
        turnPhase = TurnPhase::none;
        turnDirectionForward = false;
        break;
    case TurnPhase::none: break;
    }
}

void AutoTurnPanel::DropTurnPath() {
    ++computeGeneration;
    RemoveTurnDrawing();
    turnLine = nullptr;
    pathToRender = false;
}

void AutoTurnPanel::ResetState() {
    computationAllowed = false;
    if ((turnPhase == TurnPhase::started || turnPhase == TurnPhase::ongoing) && SteeringActive())
        steeringModule->SteeringStop();
    DropTurnPath();
    turnPhase = TurnPhase::none;
    ClearLabels();
    RemoveTargetDrawing();
    targetLine = nullptr;
    prevTurn = TurnType::none;
    turnDirectionForward = false;
}

}  // namespace tarvisk
