#include "mapview/UIMarkerManager.h"

#include <algorithm>
#include <utility>

#include "engine/controls/Panel.h"
#include "engine/scene/Node.h"

namespace tarvisk {

UIMarkerManager* UIMarkerManager::self = nullptr;

UIMarkerManager::UIMarkerManager(engine::Control& parent) {
    canvasRect = &parent.Add<engine::Panel>(areaName);
    canvasRect->SetAsFirstSibling();
    canvasRect->SetRect(parent.rect());
}

void UIMarkerManager::Awake() { self = this; }

void UIMarkerManager::OnDestroy() {
    if (self == this) self = nullptr;
    uiMarkers.clear();
    if (canvasRect) canvasRect->Destroy();
    canvasRect = nullptr;
}

UIMarker* UIMarkerManager::AddMarker(engine::Vector3 pos, const std::string& text) {
    return AddMarker(pos, text, engine::Color::white());
}

UIMarker* UIMarkerManager::AddMarker(engine::Vector3 pos, const std::string& text, engine::Color color) {
    if (!canvasRect) return nullptr;
    const std::string name = std::string(UIMarker::templateName) + "_" + std::to_string(nextMarkerNumber++);
    engine::Panel& ownRect = UIMarker::BuildTemplate(*canvasRect, name);
    auto marker = std::make_unique<UIMarker>(ownRect, node().scene());
    marker->SetColor(color);
    marker->Init(*canvasRect, pos, text);
    uiMarkers.push_back(std::move(marker));
    return uiMarkers.back().get();
}

void UIMarkerManager::RemoveMarker(UIMarker* marker) {
    if (!marker) return;
    auto it = std::find_if(uiMarkers.begin(), uiMarkers.end(), [marker](auto& m) { return m.get() == marker; });
    if (it == uiMarkers.end()) return;
    engine::Panel& ownRect = marker->GetTransform();
    uiMarkers.erase(it);
    ownRect.Destroy();
}

void UIMarkerManager::LateUpdate() {
    if (!canvasRect) return;
    if (const engine::Control* parent = canvasRect->parent()) canvasRect->SetRect(parent->rect());

    std::vector<std::pair<float, UIMarker*>> byDistance;
    byDistance.reserve(uiMarkers.size());
    for (auto& m : uiMarkers) byDistance.emplace_back(m->GetCameraDistance(), m.get());
    std::sort(byDistance.begin(), byDistance.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<UIMarker*> sorted;
    sorted.reserve(byDistance.size());
    for (auto& [distance, marker] : byDistance) sorted.push_back(marker);

    // Each in turn becomes the first child, so the nearest, handled first, ends up last and on top.
    // When the stack already stands so, nothing is moved and the front end is not told of a change.
    const bool restack = !StackedAs(sorted);
    for (UIMarker* marker : sorted) {
        marker->UpdatePosition();
        if (restack) marker->GetTransform().SetAsFirstSibling();
    }
}

bool UIMarkerManager::StackedAs(const std::vector<UIMarker*>& sorted) const {
    const int n = static_cast<int>(sorted.size());
    if (canvasRect->ChildCount() < n) return false;
    for (int i = 0; i < n; ++i)
        if (&canvasRect->GetChild(i) != &sorted[static_cast<std::size_t>(n - 1 - i)]->GetTransform()) return false;
    return true;
}

}  // namespace tarvisk
