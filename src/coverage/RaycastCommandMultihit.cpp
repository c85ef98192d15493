#include "coverage/RaycastCommandMultihit.h"

#include <stdexcept>
#include <vector>

#include "engine/physics/PhysicsWorld.h"

namespace tarvisk {

using engine::JobHandle;
using engine::RaycastCommand;
using engine::RaycastHit;

namespace {

void CheckArguments(std::size_t commands, std::size_t results, int maxHits, float minStep) {
    if (maxHits <= 0) throw std::invalid_argument("maxHits should be greater than zero");
    if (results < commands * static_cast<std::size_t>(maxHits))
        throw std::invalid_argument("Results array length does not match maxHits count");
    if (!(minStep >= 0.0f)) throw std::invalid_argument("minStep should be more or equal to zero");
}

}  // namespace

JobHandle RaycastCommandMultihit::ScheduleBatch(engine::PhysicsWorld& physics, std::span<const RaycastCommand> commands,
                                                std::span<RaycastHit> results, int minCommandsPerJob, int maxHits,
                                                JobHandle dependsOn, float minStep) {
    CheckArguments(commands.size(), results.size(), maxHits, minStep);
    if (maxHits == 1) return physics.ScheduleBatch(commands, results, minCommandsPerJob, dependsOn);
    const Batch batch{commands, results};
    return ScheduleBatches(physics, std::span<const Batch>(&batch, 1), minCommandsPerJob, maxHits, dependsOn, minStep);
}

JobHandle RaycastCommandMultihit::ScheduleBatches(engine::PhysicsWorld& physics, std::span<const Batch> batches,
                                                  int minCommandsPerJob, int maxHits, JobHandle dependsOn,
                                                  float minStep) {
    std::size_t total = 0;
    for (const Batch& b : batches) {
        CheckArguments(b.commands.size(), b.results.size(), maxHits, minStep);
        total += b.commands.size();
    }
    // The call blocks until its rays are cast anyway; the commands may be written by dependsOn.
    dependsOn.Complete();

    std::vector<engine::PhysicsWorld::RayBatch> rays;
    rays.reserve(batches.size());
    for (const Batch& b : batches) rays.push_back({b.commands, b.results});
    // Each ray runs its passes one after another in one job: the hits are those of casting every ray
    // once per pass, without waiting for all rays between two passes.
    JobHandle handle = physics.ScheduleBatchSuccessive(rays, maxHits, minStep, minCommandsPerJob);
    handle.Complete();
    return handle;
}

}  // namespace tarvisk
