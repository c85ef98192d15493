#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Mesh.h"
#include "engine/scene/Scene.h"

namespace tarvisk::engine {
namespace {

using Tags = std::vector<std::string>;

// Flat rectangle at height y, split into n × n cells of two triangles each, optionally turned in the
// mesh's own frame by the heading about its first corner.
std::shared_ptr<Mesh> FlatMesh(float x0, float z0, float x1, float z1, float y, int n = 4, float heading = 0) {
    std::vector<Vector3> v;
    std::vector<std::int32_t> t;
    Quaternion turn = Quaternion::Euler(0, heading, 0);
    Vector3 corner{x0, y, z0};
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            v.push_back(corner + turn * Vector3((x1 - x0) * i / n, 0, (z1 - z0) * j / n));
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            int a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
            t.insert(t.end(), {a, c, b, b, c, d});
        }
    auto m = std::make_shared<Mesh>();
    m->SetVertices(std::move(v));
    m->SetTriangles(std::move(t));
    return m;
}

RaycastCommand Down(float x, float z, int maxHits = 1) {
    return {{x, 10.0f, z}, Vector3::down(), Mathf::MaxValue, PhysicsWorld::AllLayers, maxHits};
}

class PhysicsRaycast : public ::testing::Test {
protected:
    MeshCollider& Surface(const std::string& tag, std::shared_ptr<Mesh> mesh, int layer = 0, Node* parent = nullptr) {
        Node& n = scene.CreateNode(tag, parent);
        n.SetTag(tag);
        n.SetLayer(layer);
        return n.AddComponent<MeshCollider>(std::move(mesh));
    }
    // The field surfaces: boundary under the whole field, coverage on the west half, exclusion at (5, 5).
    void Field() {
        boundary = &Surface("FieldBoundary", FlatMesh(-10, -10, 10, 10, -0.05f));
        coverage = &Surface("Cultivation", FlatMesh(-10, -10, 0, 10, 0.05f));
        excluded = &Surface("ExcludedArea", FlatMesh(-8, 3, 8, 7, 0.06f));
    }
    std::vector<std::string> TagsOf(const std::vector<RaycastHit>& hits) {
        std::vector<std::string> tags;
        for (const RaycastHit& h : hits) tags.push_back(h.collider ? h.collider->tag() : "-");
        return tags;
    }
    std::vector<RaycastHit> CastAll(float x, float z, float maxDistance = Mathf::MaxValue, int mask = PhysicsWorld::AllLayers) {
        return world.RaycastAll(Ray({x, 10, z}, Vector3::down()), maxDistance, mask);
    }

    PhysicsWorld world{2};
    Scene scene;
    MeshCollider* boundary = nullptr;
    MeshCollider* coverage = nullptr;
    MeshCollider* excluded = nullptr;

