#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <unordered_map>

#include "engine/physics/Joint.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsSnapshot.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Mesh.h"
#include "engine/scene/Node.h"

namespace tarvisk::engine {

namespace {

// A chunk of fewer rays (about 20 µs of work) costs more in hand-over than it saves in balance.
constexpr int kMinRaysPerChunk = 64;

bool IsFinite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Unit direction and usable length of a command; false when it cannot hit anything.
bool Prepare(Vector3 from, Vector3 direction, float distance, Vector3& unit) {
    if (!IsFinite(from) || !IsFinite(direction) || !(distance >= 0.0f)) return false;
    // A unit direction stays as it is, so a Ray and a command built from the same vector agree exactly.
    float sq = direction.sqrMagnitude();
    unit = std::fabs(sq - 1.0f) < 1e-6f ? direction : direction.normalized();
    return unit.sqrMagnitude() > 0.0f;
}

}  // namespace

PhysicsWorld::PhysicsWorld(int workerThreads) : jobs_(std::make_unique<JobSystem>(workerThreads)) {}

PhysicsWorld::~PhysicsWorld() {
    jobs_.reset();  // waits for every batch
    for (MeshCollider* c : colliders_) c->world_ = nullptr;
    for (RigidBody* b : bodies_) b->world_ = nullptr;
    for (Joint* j : joints_) j->world_ = nullptr;
}

void PhysicsWorld::AddCollider(MeshCollider& c) {
    colliders_.push_back(&c);
    collidersById_[c.id()] = &c;
    dirty_ = true;
}

void PhysicsWorld::RemoveCollider(MeshCollider& c) {
    colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), &c), colliders_.end());
    collidersById_.erase(c.id());
    dirty_ = true;
}

const MeshCollider* PhysicsWorld::FindCollider(int colliderId) const {
    auto it = collidersById_.find(colliderId);
    return it == collidersById_.end() ? nullptr : it->second;
}

void PhysicsWorld::AddBody(RigidBody& b) { bodies_.push_back(&b); }

void PhysicsWorld::RemoveBody(RigidBody& b) {
    bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), &b), bodies_.end());
    for (Joint* j : joints_) {
        if (j->connectedBody == &b) j->connectedBody = nullptr;
        if (j->connectedAt_ == &b) j->connectedAt_ = nullptr;
    }
}

void PhysicsWorld::AddJoint(Joint& j) { joints_.push_back(&j); }

void PhysicsWorld::RemoveJoint(Joint& j) { joints_.erase(std::remove(joints_.begin(), joints_.end(), &j), joints_.end()); }

std::shared_ptr<const PhysicsSnapshot> PhysicsWorld::CurrentSnapshot() const {
    // Kept meshes may have been edited without notice: check them here when any mesh changed since
    // the last look; the rest (moves, layers, activation, rebuilds, registration) raised dirty_. Many
    // casts between two changes (the coverage record's hundred tests) then cost no walk of the
    // colliders each.
    const std::uint64_t meshEdits = Mesh::EditCount();
    if (snapshot_ && !dirty_ && meshEdits == meshEditsSeen_ && recorded_.size() == colliders_.size()) return snapshot_;
    meshEditsSeen_ = meshEdits;
    bool stale = !snapshot_ || recorded_.size() != colliders_.size();
    for (std::size_t i = 0; i < colliders_.size(); ++i) {
        MeshCollider* c = colliders_[i];
        c->RefreshFromMesh();
        if (!stale && (recorded_[i].layer != c->node().layer() || recorded_[i].shapeVersion != c->shapeVersion()))
            stale = true;
    }
    if (!stale && !dirty_) return snapshot_;

    std::vector<PhysicsSnapshot::Source> sources;
    sources.reserve(colliders_.size());
    recorded_.resize(colliders_.size());
    for (std::size_t i = 0; i < colliders_.size(); ++i) {
        MeshCollider* c = colliders_[i];
        const Node& n = c->node();
        recorded_[i] = {n.layer(), c->shapeVersion()};
        if (!c->shape() || c->shape()->empty() || !c->isActiveAndEnabled() || n.destroyed()) continue;
        sources.push_back({c, c->id(), n.layer(), c->shape(), n.localToWorldMatrix()});
    }
    // Unchanged colliders keep their entries of the last snapshot, which running batches may still hold.
    snapshot_ = std::make_shared<const PhysicsSnapshot>(std::move(sources), snapshot_.get());
    dirty_ = false;
    return snapshot_;
}

