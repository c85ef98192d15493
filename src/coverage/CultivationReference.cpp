/*
 * Keeps guidance on the nearest finished coverage pass. While the feature is on, a repeating timer
 * compares the front axle's position with the finished centre lines and hands the closest one
 * within reach to the path manager. closest remembers the line in use, so the path manager is
 * called only when the choice changes.
 */
#include "coverage/CultivationReference.h"

#include <memory>

#include "coverage/Actuator.h"
#include "coverage/CultivationManager.h"
#include "engine/Engine.h"
#include "engine/controls/Button.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "guidance/PathManager.h"
#include "guidance/Utils.h"
#include "settings/Settings.h"
#include "vehicle/Vehicle.h"

namespace tarvisk {

void CultivationReference::Start() {
    if (settings && settings->ArchiveMode() && ribbonButton) ribbonButton->SetVisible(false);
    SetIcon(featureOffIcon);
}

void CultivationReference::OnDestroy() {
    // The repeating callback captures this, so it must not outlive the component.
    if (engine::TimerService* timers = Timers()) timers->CancelAll(this);
}

engine::TimerService* CultivationReference::Timers() const {
    engine::Engine* e = node().scene().engine();
    return e ? &e->timers() : nullptr;
}

void CultivationReference::SetIcon(const char* icon) {
    if (ribbonButton) ribbonButton->SetSprite(icon);
}

void CultivationReference::ToggleFeature() {
    if (featureState)
        StopCultivationReference();
    else
        StartCultivationReference();
}

void CultivationReference::StartCultivationReference() {
    if (pathManager) pathManager->SelectReferenceLine(std::nullopt);
    if (hideDistanceMeter) hideDistanceMeter();
    closest.reset();
    SetIcon(featureOnIcon);
    featureState = true;
    if (engine::TimerService* timers = Timers()) {
        // Cancelling first keeps a second start from leaving two searches running. featureState is
        // already true here, as the direct search below would otherwise return at once; that call
        // saves waiting one searchPeriod for the first result.
        timers->CancelAll(this);
        search = timers->ScheduleRepeating(this, searchPeriod, searchPeriod, [this] { FindCultivationReference(); });
    }
    FindCultivationReference();
    if (onStateChanged) onStateChanged(true);
}

void CultivationReference::StopCultivationReference() {
    if (engine::TimerService* timers = Timers()) timers->CancelAll(this);
    search = {};
    // Stopping while already off still clears the selection and timers, but listeners hear only a
    // real change.
    const bool wasOn = featureState;
    if (pathManager) pathManager->SelectReferenceLine(std::nullopt);
    if (hideDistanceMeter) hideDistanceMeter();
    SetIcon(featureOffIcon);
    closest.reset();
    featureState = false;
    if (wasOn && onStateChanged) onStateChanged(false);
}

void CultivationReference::FindCultivationReference() {
    if (!featureState || !cultivationManager || !pathManager || !vehicle) return;
    const Vector3 front = vehicle->GetFrontAxlePosition();
    const std::vector<std::vector<Vector3>> paths = cultivationManager->GetFinishedPaths();
    float distance = 0.0f;
    const std::vector<Vector3>* line = Utils::FindClosestPath(Vector3(front.x, 0.0f, front.z), paths, distance);
    if (!line) return;
    const float width = actuator ? actuator->GetOverlayedWorkingWidth() : 0.0f;
    // Without an actuator the width is 0, so any distance counts as out of reach and no line is
    // taken.
    if (distance >= reachFactor * width) {
        // Deselecting again while nothing is taken would only stop the steering for nothing.
        if (closest) {
            pathManager->SelectReferenceLine(std::nullopt);
            if (hideDistanceMeter) hideDistanceMeter();
            closest.reset();
        }
        return;
    }
    // Compared by points, not address, because paths is rebuilt on every search. For the same
    // reason closest and the path manager get copies: line points into a local that ends with this
    // call.
    if (closest && *closest == *line) return;
    closest = *line;
    pathManager->SetReferenceLine(std::make_shared<const std::vector<Vector3>>(*line));
    if (showDistanceMeter) showDistanceMeter();
}

}  // namespace tarvisk
