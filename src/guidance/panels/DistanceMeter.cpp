/*
 * Measures the signed distance to the closest path on a repeating timer, smooths it and draws it
 * as lit indicators, a text and a line number. Show starts a new average and the timer; each tick
 * runs Refresh, which reads pathManager and steering and hands the averaged value to ShowDistance;
 * Hide cancels the timer. Whether the display is shown is kept only as the visibility of root, so
 * IsShown asks the control.
 */
#include "guidance/panels/DistanceMeter.h"

#include "engine/Engine.h"
#include "engine/controls/Image.h"
#include "engine/controls/Panel.h"
#include "engine/controls/Text.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "guidance/PathManager.h"
#include "guidance/Utils.h"
#include "steering/Steering.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace tarvisk {

namespace {

std::string Fixed(double value, int decimals) {
    char text[64];
    // to_chars writes no terminator and ignores the locale, so the string is built from the range
    // up to end and has a decimal point. A number too long for the buffer gives an empty string.
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    return ec == std::errc() ? std::string(text, end) : std::string();
}

// "{0:0}": the whole number, halves away from zero.
std::string Whole(double value) { return std::to_string(std::llround(value)); }

}  // namespace

DistanceMeter::DistanceMeter(engine::Control& parent) {
    root = &parent.Add<engine::Panel>(rootName);
    root->SetRaycastTarget(false);
    const auto side = [this](const char* name, std::array<engine::Image*, indicatorCount>& items) {
        auto& panel = root->Add<engine::Panel>(name);
        for (int i = 0; i < indicatorCount; ++i) {
            items[i] = &panel.Add<engine::Image>("Item" + std::to_string(i));
            items[i]->SetRaycastTarget(false);
            items[i]->SetVisible(false);
        }
    };
    side("LeftSide", leftSide);
    side("RightSide", rightSide);
    distanceText = &root->Add<engine::Text>("DistanceText");
    distanceText->SetRaycastTarget(false);
    distanceText->SetColor(engine::Color::white());
    lineNumberText = &root->Add<engine::Text>("LineNumberText");
    lineNumberText->SetRaycastTarget(false);
    lineNumberText->SetColor(engine::Color::white());
    root->SetVisible(false);
}

DistanceMeter::~DistanceMeter() = default;

void DistanceMeter::OnDestroy() {
    // The timer's callback captures this and uses the controls, so it is cancelled before they are
    // destroyed.
    if (engine::Engine* e = node().scene().engine()) e->timers().CancelAll(this);
    if (root) root->Destroy();
    root = nullptr;
}

void DistanceMeter::Show() {
    if (IsShown()) return;
    average.emplace(averageCount);
    distanceText->SetText({});
    lineNumberText->SetText({});
    for (engine::Image* item : leftSide) item->SetVisible(false);
    for (engine::Image* item : rightSide) item->SetVisible(false);
    root->SetVisible(true);
    if (engine::Engine* e = node().scene().engine())
        e->timers().ScheduleRepeating(this, refreshPeriod, refreshPeriod, [this] { Refresh(); });
}

void DistanceMeter::Hide() {
    if (engine::Engine* e = node().scene().engine()) e->timers().CancelAll(this);
    root->SetVisible(false);
}

bool DistanceMeter::IsShown() const { return root->IsVisible(); }

void DistanceMeter::Refresh() {
    if (!pathManager) return;
    const bool autoSteer = steering && steering->GetSteeringState() == SteeringState::active;
    const float input =
        autoSteer ? pathManager->GetPivotDistanceFromClosestPath() : pathManager->GetFrontDistanceFromClosestPath();
    // A reading that is not finite is dropped before it can enter the average; the display keeps
    // what it last drew.
    if (!std::isfinite(input)) return;
    if (!average) average.emplace(averageCount);
    ShowDistance(average->Update(input), autoSteer);
    const std::optional<std::int32_t> number = pathManager->GetClosestPathOrder();
    lineNumberText->SetText(number ? "#" + std::to_string(*number) : std::string());
}

void DistanceMeter::ShowDistance(float distance, bool autoSteer) {
    const float magnitude = std::fabs(distance);
    const int lit = LitIndicators(magnitude);
    // Zero falls to the left side, but lights nothing there because it is below stageLimit0.
    const auto& lineSide = distance < 0.0f ? rightSide : leftSide;
    for (int i = 0; i < indicatorCount; ++i) {
        leftSide[i]->SetVisible(false);
        rightSide[i]->SetVisible(false);
    }
    for (int i = 0; i < lit; ++i) lineSide[i]->SetVisible(true);
    distanceText->SetColor(autoSteer ? Utils::lineAutoSteerColor : engine::Color::white());
    distanceText->SetText(FormatDistance(magnitude));
}

int DistanceMeter::LitIndicators(float magnitude) {
    // The first limit is inclusive, the others belong to the lower stage: 0.01 lights 1, 0.1 still
    // 1, 0.3 lights 2, 2.0 lights 4 and 2.5 lights 5. The negated test also sends NaN to 0.
    if (!(magnitude >= stageLimit0)) return 0;
    if (!(magnitude > stageLimit1)) return 1;
    if (!(magnitude > stageLimit2)) return 2;
    if (!(magnitude > stageLimit3)) return 3;
    if (!(magnitude > stageLimit4)) return 4;
    return 5;
}

std::string DistanceMeter::FormatDistance(float magnitude) {
    // 0.379 is cut to 0.37 and shown as 37 cm, 3.456 as 3.45 m. From 10 m the cut value is rounded
    // to whole metres, so 13.7 reads "~14".
    const float v = std::floor(magnitude * 100.0f) / 100.0f;
    if (!std::isfinite(v)) return {};
    if (v < 1.0f) return Whole(static_cast<double>(v) * 100.0) + "\r\ncm";
    if (v < 10.0f) return Fixed(v, 2) + "\r\nm";
    return "~" + Whole(v) + "\r\nm";
}

}  // namespace tarvisk