bool PhysicsWorld::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask) const {
    hit = RaycastHit{};
    Vector3 dir;
    if (!Prepare(ray.origin, ray.direction, maxDistance, dir)) return false;
    return CurrentSnapshot()->Raycast(ray.origin, dir, maxDistance, layerMask, hit);
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Ray& ray, float maxDistance, int layerMask) const {
    Vector3 dir;
    if (!Prepare(ray.origin, ray.direction, maxDistance, dir)) return {};
    std::shared_ptr<const PhysicsSnapshot> snap = CurrentSnapshot();
    // A vertical ray over a field meets a few surfaces, not every collider: room for a few, and the
    // cast again with room for all only when those were filled.
    constexpr int kFew = 8;
    const int all = snap->colliderCount();
    std::vector<RaycastHit> hits(static_cast<std::size_t>(std::min(all, kFew)));
    if (hits.empty()) return hits;
    int n = snap->RaycastAll(ray.origin, dir, maxDistance, layerMask, hits.data(), static_cast<int>(hits.size()));
    if (n == kFew && all > kFew) {
        hits.assign(static_cast<std::size_t>(all), RaycastHit{});
        n = snap->RaycastAll(ray.origin, dir, maxDistance, layerMask, hits.data(), all);
    }
    hits.resize(static_cast<std::size_t>(n));
    return hits;
}

JobHandle PhysicsWorld::ScheduleBatch(std::span<const RaycastCommand> commands, std::span<RaycastHit> results,
                                      int minCommandsPerJob, JobHandle dependsOn) const {
    if (results.size() < commands.size())
        throw std::invalid_argument("PhysicsWorld: results are shorter than the commands");
    // Taken now, so what the main loop changes after this call does not reach the running casts.
    std::shared_ptr<const PhysicsSnapshot> snap = CurrentSnapshot();
    const RaycastCommand* cmds = commands.data();
    RaycastHit* out = results.data();
    return jobs_->ScheduleParallelFor(
        static_cast<int>(commands.size()), std::max(minCommandsPerJob, kMinRaysPerChunk),
        [snap, cmds, out](int begin, int end) {
            for (int i = begin; i < end; ++i) {
                const RaycastCommand& c = cmds[i];
                Vector3 dir;
                if (Prepare(c.from, c.direction, c.distance, dir))
                    snap->Raycast(c.from, dir, c.distance, c.layerMask, out[i]);
                else
                    out[i] = RaycastHit{};
            }
        },
        dependsOn);
}

JobHandle PhysicsWorld::ScheduleBatchMultiHit(std::span<const RaycastCommand> commands,
                                              std::span<RaycastHit> results, int minCommandsPerJob,
                                              JobHandle dependsOn) const {
    int stride = 1;
    for (const RaycastCommand& c : commands) {
        if (c.maxHits <= 0) throw std::invalid_argument("PhysicsWorld: maxHits must be greater than zero");
        stride = std::max(stride, c.maxHits);
    }
    if (results.size() < commands.size() * static_cast<std::size_t>(stride))
        throw std::invalid_argument("PhysicsWorld: results are shorter than commands × maxHits");
    std::shared_ptr<const PhysicsSnapshot> snap = CurrentSnapshot();
    const RaycastCommand* cmds = commands.data();
    RaycastHit* out = results.data();
    return jobs_->ScheduleParallelFor(
        static_cast<int>(commands.size()), std::max(minCommandsPerJob, kMinRaysPerChunk),
        [snap, cmds, out, stride](int begin, int end) {
            for (int i = begin; i < end; ++i) {
                const RaycastCommand& c = cmds[i];
                RaycastHit* slots = out + static_cast<std::ptrdiff_t>(i) * stride;
                Vector3 dir;
                int n = 0;
                if (Prepare(c.from, c.direction, c.distance, dir))
                    n = snap->RaycastAll(c.from, dir, c.distance, c.layerMask, slots, c.maxHits);
                std::fill(slots + n, slots + stride, RaycastHit{});
            }
        },
        dependsOn);
}

