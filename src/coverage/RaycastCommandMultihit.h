#pragma once

#include <span>

#include "engine/jobs/JobHandle.h"
#include "engine/physics/RaycastCommand.h"
#include "engine/physics/RaycastHit.h"

namespace tarvisk {

namespace engine {
class PhysicsWorld;
}

// Up to maxHits hits per ray, from the physics world's successive-hits batch: every pass casts each
// ray once and restarts it minStep beyond its hit, so surfaces lying in one plane (touching coverage
// meshes) are hit once. Ray i's hits go to results[i·maxHits …], nearest first, distances from the ray's
// origin; every slot it does not fill in this batch is left empty.
class RaycastCommandMultihit {
public:
    // One caller's rays and the slots for their hits, for casting several callers' rays together.
    struct Batch {
        std::span<const engine::RaycastCommand> commands;
        std::span<engine::RaycastHit> results;
    };

    // Throws std::invalid_argument for maxHits ≤ 0, results shorter than commands × maxHits, or a
    // negative minStep. With maxHits 1 this is one single-hit batch and the handle may still be running;
    // otherwise the batch has completed when the call returns.
    static engine::JobHandle ScheduleBatch(engine::PhysicsWorld& physics,
                                           std::span<const engine::RaycastCommand> commands,
                                           std::span<engine::RaycastHit> results, int minCommandsPerJob,
                                           int maxHits, engine::JobHandle dependsOn = {}, float minStep = 0.0001f);

    // The rays of several batches cast as one, each ray exactly as ScheduleBatch casts it, its hits in
    // its own batch's results. Fewer, larger jobs than one call per batch, so the work spreads over the
    // workers. Same argument checks, per batch; complete when the call returns, for any maxHits.
    static engine::JobHandle ScheduleBatches(engine::PhysicsWorld& physics, std::span<const Batch> batches,
                                             int minCommandsPerJob, int maxHits, engine::JobHandle dependsOn = {},
                                             float minStep = 0.0001f);
};

}  // namespace tarvisk
