#include "field/PointObject.h"

#include "mapview/UIMarker.h"
#include "mapview/UIMarkerManager.h"

#include <algorithm>
#include <utility>

namespace tarvisk {

namespace {

// The label, while the screen's manager still holds it.
UIMarker* Live(UIMarker* marker) {
    UIMarkerManager* labels = UIMarkerManager::self;
    if (!marker || !labels) return nullptr;
    const auto& all = labels->uiMarkers;
    return std::any_of(all.begin(), all.end(), [&](const auto& m) { return m.get() == marker; }) ? marker : nullptr;
}

}  // namespace

PointObject::PointObject(engine::Vector3 position, std::string name) : position(position), name(std::move(name)) {}

PointObject::~PointObject() { Hide(); }

void PointObject::Show() {
    if (state && Live(marker)) return;
    marker = UIMarkerManager::self ? UIMarkerManager::self->AddMarker(position, name) : nullptr;
    state = true;
}

void PointObject::Hide() {
    if (UIMarker* label = Live(marker)) UIMarkerManager::self->RemoveMarker(label);
    marker = nullptr;
    state = false;
}

void PointObject::SetColor(engine::Color clr) {
    if (UIMarker* label = Live(marker)) label->SetColor(clr);
}

void PointObject::SetName(const std::string& text) {
    name = text;
    if (UIMarker* label = Live(marker)) label->SetText(text);
}

void PointObject::SetPosition(engine::Vector3 newPos) {
    position = newPos;
    if (UIMarker* label = Live(marker)) label->SetPosition(newPos);
}

}  // namespace tarvisk