    void SetUp() override { scene.SetPhysics(&world); }
};


TEST_F(PhysicsRaycast, StackedSurfacesAreHitTopDownOncePerCollider) {
    Field();
    // A second coverage pass lying on the first one is hit too: one hit per collider.
    MeshCollider& overlap = Surface("Cultivation", FlatMesh(-4, -2, -2, 2, 0.05f));

    auto hits = CastAll(-5, 5);
    EXPECT_EQ(TagsOf(hits), (Tags{"ExcludedArea", "Cultivation", "FieldBoundary"}));
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_NEAR(hits[0].distance, 9.94f, 1e-5f);
    EXPECT_NEAR(hits[1].distance, 9.95f, 1e-5f);
    EXPECT_NEAR(hits[2].distance, 10.05f, 1e-5f);
    for (const RaycastHit& h : hits) {
        EXPECT_NEAR(h.point.x, -5, 1e-5f);
        EXPECT_NEAR(h.point.z, 5, 1e-5f);
        EXPECT_NEAR(h.normal.y, 1, 1e-6f);  // facing the ray, whatever the winding
        EXPECT_GE(h.triangleIndex, 0);
        EXPECT_EQ(h.colliderId, h.collider->id());
    }

    EXPECT_EQ(TagsOf(CastAll(5, 0)), (Tags{"FieldBoundary"}));
    EXPECT_EQ(TagsOf(CastAll(-3, 0)), (Tags{"Cultivation", "Cultivation", "FieldBoundary"}));
    auto coplanar = CastAll(-3, 0);
    EXPECT_EQ(coplanar[0].collider, coverage);  // equal distances in id order
    EXPECT_EQ(coplanar[1].collider, &overlap);
    EXPECT_TRUE(CastAll(20, 0).empty());

    RaycastHit hit;
    ASSERT_TRUE(world.Raycast(Ray({-5, 10, 5}, Vector3::down()), hit));
    EXPECT_EQ(hit.collider, excluded);
    EXPECT_FALSE(world.Raycast(Ray({20, 10, 0}, Vector3::down()), hit));
    EXPECT_EQ(hit.collider, nullptr);

    // From below, looking up: the same surfaces from their back faces, in the other order.
    auto up = world.RaycastAll(Ray({-5, -1, 5}, Vector3::up()));
    EXPECT_EQ(TagsOf(up), (Tags{"FieldBoundary", "Cultivation", "ExcludedArea"}));
    EXPECT_NEAR(up[0].normal.y, -1, 1e-6f);
}

TEST_F(PhysicsRaycast, AllHitsComeBackHoweverManySurfacesAreStacked) {
    // More surfaces under one point than the first room made for hits, beside others elsewhere.
    for (int far = 0; far < 20; ++far) Surface("Elsewhere", FlatMesh(100, 100, 101, 101, 0.1f * far));
    for (int count : {1, 7, 8, 9, 15}) {
        std::vector<MeshCollider*> stack;
        for (int i = 0; i < count; ++i) stack.push_back(&Surface("Layer", FlatMesh(-1, -1, 1, 1, 0.2f * i)));
        const auto hits = CastAll(0, 0);
        ASSERT_EQ(hits.size(), static_cast<std::size_t>(count)) << count << " stacked";
        for (int i = 0; i < count; ++i) EXPECT_EQ(hits[i].collider, stack[count - 1 - i]) << "top down";
        for (MeshCollider* c : stack) c->node().DestroyImmediate();
    }
}

TEST_F(PhysicsRaycast, MultiHitBatchFillsSlotsNearestFirstAndEmptiesTheRest) {
    Field();
    std::vector<RaycastCommand> cmds{Down(-5, 5, 10), Down(5, 0, 10), Down(20, 0, 10), Down(-5, 5, 2)};
    // Stride is the largest maxHits (10); the last command stops after its two nearest.
    std::vector<RaycastHit> results(cmds.size() * 10);
    world.ScheduleBatchMultiHit(cmds, results, 1).Complete();
    auto slots = [&](int i) { return std::vector<RaycastHit>(results.begin() + i * 10, results.begin() + i * 10 + 10); };
    EXPECT_EQ(TagsOf(slots(0)), (Tags{"ExcludedArea", "Cultivation", "FieldBoundary", "-", "-", "-", "-", "-", "-", "-"}));
    EXPECT_EQ(TagsOf(slots(1)), (Tags{"FieldBoundary", "-", "-", "-", "-", "-", "-", "-", "-", "-"}));
    EXPECT_EQ(TagsOf(slots(2)), Tags(10, "-"));
    EXPECT_EQ(TagsOf(slots(3)), (Tags{"ExcludedArea", "Cultivation", "-", "-", "-", "-", "-", "-", "-", "-"}));

    std::vector<RaycastHit> single(cmds.size());
    world.ScheduleBatch(cmds, single, 1).Complete();
    EXPECT_EQ(TagsOf(single), (Tags{"ExcludedArea", "FieldBoundary", "-", "ExcludedArea"}));
}

TEST_F(PhysicsRaycast, BatchArgumentsAreChecked) {
    Field();
    std::vector<RaycastCommand> cmds{Down(0, 0, 10), Down(1, 1, 10)};
    std::vector<RaycastHit> results(19);
    EXPECT_THROW(world.ScheduleBatchMultiHit(cmds, results, 1), std::invalid_argument);
    std::vector<RaycastHit> one(1);
    EXPECT_THROW(world.ScheduleBatch(cmds, one, 1), std::invalid_argument);
    cmds[1].maxHits = 0;
    results.resize(20);
    EXPECT_THROW(world.ScheduleBatchMultiHit(cmds, results, 1), std::invalid_argument);
    // Nothing to cast: complete at once.
    JobHandle h = world.ScheduleBatch({}, {}, 1);
    h.Complete();
    EXPECT_TRUE(h.IsCompleted());
}

TEST_F(PhysicsRaycast, LayerMaskSelectsLayers) {
    Field();
    MeshCollider& vehicle = Surface("Vehicle", FlatMesh(-6, 4, -4, 6, 1.0f), 5);
    MeshCollider& ignored = Surface("Ignored", FlatMesh(-6, 4, -4, 6, 2.0f), PhysicsWorld::IgnoreRaycastLayer);
    struct Case {
        int mask;
        Tags expected;
    };
    const Case cases[] = {
        {PhysicsWorld::AllLayers, {"Ignored", "Vehicle", "ExcludedArea", "Cultivation", "FieldBoundary"}},
        {PhysicsWorld::DefaultRaycastLayers, {"Vehicle", "ExcludedArea", "Cultivation", "FieldBoundary"}},
        {1 << 5, {"Vehicle"}},
        {(1 << 2) | 1, {"Ignored", "ExcludedArea", "Cultivation", "FieldBoundary"}},
        {0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        EXPECT_EQ(TagsOf(CastAll(-5, 5, Mathf::MaxValue, c.mask)), c.expected);
        std::vector<RaycastCommand> cmd{Down(-5, 5, 8)};
        cmd[0].layerMask = c.mask;
        std::vector<RaycastHit> slots(8);
        world.ScheduleBatchMultiHit(cmd, slots, 1).Complete();
        slots.resize(c.expected.size());
        EXPECT_EQ(TagsOf(slots), c.expected);
    }
    // A layer change needs no notice.
    vehicle.node().SetLayer(PhysicsWorld::IgnoreRaycastLayer);
    ignored.node().SetLayer(0);
    EXPECT_EQ(TagsOf(CastAll(-5, 5, Mathf::MaxValue, PhysicsWorld::DefaultRaycastLayers)),
              (Tags{"Ignored", "ExcludedArea", "Cultivation", "FieldBoundary"}));
}

TEST_F(PhysicsRaycast, MaxDistanceIsInclusiveLimitAlongTheRay) {
    Field();
    struct Case {
        float maxDistance;
        std::size_t hits;
    };
    // Surfaces at distances 9.94, 9.95 and 10.05 from y = 10.
    const Case cases[] = {{-1, 0}, {0, 0}, {9.93f, 0}, {9.945f, 1}, {10.0f, 2}, {10.06f, 3}, {Mathf::Infinity, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxDistance);
        EXPECT_EQ(CastAll(-5, 5, c.maxDistance).size(), c.hits);
        RaycastHit hit;
        EXPECT_EQ(world.Raycast(Ray({-5, 10, 5}, Vector3::down()), hit, c.maxDistance), c.hits > 0);
    }
    // A ray starting between the surfaces sees only those below it.
    EXPECT_EQ(TagsOf(world.RaycastAll(Ray({-5, 0.055f, 5}, Vector3::down()))), (Tags{"Cultivation", "FieldBoundary"}));
}

TEST_F(PhysicsRaycast, OnlyEnabledCollidersOnActiveNodesAreHit) {
    Node& group = scene.CreateNode("group");
    MeshCollider& c = Surface("Cultivation", FlatMesh(-1, -1, 1, 1, 0.05f), 0, &group);
    auto hitsNow = [&] { return CastAll(0, 0).size(); };
    EXPECT_EQ(hitsNow(), 1u);
    c.SetEnabled(false);
    EXPECT_EQ(hitsNow(), 0u);
    c.SetEnabled(true);
    c.node().SetActive(false);
    EXPECT_EQ(hitsNow(), 0u);
    c.node().SetActive(true);
    group.SetActive(false);
    EXPECT_EQ(hitsNow(), 0u);
    group.SetActive(true);
    EXPECT_EQ(hitsNow(), 1u);

    int id = c.id();
    EXPECT_TRUE(world.ColliderExists(id));
    c.node().RemoveComponent(c);
    EXPECT_EQ(hitsNow(), 0u);
    EXPECT_FALSE(world.ColliderExists(id));
    EXPECT_EQ(world.colliderCount(), 0);
}

TEST_F(PhysicsRaycast, RebuiltColliderNeverHitsItsOldGeometry) {
    MeshCollider& c = Surface("Cultivation", FlatMesh(0, 0, 2, 2, 0.05f));
    std::vector<RaycastCommand> cmds{Down(1, 1), Down(11, 11)};
    std::vector<RaycastHit> before(2), after(2);
    // Scheduled before the rebuild: runs against the colliders as they were then.
    JobHandle old = world.ScheduleBatch(cmds, before, 1);
    c.SetSharedMesh(FlatMesh(10, 10, 12, 12, 0.05f));
    JobHandle next = world.ScheduleBatch(cmds, after, 1);
    next.Complete();
    old.Complete();
    EXPECT_EQ(after[0].collider, nullptr);
    EXPECT_EQ(after[1].collider, &c);
    EXPECT_EQ(before[0].collider, &c);
    EXPECT_EQ(before[1].collider, nullptr);
    EXPECT_TRUE(CastAll(1, 1).empty());

    // A kept mesh edited in place is rebuilt before the next cast.
    auto mesh = FlatMesh(0, 0, 2, 2, 0.05f);
    c.SetSharedMesh(mesh);
    EXPECT_EQ(CastAll(1, 1).size(), 1u);
    auto moved = FlatMesh(20, 20, 22, 22, 0.05f);
    mesh->SetVertices(moved->vertices());
    EXPECT_TRUE(CastAll(1, 1).empty());
    EXPECT_EQ(CastAll(21, 21).size(), 1u);

    // A copied mesh is not watched; a null mesh leaves no shape.
    Mesh copy = *FlatMesh(30, 30, 32, 32, 0.05f);
    c.SetSharedMesh(copy);
    EXPECT_EQ(CastAll(31, 31).size(), 1u);
    c.SetSharedMesh(std::shared_ptr<const Mesh>());
    EXPECT_TRUE(CastAll(31, 31).empty());
    EXPECT_EQ(c.triangleCount(), 0);
    c.SetSharedMesh(std::make_shared<Mesh>());
    EXPECT_TRUE(CastAll(31, 31).empty());
}

TEST_F(PhysicsRaycast, MainLoopMayChangeCollidersWhileBatchesRun) {
    Field();
    MeshCollider& part = Surface("Vehicle", FlatMesh(-9, -9, 9, 9, 1.0f, 30));
    int partId = part.id();
    std::vector<RaycastCommand> cmds;
    for (int i = 0; i < 4000; ++i) cmds.push_back(Down(-9.5f + 19.0f * (i % 200) / 200, -9.5f + 19.0f * (i / 200) / 20, 5));
    std::vector<std::vector<RaycastHit>> results(3, std::vector<RaycastHit>(cmds.size() * 5));
    JobHandle first = world.ScheduleBatchMultiHit(cmds, results[0], 1);
    // While it runs: rebuild, move, disable and destroy colliders, then schedule again after each change.
    coverage->SetSharedMesh(FlatMesh(100, 100, 101, 101, 0.05f));
    excluded->node().SetPosition({200, 0, 0});
    JobHandle second = world.ScheduleBatchMultiHit(cmds, results[1], 1);
    part.node().RemoveComponent(part);
    boundary->SetEnabled(false);
    JobHandle third = world.ScheduleBatchMultiHit(cmds, results[2], 1, second);
    third.Complete();
    first.Complete();

    auto count = [&](const std::vector<RaycastHit>& r, const std::string& tag, int id = 0) {
        return std::count_if(r.begin(), r.end(), [&](const RaycastHit& h) {
            if (!h.collider) return false;
            if (id) return h.colliderId == id;
            return world.ColliderExists(h.colliderId) && h.collider->node().tag() == tag;
        });
    };
    // Each batch saw the colliders as they were when it was scheduled.
    EXPECT_GT(count(results[0], "Cultivation"), 0);
    EXPECT_GT(count(results[0], "ExcludedArea"), 0);
    EXPECT_EQ(count(results[1], "Cultivation"), 0);
    EXPECT_EQ(count(results[1], "ExcludedArea"), 0);
    EXPECT_GT(count(results[1], "", partId), 0);
    EXPECT_EQ(count(results[2], "", partId), 0);
    EXPECT_EQ(count(results[2], "FieldBoundary"), 0);
    EXPECT_FALSE(world.ColliderExists(partId));  // its hits in the older batches carry a stale pointer
}

TEST_F(PhysicsRaycast, MovedCollidersAreHitWhereTheyAreNow) {
    Node& vehicle = scene.CreateNode("vehicle");
    MeshCollider& body = Surface("Vehicle", FlatMesh(-1, -2, 1, 2, 1.0f), 0, &vehicle);  // 2 m × 4 m, long along z
    EXPECT_EQ(CastAll(0, 1.5f).size(), 1u);
    vehicle.SetPositionAndRotation({100, 0, 50}, Quaternion::Euler(0, 90, 0));  // now long along x
    EXPECT_TRUE(CastAll(0, 1.5f).empty());
    EXPECT_TRUE(CastAll(100, 51.5f).empty());
    auto hits = CastAll(101.5f, 50);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].collider, &body);
    EXPECT_NEAR(hits[0].distance, 9.0f, 1e-5f);

