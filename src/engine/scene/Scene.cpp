#include "engine/scene/Scene.h"

#include <algorithm>

#include "engine/scene/Camera.h"

namespace tarvisk::engine {

Scene::Scene(Engine* engine) : engine_(engine), root_(new Node(*this, "Root")) {}

Scene::~Scene() {
    tearingDown_ = true;
    root_->DestroyComponents();
    root_.reset();
}

Node& Scene::CreateNode(std::string name, Node* parent) {
    Node* p = parent ? parent : root_.get();
    std::shared_ptr<Node> n(new Node(*this, std::move(name)));
    n->parent_ = p;
    p->children_.push_back(n);
    return *n;
}

Node* Scene::FindWithTag(std::string_view tag) const {
    std::vector<Node*> stack{root_.get()};
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        if (n->tag() == tag && !n->destroyed()) return n;
        for (auto it = n->children_.rbegin(); it != n->children_.rend(); ++it) stack.push_back(it->get());
    }
    return nullptr;
}

Node* Scene::Instantiate(const std::string& templateName, Node* parent) {
    const ObjectTemplates::Factory* f = templates_.Get(templateName);
    if (!f) return nullptr;
    return &(*f)(*this, parent ? *parent : *root_);
}

Camera* Scene::mainCamera() const {
    Camera* first = nullptr;
    for (Camera* c : cameras_) {
        if (!c->isActiveAndEnabled()) continue;
        if (c->node().CompareTag("MainCamera")) return c;
        if (!first) first = c;
    }
    return first;
}

template <class F>
void Scene::ForEachBehaviour(F&& f) {
    // A snapshot: behaviours may add or destroy others while they run.
    std::vector<Behaviour*> snapshot = behaviours_;
    for (Behaviour* b : snapshot) {
        if (std::find(behaviours_.begin(), behaviours_.end(), b) == behaviours_.end()) continue;
        if (!b->isActiveAndEnabled() || b->node().destroyed()) continue;
        if (!b->started_) {
            b->started_ = true;
            b->Start();
            if (std::find(behaviours_.begin(), behaviours_.end(), b) == behaviours_.end()) continue;
        }
        f(*b);
    }
}

void Scene::RunFixedUpdate() {
    ForEachBehaviour([](Behaviour& b) { b.FixedUpdate(); });
}

void Scene::RunUpdate() {
    ForEachBehaviour([](Behaviour& b) { b.Update(); });
}

void Scene::RunLateUpdate() {
    ForEachBehaviour([](Behaviour& b) { b.LateUpdate(); });
}

void Scene::RegisterBehaviour(Behaviour& b) {
    if (!b.registered_) {
        behaviours_.push_back(&b);
        b.registered_ = true;
    }
}

void Scene::UnregisterBehaviour(Behaviour& b) {
    behaviours_.erase(std::remove(behaviours_.begin(), behaviours_.end(), &b), behaviours_.end());
    b.registered_ = false;
}

void Scene::RegisterCamera(Camera& c) { cameras_.push_back(&c); }

void Scene::UnregisterCamera(Camera& c) {
    cameras_.erase(std::remove(cameras_.begin(), cameras_.end(), &c), cameras_.end());
}

void Scene::QueueDestroy(Node& n) {
    if (n.destroyed_ || &n == root_.get()) return;
    pendingDestroy_.push_back(n.weak());
}

void Scene::FlushDestroyed() {
    auto pending = std::move(pendingDestroy_);
    pendingDestroy_.clear();
    for (auto& w : pending)
        if (auto n = w.lock()) DestroyNow(*n);
}

void Scene::DestroyNow(Node& n) {
    if (n.destroyed_ || &n == root_.get() || tearingDown_) return;
    std::vector<Node*> stack{&n};
    while (!stack.empty()) {
        Node* cur = stack.back();
        stack.pop_back();
        cur->destroyed_ = true;
        for (const auto& c : cur->children_) stack.push_back(c.get());
    }
    std::shared_ptr<Node> keep = n.shared_from_this();
    n.DestroyComponents();
    if (Node* p = n.parent_) {
        auto& s = p->children_;
        s.erase(std::remove_if(s.begin(), s.end(), [&](const auto& c) { return c.get() == &n; }), s.end());
    }
    n.parent_ = nullptr;
}

}  // namespace tarvisk::engine
