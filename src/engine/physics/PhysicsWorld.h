#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "engine/jobs/JobHandle.h"
#include "engine/jobs/JobSystem.h"
#include "engine/math/Mathf.h"
#include "engine/math/Ray.h"
#include "engine/physics/RaycastCommand.h"
#include "engine/physics/RaycastHit.h"

namespace tarvisk::engine {

class Joint;
class MeshCollider;
class PhysicsSnapshot;
class RigidBody;

// Ray casts against the mesh colliders of a scene, single and batched on a worker pool, and the
// kinematic joint solver. Everything here is called on the main loop; only the batches' casts run on
// the workers, against an immutable snapshot of the colliders taken when the batch was scheduled, so
// the main loop may go on moving, rebuilding and destroying colliders while a batch runs.
//
// Triangles are hit from both faces. A ray's distance is along its unit direction. Vertical rays (the
// field tests) take a fast path; any other direction is exact too.
class PhysicsWorld {
public:
    static constexpr int AllLayers = -1;
    // The layer of objects that ray casts are meant to pass through, and the mask without it.
    static constexpr int IgnoreRaycastLayer = 2;
    static constexpr int DefaultRaycastLayers = ~(1 << IgnoreRaycastLayer);

    // workerThreads < 0: hardware threads − 1, at least 1. 0: no workers; batches then run inside
    // JobHandle::Complete on the waiting thread (benchmarks and tests only: IsCompleted stays false).
    explicit PhysicsWorld(int workerThreads = -1);
    // Waits for the running batches; colliders, bodies and joints still alive are detached.
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Nearest hit within maxDistance on the layers of layerMask; on a miss hit is emptied.
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Mathf::MaxValue, int layerMask = AllLayers) const;
    // The nearest hit of every collider the ray meets, sorted by distance (equal distances by id).
    std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = Mathf::MaxValue,
                                       int layerMask = AllLayers) const;

    // Casts every command once: results[i] is command i's nearest hit, empty when nothing was hit.
    // Both spans must stay valid, and results unread, until the handle has completed. Commands with a
    // zero or non-finite direction hit nothing. Throws std::invalid_argument when results is shorter
    // than commands. minCommandsPerJob is a lower bound; the pool may run more commands per job.
    JobHandle ScheduleBatch(std::span<const RaycastCommand> commands, std::span<RaycastHit> results,
                            int minCommandsPerJob, JobHandle dependsOn = {}) const;
    // All-hits flavour: with stride = the largest maxHits of the commands, command i writes up to its
    // maxHits hits, nearest first and at most one per collider, to results[i·stride …], and empties
    // the rest of its slots. Throws std::invalid_argument for a maxHits ≤ 0 or results shorter than
    // commands × stride.
    JobHandle ScheduleBatchMultiHit(std::span<const RaycastCommand> commands, std::span<RaycastHit> results,
                                    int minCommandsPerJob, JobHandle dependsOn = {}) const;

    // Several callers' commands and their results, cast as one batch.
    struct RayBatch {
        std::span<const RaycastCommand> commands;
        std::span<RaycastHit> results;
    };
    // Successive nearest hits: each command is cast, and cast again minStep beyond each hit with the
    // length it has left, until it hits nothing, runs out of length or has maxHits hits. Hit k of
    // command i of a batch goes to its results[i·maxHits + k] with its distance counted from the
    // command's origin; slots it does not reach are emptied. Surfaces lying in one plane are hit once
    // (the next cast starts below them), unlike ScheduleBatchMultiHit's one hit per collider. Each ray
    // runs all its casts in one job against one snapshot. The batches' commands and results must stay
    // valid until the handle has completed. Throws std::invalid_argument for maxHits ≤ 0, results
    // shorter than commands × maxHits or a negative minStep.
    JobHandle ScheduleBatchSuccessive(std::span<const RayBatch> batches, int maxHits, float minStep,
                                      int minCommandsPerJob, JobHandle dependsOn = {}) const;

    // One physics step, run right after the scene's FixedUpdate: solves the joints, each after the
    // joints of the body it is connected to.
    void Step(float deltaTime);

    // Whether a collider with this id is registered here (hits of a batch may outlive their collider).
    bool ColliderExists(int colliderId) const { return FindCollider(colliderId) != nullptr; }
    const MeshCollider* FindCollider(int colliderId) const;
    int colliderCount() const { return static_cast<int>(colliders_.size()); }
    JobSystem& jobs() { return *jobs_; }

    // Bookkeeping used by the components.
    void AddCollider(MeshCollider& c);
    void RemoveCollider(MeshCollider& c);
    void MarkCollidersChanged() const { dirty_ = true; }
    void AddBody(RigidBody& b);
    void RemoveBody(RigidBody& b);
    void AddJoint(Joint& j);
    void RemoveJoint(Joint& j);

private:
    struct Recorded {
        int layer;
        std::uint64_t shapeVersion;
    };

    // The snapshot of the colliders as they are now, rebuilt when anything changed since the last.
    std::shared_ptr<const PhysicsSnapshot> CurrentSnapshot() const;
    std::vector<Joint*> SolveOrder() const;

    std::unique_ptr<JobSystem> jobs_;
    std::vector<MeshCollider*> colliders_;
    std::unordered_map<int, MeshCollider*> collidersById_;
    std::vector<RigidBody*> bodies_;
    std::vector<Joint*> joints_;
    mutable std::shared_ptr<const PhysicsSnapshot> snapshot_;
    mutable std::vector<Recorded> recorded_;
    mutable bool dirty_ = true;
    mutable std::uint64_t meshEditsSeen_ = 0;
};

}  // namespace tarvisk::engine