    // Scale and a raised parent carry over to distances and points.
    vehicle.SetLocalScale({1, 2, 1});
    hits = CastAll(101.5f, 50);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_NEAR(hits[0].point.y, 2.0f, 1e-5f);
    EXPECT_NEAR(hits[0].normal.y, 1.0f, 1e-5f);

    // A tilted collider takes the general path for vertical rays.
    vehicle.SetLocalScale({1, 1, 1});
    vehicle.SetPositionAndRotation({0, 0, 0}, Quaternion::Euler(30, 0, 0));
    hits = CastAll(0, 1);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_NEAR(vehicle.InverseTransformPoint(hits[0].point).y, 1.0f, 1e-4f);
    EXPECT_NEAR(hits[0].point.x, 0.0f, 1e-5f);
    EXPECT_NEAR(hits[0].point.z, 1.0f, 1e-5f);
    EXPECT_NEAR(Vector3::Dot(hits[0].normal, vehicle.up()), 1.0f, 1e-5f);
}

TEST_F(PhysicsRaycast, VerticalRaysDoNotSlipThroughSeams) {
    // Grid lines and vertices of a 1 m mesh, placed at an offset that is not a whole number.
    Node& n = scene.CreateNode("grid");
    n.SetPosition({0.3f, 0, -0.7f});
    n.AddComponent<MeshCollider>(FlatMesh(0, 0, 8, 8, 0, 8));
    int misses = 0;
    for (int i = 0; i <= 16; ++i)
        for (int j = 0; j <= 16; ++j)
            if (CastAll(0.3f + i * 0.5f, -0.7f + j * 0.5f).empty()) ++misses;
    EXPECT_EQ(misses, 0);
    // Exactly on the outer edge of an untransformed mesh.
    scene.CreateNode("plain").AddComponent<MeshCollider>(FlatMesh(20, 20, 21, 21, 0, 3));
    EXPECT_EQ(CastAll(20, 20.5f).size(), 1u);
    EXPECT_EQ(CastAll(21, 21).size(), 1u);
    // Long thin strip quads turned in the mesh itself: rays through every inner vertex and the
    // midpoints of the edges that meet there.
    constexpr int rows = 20;
    auto slanted = FlatMesh(100, 100, 106, 300, 0, rows, 33);
    scene.CreateNode("slanted").AddComponent<MeshCollider>(slanted);
    const auto& v = slanted->vertices();
    auto at = [&](int i, int j) { return v[static_cast<std::size_t>(j * (rows + 1) + i)]; };
    for (int j = 1; j < rows; ++j)
        for (int i = 1; i < rows; ++i)
            for (Vector3 p : {at(i, j), (at(i, j) + at(i + 1, j)) * 0.5f, (at(i, j) + at(i, j + 1)) * 0.5f,
                              (at(i, j) + at(i + 1, j + 1)) * 0.5f})
                if (world.RaycastAll(Ray({p.x, 10, p.z}, Vector3::down())).empty()) ++misses;
    EXPECT_EQ(misses, 0);
}

