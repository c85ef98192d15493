#include "engine/scene/Node.h"

#include <algorithm>
#include <stdexcept>

#include "engine/scene/Scene.h"

namespace tarvisk::engine {

void Component::SetEnabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    OnEnabledChanged();
}

bool Component::isActiveAndEnabled() const { return enabled_ && node_ && node_->activeInHierarchy(); }

Node::Node(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {}

Node::~Node() = default;

void Node::SetLayer(int layer) {
    if (layer < 0 || layer >= kLayerCount) throw std::out_of_range("Node: layer must be 0 … 31");
    if (layer_ == layer) return;
    layer_ = layer;
    for (const auto& c : components_) c->OnLayerChanged();
}

bool Node::activeInHierarchy() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->activeSelf_) return false;
    return true;
}

void Node::SetActive(bool active) {
    if (activeSelf_ == active) return;
    bool before = activeInHierarchy();
    activeSelf_ = active;
    if (before != activeInHierarchy()) NotifyActiveChanged();
}

void Node::NotifyActiveChanged() {
    for (const auto& c : components_) c->OnActiveChanged();
    for (const auto& ch : children_)
        if (ch->activeSelf_) ch->NotifyActiveChanged();
}

void Node::SetParent(Node* newParent, bool worldPositionStays) {
    if (!newParent) newParent = &scene_->root();
    if (newParent == parent_) return;
    if (newParent == this || newParent->IsChildOf(*this))
        throw std::invalid_argument("Node: cannot parent a node under itself");
    if (!parent_) throw std::invalid_argument("Node: the scene root cannot be re-parented");
    Vector3 wp = position();
    Quaternion wr = rotation();
    Vector3 ws = lossyScale();
    bool wasActive = activeInHierarchy();

    auto& siblings = parent_->children_;
    auto it = std::find_if(siblings.begin(), siblings.end(), [this](const auto& c) { return c.get() == this; });
    std::shared_ptr<Node> self = *it;
    siblings.erase(it);
    newParent->children_.push_back(self);
    parent_ = newParent;

    if (worldPositionStays) {
        Quaternion pr = newParent->rotation();
        Vector3 ps = newParent->lossyScale();
        localRotation_ = Quaternion::Inverse(pr) * wr;
        localPosition_ = newParent->InverseTransformPoint(wp);
        localScale_ = {ps.x != 0 ? ws.x / ps.x : 0, ps.y != 0 ? ws.y / ps.y : 0, ps.z != 0 ? ws.z / ps.z : 0};
    }
    MarkTransformDirty();
    if (wasActive != activeInHierarchy()) NotifyActiveChanged();
}

int Node::GetSiblingIndex() const {
    if (!parent_) return 0;
    const auto& s = parent_->children_;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (s[i].get() == this) return static_cast<int>(i);
    return -1;
}

void Node::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& s = parent_->children_;
    auto it = std::find_if(s.begin(), s.end(), [this](const auto& c) { return c.get() == this; });
    std::shared_ptr<Node> self = *it;
    s.erase(it);
    if (index < 0 || static_cast<std::size_t>(index) > s.size()) index = static_cast<int>(s.size());
    s.insert(s.begin() + index, self);
}

Node* Node::Find(std::string_view path) const {
    const Node* cur = this;
    while (!path.empty() && cur) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Node* next = nullptr;
        for (const auto& c : cur->children_)
            if (c->name_ == part) {
                next = c.get();
                break;
            }
        cur = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Node*>(cur);
}

bool Node::IsChildOf(const Node& other) const {
    for (const Node* n = parent_; n; n = n->parent_)
        if (n == &other) return true;
    return false;
}

void Node::SetLocalPosition(Vector3 p) {
    localPosition_ = p;
    MarkTransformDirty();
}

void Node::SetLocalRotation(Quaternion q) {
    localRotation_ = q.normalized();
    MarkTransformDirty();
}

void Node::SetLocalScale(Vector3 s) {
    localScale_ = s;
    MarkTransformDirty();
}

void Node::SetLocalPositionAndRotation(Vector3 p, Quaternion q) {
    localPosition_ = p;
    localRotation_ = q.normalized();
    MarkTransformDirty();
}

Quaternion Node::rotation() const {
    Quaternion r = localRotation_;
    for (const Node* n = parent_; n; n = n->parent_) r = n->localRotation_ * r;
    return r;
}

Vector3 Node::lossyScale() const {
    Vector3 s = localScale_;
    for (const Node* n = parent_; n; n = n->parent_) s = Vector3::Scale(n->localScale_, s);
    return s;
}

void Node::SetPosition(Vector3 world) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(world) : world;
    MarkTransformDirty();
}

void Node::SetRotation(Quaternion world) {
    localRotation_ = (parent_ ? Quaternion::Inverse(parent_->rotation()) * world : world).normalized();
    MarkTransformDirty();
}

void Node::SetPositionAndRotation(Vector3 world, Quaternion rot) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(world) : world;
    localRotation_ = (parent_ ? Quaternion::Inverse(parent_->rotation()) * rot : rot).normalized();
    MarkTransformDirty();
}

const Matrix4x4& Node::localToWorldMatrix() const {
    if (worldDirty_) {
        Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
        world_ = parent_ ? parent_->localToWorldMatrix() * local : local;
        worldDirty_ = false;
    }
    return world_;
}

void Node::RotateAround(Vector3 point, Vector3 axis, float angleDeg) {
    Quaternion q = Quaternion::AngleAxis(angleDeg, axis);
    Vector3 p = point + q * (position() - point);
    SetPositionAndRotation(p, q * rotation());
}

void Node::Rotate(Vector3 eulers, bool worldSpace) {
    Quaternion q = Quaternion::Euler(eulers);
    if (worldSpace)
        SetRotation(q * rotation());
    else
        SetLocalRotation(localRotation_ * q);
}

void Node::LookAt(Vector3 worldTarget, Vector3 worldUp) {
    Vector3 d = worldTarget - position();
    if (d.sqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(d, worldUp));
}

void Node::MarkTransformDirty() {
    worldDirty_ = true;
    ++transformVersion_;
    for (const auto& c : components_) c->OnTransformChanged();
    for (const auto& ch : children_) ch->MarkTransformDirty();
}

void Node::Attach(std::unique_ptr<Component> c) {
    c->node_ = this;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    if (auto* b = dynamic_cast<Behaviour*>(raw)) scene_->RegisterBehaviour(*b);
    raw->Awake();
}

void Node::RemoveComponent(Component& c) {
    auto it = std::find_if(components_.begin(), components_.end(), [&](const auto& p) { return p.get() == &c; });
    if (it == components_.end()) return;
    std::unique_ptr<Component> owned = std::move(*it);
    components_.erase(it);
    if (auto* b = dynamic_cast<Behaviour*>(owned.get())) scene_->UnregisterBehaviour(*b);
    owned->OnDestroy();
}

void Node::DestroyComponents() {
    for (const auto& ch : children_) ch->DestroyComponents();
    while (!components_.empty()) RemoveComponent(*components_.back());
}

void Node::Destroy() { scene_->QueueDestroy(*this); }

void Node::DestroyImmediate() { scene_->DestroyNow(*this); }

}  // namespace tarvisk::engine
