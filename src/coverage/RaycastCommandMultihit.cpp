#include "coverage/RaycastCommandMultihit.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "engine/physics/PhysicsWorld.h"

namespace tarvisk {

using engine::JobHandle;
using engine::RaycastCommand;
using engine::RaycastHit;

namespace {

// Gathering is a few stores per ray; smaller chunks would cost more in hand-offs than they spread.
constexpr int kMinRaysPerGatherChunk = 64;

// Per-ray state between passes. Kept per calling thread and reused: the call waits for its passes, so
// nothing outlives it.
struct Scratch {
    std::vector<RaycastCommand> first;
    std::vector<RaycastHit*> slots;
    std::vector<RaycastCommand> next;
    std::vector<RaycastHit> single;
    std::vector<std::int32_t> count;
    std::vector<float> travelled;
    std::vector<std::uint8_t> active;

    void Resize(std::size_t n) {
        first.resize(n);
        slots.resize(n);
        next.resize(n);
        single.resize(n);
        count.resize(n);
        travelled.resize(n);
        active.resize(n);
    }
};

void CheckArguments(std::size_t commands, std::size_t results, int maxHits, float minStep) {
    if (maxHits <= 0) throw std::invalid_argument("maxHits should be greater than zero");
    if (results < commands * static_cast<std::size_t>(maxHits))
        throw std::invalid_argument("Results array length does not match maxHits count");
    if (!(minStep >= 0.0f)) throw std::invalid_argument("minStep should be more or equal to zero");
}

// Stores the hit of this pass in the ray's next slot and restarts the ray beyond it; a ray that hit
// nothing, has no length left or has filled its slots is done. Returns whether the ray goes on.
bool Gather(Scratch& s, int i, int pass, int maxHits, float minStep) {
    if (pass == 0) {
        // Every slot starts empty, so no hit of an earlier batch survives in this one. Most slots are
        // empty already; reading them is cheaper than writing them all again.
        for (RaycastHit* h = s.slots[i]; h != s.slots[i] + maxHits; ++h)
            if (h->collider || h->colliderId != 0 || h->triangleIndex != -1) *h = RaycastHit{};
        s.count[i] = 0;
        s.travelled[i] = 0.0f;
        s.active[i] = 1;
    }
    if (!s.active[i]) return false;
    RaycastCommand& next = s.next[i];
    const RaycastHit& hit = s.single[i];
    if (!hit.collider) {
        s.active[i] = 0;
        next.distance = 0.0f;
        return false;
    }
    const RaycastCommand& origin = s.first[i];
    RaycastHit& slot = s.slots[i][s.count[i]++];
    slot = hit;
    slot.distance = s.travelled[i] + hit.distance;
    const float used = slot.distance + minStep;
    next = origin;
    next.from = hit.point + origin.direction.normalized() * minStep;
    next.distance = origin.distance - used;
    s.travelled[i] = used;
    if (s.count[i] == maxHits || !(next.distance > 0.0f)) {
        s.active[i] = 0;
        next.distance = 0.0f;
        return false;
    }
    return true;
}

// The passes over the rays laid out in the scratch buffers.
JobHandle CastPasses(engine::PhysicsWorld& physics, Scratch& scratch, int minCommandsPerJob, int maxHits,
                     float minStep) {
    const int n = static_cast<int>(scratch.first.size());
    Scratch* s = &scratch;
    JobHandle handle;
    std::atomic<int> going{0};
    for (int pass = 0; pass < maxHits; ++pass) {
        std::span<const RaycastCommand> cast = pass == 0 ? s->first : s->next;
        handle = physics.ScheduleBatch(cast, s->single, minCommandsPerJob, handle);
        going.store(0, std::memory_order_relaxed);
        handle = physics.jobs().ScheduleParallelFor(
            n, std::max(minCommandsPerJob, kMinRaysPerGatherChunk),
            [s, pass, maxHits, minStep, &going](int begin, int end) {
                int stillGoing = 0;
                for (int i = begin; i < end; ++i) stillGoing += Gather(*s, i, pass, maxHits, minStep);
                going.fetch_add(stillGoing, std::memory_order_relaxed);
            },
            handle);
        handle.Complete();
        // Once every ray is done the remaining passes would find nothing.
        if (going.load(std::memory_order_relaxed) == 0) break;
    }
    return handle;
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

    thread_local Scratch scratch;
    scratch.Resize(total);
    std::size_t i = 0;
    for (const Batch& b : batches)
        for (std::size_t k = 0; k < b.commands.size(); ++k, ++i) {
            scratch.first[i] = b.commands[k];
            scratch.slots[i] = b.results.data() + k * static_cast<std::size_t>(maxHits);
        }
    return CastPasses(physics, scratch, minCommandsPerJob, maxHits, minStep);
}

}  // namespace tarvisk
