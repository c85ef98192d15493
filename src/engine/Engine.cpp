#include "engine/Engine.h"

namespace tarvisk::engine {

Engine::Engine(const Clock& clock, int physicsThreads)
    : loop_(clock), physics_(physicsThreads), scene_(this) {
    scene_.SetPhysics(&physics_);
    loop_.beginFrame = [this] { input_.BeginFrame(); };
    loop_.fixedStep = [this] {
        scene_.RunFixedUpdate();
        physics_.Step(loop_.GetTime().fixedDeltaTime);
    };
    loop_.update = [this] { scene_.RunUpdate(); };
    loop_.lateUpdate = [this] { scene_.RunLateUpdate(); };
    loop_.endOfFrame = [this] { scene_.FlushDestroyed(); };
}

Engine::~Engine() = default;

}  // namespace tarvisk::engine
