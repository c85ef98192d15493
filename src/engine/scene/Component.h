#pragma once

namespace tarvisk::engine {

class Node;

// A part attached to a node (mesh, renderer, collider, camera, behaviour ...). Owned by its node.
class Component {
public:
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    Node& node() const { return *node_; }
    bool enabled() const { return enabled_; }
    void SetEnabled(bool e);
    // Enabled and on an active node.
    bool isActiveAndEnabled() const;

    // Called once right after the component is attached to its node.
    virtual void Awake() {}
    // Called once when the component or its node is destroyed.
    virtual void OnDestroy() {}
    // Called when the node's world transform changed (colliders rebuild their world-space copy).
    virtual void OnTransformChanged() {}
    // Called when the node becomes active or inactive in the hierarchy.
    virtual void OnActiveChanged() {}
    // After the node's layer changed.
    virtual void OnLayerChanged() {}

protected:
    Component() = default;
    virtual void OnEnabledChanged() {}

private:
    friend class Node;
    Node* node_ = nullptr;
    bool enabled_ = true;
};

// A component with per-frame logic. The scene calls Start once before the first Update, and the
// updates only while the behaviour is enabled and its node is active in the hierarchy.
class Behaviour : public Component {
public:
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}

private:
    friend class Scene;
    bool started_ = false;
    bool registered_ = false;
};

}  // namespace tarvisk::engine
