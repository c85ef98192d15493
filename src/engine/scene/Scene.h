#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "engine/scene/ObjectTemplates.h"

namespace tarvisk::engine {

class Camera;
class Engine;
class PhysicsWorld;

// The 3D world: a tree of nodes under one root, the behaviours to run each frame, the cameras,
// and the object templates. Main thread only.
class Scene {
public:
    explicit Scene(Engine* engine = nullptr);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Engine* engine() const { return engine_; }
    Node& root() { return *root_; }
    // The physics world colliders and bodies register with; set by the owner before they are made.
    PhysicsWorld* physics() const { return physics_; }
    void SetPhysics(PhysicsWorld* p) { physics_ = p; }

    // A new node under parent (the root when null).
    Node& CreateNode(std::string name, Node* parent = nullptr);
    // Node by path from the root ("Canvas/Panel").
    Node* Find(std::string_view path) const { return root_->Find(path); }
    // First node in the tree (depth first) with the tag.
    Node* FindWithTag(std::string_view tag) const;

    ObjectTemplates& templates() { return templates_; }
    // Instantiates a registered template under parent; null when no template has that name.
    Node* Instantiate(const std::string& templateName, Node* parent = nullptr);

    // The camera tagged "MainCamera" (first found), else the first camera; null when none.
    Camera* mainCamera() const;

    // Frame phases, called by the engine's frame loop.
    void RunFixedUpdate();
    void RunUpdate();
    void RunLateUpdate();
    // Destroys the nodes queued by Node::Destroy during the frame.
    void FlushDestroyed();

    // Bookkeeping used by components.
    void RegisterBehaviour(Behaviour& b);
    void UnregisterBehaviour(Behaviour& b);
    void RegisterCamera(Camera& c);
    void UnregisterCamera(Camera& c);
    void QueueDestroy(Node& n);
    void DestroyNow(Node& n);

private:
    template <class F>
    void ForEachBehaviour(F&& f);

    Engine* engine_;
    PhysicsWorld* physics_ = nullptr;
    std::shared_ptr<Node> root_;
    ObjectTemplates templates_;
    std::vector<Behaviour*> behaviours_;
    std::vector<Camera*> cameras_;
    std::vector<std::weak_ptr<Node>> pendingDestroy_;
    bool tearingDown_ = false;
};

}  // namespace tarvisk::engine
