#include "engine/controls/Control.h"

#include <algorithm>

#include "engine/controls/ControlTree.h"

namespace tarvisk::engine {

Control::Control(ControlKind kind, std::string name, bool raycastTarget)
    : kind_(kind), name_(std::move(name)), raycastTarget_(raycastTarget) {}

Control::~Control() = default;

std::string Control::Path() const {
    if (!parent_) return name_;
    return parent_->Path() + "/" + name_;
}

void Control::CheckNewChildName(const std::string& childName) const {
    if (childName.empty()) throw std::invalid_argument("Control: empty child name under " + Path());
    if (childName.find('/') != std::string::npos)
        throw std::invalid_argument("Control: child name with '/': " + childName);
    if (FindChild(childName)) throw std::invalid_argument("Control: duplicate child name " + Path() + "/" + childName);
}

void Control::AttachChild(std::unique_ptr<Control> child) {
    child->parent_ = this;
    child->SetTree(tree_);
    children_.push_back(std::move(child));
    NotifyChanged();
}

void Control::SetTree(ControlTree* tree) {
    tree_ = tree;
    for (auto& c : children_) c->SetTree(tree);
}

Control* Control::FindChild(std::string_view childName) const {
    for (auto& c : children_) {
        if (c->name_ == childName) return c.get();
    }
    return nullptr;
}

Control* Control::FindControl(std::string_view path) {
    Control* current = this;
    while (!path.empty()) {
        std::size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        current = current->FindChild(part);
        if (!current) return nullptr;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
        if (path.empty()) return nullptr;  // trailing slash
    }
    return current;
}

int Control::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto& siblings = parent_->children_;
    for (std::size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].get() == this) return static_cast<int>(i);
    }
    return 0;
}

void Control::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    int last = static_cast<int>(siblings.size()) - 1;
    index = std::clamp(index, 0, last);
    int current = GetSiblingIndex();
    if (index == current) return;
    auto self = std::move(siblings[static_cast<std::size_t>(current)]);
    siblings.erase(siblings.begin() + current);
    siblings.insert(siblings.begin() + index, std::move(self));
    parent_->NotifyChanged();
}

void Control::SetAsLastSibling() {
    if (parent_) SetSiblingIndex(static_cast<int>(parent_->children_.size()) - 1);
}

void Control::Destroy() {
    if (!parent_) throw std::logic_error("Control: the root cannot be destroyed: " + name_);
    Control* parent = parent_;
    if (tree_) tree_->NotifyRemoved(*this);
    auto& siblings = parent->children_;
    auto it = std::find_if(siblings.begin(), siblings.end(), [this](auto& c) { return c.get() == this; });
    std::unique_ptr<Control> self = std::move(*it);
    siblings.erase(it);
    self.reset();  // deletes this; only locals from here on
    parent->NotifyChanged();
}

void Control::DestroyChildren() {
    if (children_.empty()) return;
    if (tree_) {
        for (auto& c : children_) tree_->NotifyRemoved(*c);
    }
    std::vector<std::unique_ptr<Control>> doomed;
    doomed.swap(children_);
    doomed.clear();
    NotifyChanged();
}

void Control::SetVisible(bool visible) {
    if (visible_ == visible) return;
    visible_ = visible;
    NotifyChanged();
}

bool Control::IsVisibleInHierarchy() const {
    for (const Control* c = this; c; c = c->parent_) {
        if (!c->visible_) return false;
    }
    return true;
}

void Control::SetInteractable(bool interactable) {
    if (interactable_ == interactable) return;
    interactable_ = interactable;
    NotifyChanged();
}

bool Control::IsInteractableInHierarchy() const {
    for (const Control* c = this; c; c = c->parent_) {
        if (!c->interactable_) return false;
    }
    return true;
}

void Control::SetRect(const Rect& rect) {
    if (rect_ == rect) return;
    rect_ = rect;
    NotifyChanged();
}

void Control::SetRaycastTarget(bool raycastTarget) {
    if (raycastTarget_ == raycastTarget) return;
    raycastTarget_ = raycastTarget;
    NotifyChanged();
}

void Control::SetLocalPosition(Vector2 localPosition) {
    if (localPosition_.ExactlyEquals(localPosition)) return;
    localPosition_ = localPosition;
    NotifyChanged();
}

void Control::SetLocalScale(Vector2 localScale) {
    if (localScale_.ExactlyEquals(localScale)) return;
    localScale_ = localScale;
    NotifyChanged();
}

void Control::SetRotation(float degrees) {
    if (rotation_ == degrees) return;
    rotation_ = degrees;
    NotifyChanged();
}

void Control::NotifyChanged() {
    ++version_;
    if (tree_) tree_->NotifyChanged(*this);
}

}  // namespace tarvisk::engine