TEST_F(PhysicsRaycast, DegenerateRaysHitNothing) {
    Field();
    RaycastHit hit;
    float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(world.Raycast(Ray({0, 10, 0}, Vector3::zero()), hit));
    EXPECT_FALSE(world.Raycast(Ray({nan, 10, 0}, Vector3::down()), hit));
    EXPECT_FALSE(world.Raycast(Ray({0, 10, 0}, Vector3::down()), hit, nan));
    std::vector<RaycastCommand> cmds{Down(-5, 5), Down(-5, 5), Down(-5, 5)};
    cmds[0].direction = Vector3::zero();
    cmds[1].from.x = Mathf::Infinity;
    std::vector<RaycastHit> results(3);
    world.ScheduleBatch(cmds, results, 1).Complete();
    EXPECT_EQ(results[0].collider, nullptr);
    EXPECT_EQ(results[1].collider, nullptr);
    EXPECT_NE(results[2].collider, nullptr);
    // A command's direction need not be of unit length.
    cmds[2].direction = {0, -5, 0};
    world.ScheduleBatch(cmds, results, 1).Complete();
    EXPECT_NEAR(results[2].distance, 9.94f, 1e-5f);
}

// Reference: every triangle of every castable collider, in world space.
struct BruteForce {
    std::vector<std::pair<const MeshCollider*, std::array<Vector3, 3>>> triangles;

