#pragma once

#include "engine/controls/ControlTree.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Scene.h"
#include "engine/services/Services.h"
#include "engine/time/FrameLoop.h"

namespace tarvisk::engine {

// The platform layer put together: one clock, the frame loop with its timers and main-thread queue,
// the physics world, the scene, input and the on-screen controls. The front end makes one for the app;
// tests make one on a ManualClock. Each frame: queued work, input latched, physics steps (the scene's
// FixedUpdate, then the joints), Update, timers, LateUpdate, and the nodes destroyed during the frame.
class Engine {
public:
    // physicsThreads < 0 picks the worker count from the machine.
    explicit Engine(const Clock& clock, int physicsThreads = -1);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    void RunFrame() { loop_.RunFrame(); }

    const Clock& clock() const { return loop_.GetClock(); }
    FrameLoop& loop() { return loop_; }
    const Time& time() const { return loop_.GetTime(); }
    TimerService& timers() { return loop_.Timers(); }
    MainThreadQueue& mainThread() { return loop_.Queue(); }
    PhysicsWorld& physics() { return physics_; }
    Scene& scene() { return scene_; }
    ObjectTemplates& templates() { return scene_.templates(); }
    Input& input() { return input_; }
    ControlTree& controls() { return controls_; }

    // Platform services of this run; null where the run has none.
    Services services;

private:
    FrameLoop loop_;
    // The physics world outlives the scene: colliders unregister from it while the scene is torn down.
    PhysicsWorld physics_;
    Input input_;
    ControlTree controls_;
    Scene scene_;
};

}  // namespace tarvisk::engine
