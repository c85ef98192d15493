#include "mapview/UIMarker.h"

#include <algorithm>

#include "engine/controls/ControlTree.h"
#include "engine/controls/Image.h"
#include "engine/controls/Panel.h"
#include "engine/controls/Text.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Scene.h"

namespace tarvisk {

namespace {

constexpr const char* kBackgroundName = "Background";
constexpr const char* kTextName = "Text";
// A rough advance per glyph and a margin each side, so that the hit rectangle fits the drawn label.
constexpr float kGlyphWidthPerFontSize = 0.6f;
constexpr float kMargin = 8.0f;

int GlyphCount(const std::string& text) {
    // UTF-8: every byte that does not continue a sequence starts a glyph.
    return static_cast<int>(std::count_if(text.begin(), text.end(),
                                          [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

engine::Panel& UIMarker::BuildTemplate(engine::Control& parent, const std::string& name) {
    auto& root = parent.Add<engine::Panel>(name);
    root.Add<engine::Image>(kBackgroundName);
    root.Add<engine::Text>(kTextName);
    return root;
}

UIMarker::UIMarker(engine::Panel& ownRect, const engine::Scene& scene)
    : markerText(&ownRect.Get<engine::Text>(kTextName)),
      markerImage(&ownRect.Get<engine::Image>(kBackgroundName)),
      ownRectTransform(&ownRect),
      scene(scene) {}

void UIMarker::Init(engine::Control& canvas, engine::Vector3 pos, const std::string& text) {
    SetDetails(canvas, pos, text);
}

void UIMarker::SetDetails(engine::Control& canvas, engine::Vector3 pos, const std::string& text) {
    canvasRect = &canvas;
    targetPos = pos;
    SetText(text);
    UpdatePosition();
}

void UIMarker::UpdatePosition() {
    const engine::Camera* camera = scene.mainCamera();
    if (!camera) return;
    const engine::Vector3 viewport = camera->WorldToViewportPoint(targetPos);
    if (viewport.z < -hideBehindDistance) {
        ownRectTransform->SetVisible(false);
        return;
    }
    ownRectTransform->SetVisible(true);
    const engine::ControlTree* tree = ownRectTransform->tree();
    if (!tree) return;
    // Rectangles are in canvas units wherever a control sits, so the canvas point is the area's point.
    const engine::Vector2 at = tree->ScreenToCanvas(camera->WorldToScreenPoint(targetPos));
    const engine::Rect rect(at.x - width * 0.5f, at.y - height, width, height);
    ownRectTransform->SetRect(rect);
    markerImage->SetRect(rect);
    markerText->SetRect(rect);
}

float UIMarker::GetCameraDistance() const {
    const engine::Camera* camera = scene.mainCamera();
    return camera ? camera->WorldToScreenPoint(targetPos).z : 0.0f;
}

const std::string& UIMarker::GetText() const { return markerText->text(); }

void UIMarker::SetText(const std::string& text) {
    markerText->SetText(text);
    SetSize(GlyphCount(text) * markerText->fontSize() * kGlyphWidthPerFontSize + 2.0f * kMargin, height);
}

void UIMarker::SetColor(engine::Color clr) { markerImage->SetColor(clr); }

void UIMarker::SetPosition(engine::Vector3 newPos) {
    targetPos = newPos;
    UpdatePosition();
}

void UIMarker::SetHeight(float newHeight) { SetSize(width, newHeight); }

void UIMarker::SetSize(float newWidth, float newHeight) {
    if (newWidth == width && newHeight == height) return;
    width = newWidth;
    height = newHeight;
    UpdatePosition();
}

int UIMarker::CompareTo(const UIMarker& other) const {
    const float mine = GetCameraDistance();
    const float theirs = other.GetCameraDistance();
    return mine < theirs ? -1 : (mine > theirs ? 1 : 0);
}

}  // namespace tarvisk
