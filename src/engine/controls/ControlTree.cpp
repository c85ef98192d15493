#include "engine/controls/ControlTree.h"

namespace tarvisk::engine {

namespace {

const Control* HitTestIn(const Control& control, Vector2 p) {
    if (!control.IsVisible()) return nullptr;
    // A scroll list shows its rows only through its own rectangle.
    if (control.Kind() == ControlKind::ScrollList && !control.rect().Contains(p)) return nullptr;
    for (int i = control.ChildCount() - 1; i >= 0; --i) {
        if (const Control* hit = HitTestIn(control.GetChild(i), p)) return hit;
    }
    if (control.raycastTarget() && control.rect().Contains(p)) return &control;
    return nullptr;
}

}  // namespace

ControlTree::ControlTree() : root_(std::make_unique<Panel>(kRootName)) { root_->SetTree(this); }

ControlTree::~ControlTree() {
    onChanged = nullptr;
    onRemoved = nullptr;
    root_.reset();
}

Control* ControlTree::FindControl(std::string_view path) {
    std::string_view rootName = kRootName;
    if (path.substr(0, rootName.size()) != rootName) return nullptr;
    path.remove_prefix(rootName.size());
    if (path.empty()) return root_.get();
    if (path.front() != '/') return nullptr;
    path.remove_prefix(1);
    if (path.empty()) return nullptr;
    return root_->Find(path);
}

Control* ControlTree::HitTest(Vector2 canvasPoint) const {
    return const_cast<Control*>(HitTestIn(*root_, canvasPoint));
}

void ControlTree::SetScreen(float widthPixels, float heightPixels, float scaleFactor) {
    screenHeight_ = heightPixels;
    scaleFactor_ = scaleFactor > 0.0f ? scaleFactor : 1.0f;
    root_->SetRect(Rect(0.0f, 0.0f, widthPixels / scaleFactor_, heightPixels / scaleFactor_));
}

void ControlTree::SetReferenceResolution(Vector2 resolution) {
    if (resolution.ExactlyEquals(referenceResolution_)) return;
    referenceResolution_ = resolution;
    root_->NotifyChanged();
}

Vector2 ControlTree::ScreenToCanvas(Vector3 screenPoint) const {
    return {screenPoint.x / scaleFactor_, (screenHeight_ - screenPoint.y) / scaleFactor_};
}

Vector3 ControlTree::CanvasToScreen(Vector2 canvasPoint) const {
    return {canvasPoint.x * scaleFactor_, screenHeight_ - canvasPoint.y * scaleFactor_, 0.0f};
}

}  // namespace tarvisk::engine