    explicit BruteForce(const std::vector<MeshCollider*>& colliders) {
        for (const MeshCollider* c : colliders) {
            const Mesh& m = *c->sharedMesh();
            for (std::size_t i = 0; i + 2 < m.triangles().size(); i += 3) {
                std::array<Vector3, 3> t;
                for (int k = 0; k < 3; ++k) t[k] = c->node().TransformPoint(m.vertices()[m.triangles()[i + k]]);
                triangles.push_back({c, t});
            }
        }
    }
    // Nearest distance per collider.
    std::vector<std::pair<float, const MeshCollider*>> All(const Ray& r) const {
        std::vector<std::pair<float, const MeshCollider*>> best;
        for (const auto& [c, t] : triangles) {
            Vector3 e1 = t[1] - t[0], e2 = t[2] - t[0], p = Vector3::Cross(r.direction, e2);
            double det = Vector3::Dot(e1, p);
            if (det == 0) continue;
            Vector3 tv = r.origin - t[0], q = Vector3::Cross(tv, e1);
            double u = Vector3::Dot(tv, p) / det, v = Vector3::Dot(r.direction, q) / det;
            double s = Vector3::Dot(e2, q) / det;
            if (u < -1e-6 || v < -1e-6 || u + v > 1 + 1e-6 || s < 0) continue;
            auto it = std::find_if(best.begin(), best.end(), [&](const auto& b) { return b.second == c; });
            if (it == best.end())
                best.push_back({static_cast<float>(s), c});
            else
                it->first = std::min(it->first, static_cast<float>(s));
        }
        std::sort(best.begin(), best.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        return best;
    }
};

class PhysicsRaycastRandom : public PhysicsRaycast {
protected:
    void Build() {
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> u(-30, 30);
        for (int i = 0; i < 12; ++i) {
            float x = u(rng), z = u(rng);
            MeshCollider& c = Surface("Cultivation", FlatMesh(x, z, x + 15, z + 4, 0.05f + 0.01f * i, 6, 23.0f * (i % 4)), i % 4);
            // Some colliders are moved, turned, scaled and tilted.
            if (i % 3 == 1) c.node().SetPositionAndRotation({2, 0.1f, -3}, Quaternion::Euler(0, 37.0f * i, 0));
            if (i % 5 == 2) c.node().SetLocalScale({1.5f, 1, 0.5f});
            if (i == 7) c.node().SetRotation(Quaternion::Euler(10, 20, 5));
            colliders.push_back(&c);
        }
    }
    std::vector<MeshCollider*> colliders;
};

TEST_F(PhysicsRaycastRandom, BatchesGiveTheSameHitsAsSingleCasts) {
    Build();
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(-40, 40), unit(-1, 1);
    std::vector<RaycastCommand> cmds;
    for (int i = 0; i < 2000; ++i) {
        RaycastCommand c{{u(rng), 10, u(rng)}, Vector3::down(), Mathf::MaxValue, PhysicsWorld::AllLayers, 10};
        if (i % 3 == 0) c.direction = Vector3(unit(rng), -1, unit(rng));  // oblique
        if (i % 7 == 0) c.layerMask = 1 | (1 << 2);
        if (i % 11 == 0) c.distance = 9.97f;
        cmds.push_back(c);
    }
    std::vector<RaycastHit> single(cmds.size()), multi(cmds.size() * 10);
    JobHandle a = world.ScheduleBatch(cmds, single, 1);
    JobHandle b = world.ScheduleBatchMultiHit(cmds, multi, 1, a);
    b.Complete();
    EXPECT_TRUE(a.IsCompleted());
    int hits = 0;
    for (std::size_t i = 0; i < cmds.size(); ++i) {
        const RaycastCommand& c = cmds[i];
        Ray ray(c.from, c.direction);
        RaycastHit ref;
        world.Raycast(ray, ref, c.distance, c.layerMask);
        EXPECT_EQ(single[i].collider, ref.collider) << i;
        EXPECT_EQ(single[i].distance, ref.distance) << i;
        EXPECT_EQ(single[i].triangleIndex, ref.triangleIndex) << i;
        auto all = world.RaycastAll(ray, c.distance, c.layerMask);
        for (std::size_t k = 0; k < 10; ++k) {
            const MeshCollider* expected = k < all.size() ? all[k].collider : nullptr;
            EXPECT_EQ(multi[i * 10 + k].collider, expected) << i << " slot " << k;
        }
        if (ref.collider) {
            ++hits;
            ASSERT_FALSE(all.empty());
            EXPECT_EQ(all[0].collider, ref.collider);
        }
    }
    EXPECT_GT(hits, 150);  // the rays do meet the surfaces
}

TEST_F(PhysicsRaycastRandom, ObliqueRaysMatchABruteForceReference) {
    Build();
    BruteForce reference(colliders);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(-40, 40), unit(-1, 1);
    int hits = 0;
    for (int i = 0; i < 1500; ++i) {
        // Camera-like: from high up and far away, towards a point near the ground; some nearly flat.
        Vector3 target{u(rng), 0, u(rng)};
        Vector3 from = target + Vector3(unit(rng) * 60, 5 + 40 * std::fabs(unit(rng)), unit(rng) * 60);
        if (i % 10 == 0) from.y = 0.3f;
        Ray ray(from, target - from);
        auto expected = reference.All(ray);
        auto actual = world.RaycastAll(ray);
        ASSERT_EQ(actual.size(), expected.size()) << i;
        auto distinct = [&](std::size_t k) {
            for (std::size_t o = 0; o < expected.size(); ++o)
                if (o != k && std::fabs(expected[o].first - expected[k].first) < 1e-3f) return false;
            return true;
        };
        for (std::size_t k = 0; k < actual.size(); ++k) {
            EXPECT_NEAR(actual[k].distance, expected[k].first, 1e-3f) << i;
            if (distinct(k)) {
                EXPECT_EQ(actual[k].collider, expected[k].second) << i;
            }
            EXPECT_NEAR(Vector3::Distance(actual[k].point, ray.GetPoint(actual[k].distance)), 0, 1e-4f);
        }
        hits += !actual.empty();
    }
    EXPECT_GT(hits, 100);
}

TEST_F(PhysicsRaycast, CameraRayThroughTheScreenHitsTheGroundBelow) {
    Field();
    Node& camNode = scene.CreateNode("camera");
    Camera& cam = camNode.AddComponent<Camera>();
    camNode.SetPosition({0, 20, -25});
    camNode.LookAt({3, 0, 4});
    struct Case {
        float sx, sy;
    };
    for (Case c : {Case{640, 400}, Case{100, 700}, Case{1200, 50}, Case{640, 799}}) {
        Ray ray = cam.ScreenPointToRay({c.sx, c.sy, 0});
        std::vector<RaycastHit> hits = world.RaycastAll(ray);
        // Compare with the planes the surfaces lie in.
        float tBoundary = (-0.05f - ray.origin.y) / ray.direction.y;
        Vector3 ground = ray.GetPoint(tBoundary);
        bool inside = std::fabs(ground.x) <= 10 && std::fabs(ground.z) <= 10;
        ASSERT_EQ(!hits.empty(), inside) << c.sx << "," << c.sy;
        if (!inside) continue;
        EXPECT_EQ(hits.back().collider, boundary);
        EXPECT_NEAR(hits.back().point.x, ground.x, 1e-3f);
        EXPECT_NEAR(hits.back().point.z, ground.z, 1e-3f);
    }
}

TEST(PhysicsWorldLifetime, EitherTheWorldOrTheSceneMayGoFirst) {
    auto mesh = FlatMesh(0, 0, 1, 1, 0);
    {
        auto world = std::make_unique<PhysicsWorld>(1);
        Scene scene;
        scene.SetPhysics(world.get());
        MeshCollider& c = scene.CreateNode("c").AddComponent<MeshCollider>(mesh);
        std::vector<RaycastCommand> cmds(64, Down(0.5f, 0.5f));
        std::vector<RaycastHit> results(64);
        JobHandle pending = world->ScheduleBatch(cmds, results, 1);
        world.reset();  // waits for the batch; the collider is left without a world
        EXPECT_TRUE(pending.IsCompleted());
        EXPECT_EQ(results[63].collider, &c);
        EXPECT_EQ(c.world(), nullptr);
        scene.SetPhysics(nullptr);
    }
    {
        PhysicsWorld world(1);
        {
            Scene scene;
            scene.SetPhysics(&world);
            scene.CreateNode("c").AddComponent<MeshCollider>(mesh);
            EXPECT_EQ(world.colliderCount(), 1);
        }
        EXPECT_EQ(world.colliderCount(), 0);
        RaycastHit hit;
        EXPECT_FALSE(world.Raycast(Ray({0.5f, 1, 0.5f}, Vector3::down()), hit));
    }
}

}  // namespace
}  // namespace tarvisk::engine