JobHandle PhysicsWorld::ScheduleBatchSuccessive(std::span<const RayBatch> batches, int maxHits, float minStep,
                                                int minCommandsPerJob, JobHandle dependsOn) const {
    if (maxHits <= 0) throw std::invalid_argument("PhysicsWorld: maxHits must be greater than zero");
    if (!(minStep >= 0.0f)) throw std::invalid_argument("PhysicsWorld: minStep must not be negative");
    // The batches as they are now, with the index of each one's first ray.
    auto layout = std::make_shared<std::pair<std::vector<RayBatch>, std::vector<int>>>();
    layout->first.assign(batches.begin(), batches.end());
    int total = 0;
    for (const RayBatch& b : batches) {
        if (b.results.size() < b.commands.size() * static_cast<std::size_t>(maxHits))
            throw std::invalid_argument("PhysicsWorld: results are shorter than commands × maxHits");
        layout->second.push_back(total);
        total += static_cast<int>(b.commands.size());
    }
    std::shared_ptr<const PhysicsSnapshot> snap = CurrentSnapshot();
    return jobs_->ScheduleParallelFor(
        total, std::max(minCommandsPerJob, kMinRaysPerChunk),
        [snap, layout, maxHits, minStep](int begin, int end) {
            const std::vector<RayBatch>& all = layout->first;
            const std::vector<int>& starts = layout->second;
            std::size_t b = static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), begin) - starts.begin()) - 1;
            for (int i = begin; i < end; ++i) {
                while (i - starts[b] >= static_cast<int>(all[b].commands.size())) ++b;
                const std::size_t k = static_cast<std::size_t>(i - starts[b]);
                const RaycastCommand& origin = all[b].commands[k];
                RaycastHit* hits = all[b].results.data() + k * static_cast<std::size_t>(maxHits);
                int count = 0;
                float travelled = 0.0f;
                Vector3 from = origin.from;
                float left = origin.distance;
                Vector3 dir;
                while (count < maxHits) {
                    RaycastHit hit;
                    if (!Prepare(from, origin.direction, left, dir) ||
                        !snap->Raycast(from, dir, left, origin.layerMask, hit))
                        break;
                    RaycastHit& slot = hits[count++] = hit;
                    slot.distance = travelled + hit.distance;
                    const float used = slot.distance + minStep;
                    from = hit.point + origin.direction.normalized() * minStep;
                    left = origin.distance - used;
                    travelled = used;
                    if (!(left > 0.0f)) break;
                }
                // Most slots are empty already; reading them is cheaper than writing them all again.
                for (RaycastHit* h = hits + count; h != hits + maxHits; ++h)
                    if (h->collider || h->colliderId != 0 || h->triangleIndex != -1) *h = RaycastHit{};
            }
        },
        dependsOn);
}

std::vector<Joint*> PhysicsWorld::SolveOrder() const {
    // Depth of a joint = how many joints lie between it and an unjointed body; parents come first.
    std::unordered_map<const Joint*, int> depth;
    auto depthOf = [&](auto&& self, const Joint* j) -> int {
        auto it = depth.find(j);
        if (it != depth.end()) return it->second;
        depth[j] = 0;  // a cycle ends here
        int d = 0;
        if (j->connectedBody)
            for (const Joint* k : joints_)
                if (k != j && &k->node() == &j->connectedBody->node()) d = std::max(d, self(self, k) + 1);
        depth[j] = d;
        return d;
    };
    std::vector<Joint*> order = joints_;
    for (const Joint* j : order) depthOf(depthOf, j);
    std::stable_sort(order.begin(), order.end(), [&](const Joint* a, const Joint* b) { return depth[a] < depth[b]; });
    return order;
}

void PhysicsWorld::Step(float) {
    for (Joint* j : SolveOrder()) j->Step();
    for (RigidBody* b : bodies_) b->RecordStepPose();
}

}  // namespace tarvisk::engine
