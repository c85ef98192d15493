#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Mesh.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace tarvisk::engine {
namespace {

std::shared_ptr<Mesh> Square(float x0, float z0, float size, float y) {
    auto m = std::make_shared<Mesh>();
    m->SetVertices({{x0, y, z0}, {x0, y, z0 + size}, {x0 + size, y, z0 + size}, {x0 + size, y, z0}});
    m->SetTriangles({0, 1, 2, 0, 2, 3});
    return m;
}

// Snapshots taken after a few colliders changed share the rest with the one before; what a ray meets
// must still be exactly the colliders as they are now.
class PhysicsSnapshotReuse : public ::testing::Test {
protected:
    void SetUp() override {
        scene.SetPhysics(&world);
        // A 10 × 10 field of 1 m squares 10 m apart, so that the grid has many cells.
        for (int i = 0; i < 10; ++i)
            for (int j = 0; j < 10; ++j) {
                Node& n = scene.CreateNode("Tile");
                n.SetTag("Tile");
                n.AddComponent<MeshCollider>(Square(i * 10.0f, j * 10.0f, 1.0f, 0.0f));
            }
        // One mover over each row of tiles, above them.
        for (int j = 0; j < 10; ++j) {
            Node& m = scene.CreateNode("Mover");
            m.SetTag("Mover");
            movers.push_back(&m.AddComponent<MeshCollider>(Square(0, j * 10.0f, 1.0f, 1.0f)));
        }
        mover = movers.front();
    }
    std::vector<std::string> Tags(float x, float z) {
        std::vector<std::string> tags;
        for (const RaycastHit& h : world.RaycastAll(Ray({x, 10, z}, Vector3::down()))) tags.push_back(h.collider->tag());
        return tags;
    }
    using T = std::vector<std::string>;

    PhysicsWorld world{1};
    Scene scene;
    std::vector<MeshCollider*> movers;
    MeshCollider* mover = nullptr;
};

// The movers cross the field, well past the cells they were listed in: first one alone, then all ten
// together, more than the grid keeps out of its cells before it is built again. Each is met where it
// is, once, and nowhere else.
TEST_F(PhysicsSnapshotReuse, AMovedColliderIsMetWhereItIsNowAndOnlyThere) {
    ASSERT_EQ(Tags(0.5f, 0.5f), (T{"Mover", "Tile"}));
    // The tiles of the first row cover x in [10 i, 10 i + 1].
    auto tiles = [](float px) { return px >= 0 && px < 100 && std::fmod(px, 10.0f) < 1.0f ? T{"Tile"} : T{}; };
    for (int step = 1; step <= 30; ++step) {
        const float x = step * 3.0f;
        const bool all = step > 15;
        for (MeshCollider* m : movers)
            if (all || m == mover) m->node().SetPosition({x, 0, 0});
        for (int j = 0; j < 10; ++j) {
            const float z = j * 10.0f + 0.5f;
            const bool moved = all || j == 0;
            const float at = moved ? x : 0.0f;
            T here{"Mover"};
            for (const std::string& t : tiles(at + 0.5f)) here.push_back(t);
            EXPECT_EQ(Tags(at + 0.5f, z), here) << "row " << j << ", step " << step;
            if (moved) EXPECT_EQ(Tags(x - 2.5f, z), tiles(x - 2.5f)) << "the old place, row " << j << ", step " << step;
            if (moved) EXPECT_EQ(Tags(0.5f, z), T{"Tile"}) << "the first place, row " << j << ", step " << step;
        }
    }
}

// A collider whose mesh grows beyond its cells (a coverage strip) and one on another layer.
TEST_F(PhysicsSnapshotReuse, AGrowingMeshAndALayerChangeAreSeenAtOnce) {
    auto strip = std::make_shared<Mesh>();
    Node& n = scene.CreateNode("Strip");
    n.SetTag("Strip");
    MeshCollider& c = n.AddComponent<MeshCollider>(Square(-5, 0, 1.0f, 2.0f));
    ASSERT_EQ(Tags(-4.5f, 0.5f), (T{"Strip"}));
    for (int k = 1; k <= 20; ++k) {
        auto grown = std::make_shared<Mesh>();
        grown->SetVertices({{-5, 2, 0}, {-5, 2, k * 5.0f}, {-4, 2, k * 5.0f}, {-4, 2, 0}});
        grown->SetTriangles({0, 1, 2, 0, 2, 3});
        c.SetSharedMesh(grown);
        EXPECT_EQ(Tags(-4.5f, k * 5.0f - 0.5f), (T{"Strip"})) << "length " << k * 5;
    }
    EXPECT_EQ(Tags(-4.5f, 100.5f), T{});
    // Rays that leave out layer 3 no longer meet it.
    n.SetLayer(3);
    EXPECT_TRUE(world.RaycastAll(Ray({-4.5f, 10, 50}, Vector3::down()), Mathf::MaxValue, ~(1 << 3)).empty());
}

// A batch keeps the snapshot of its scheduling even when the next one shares most of it.
TEST_F(PhysicsSnapshotReuse, ABatchKeepsWhatItWasScheduledWith) {
    std::vector<RaycastCommand> cmds{{{0.5f, 10, 0.5f}, Vector3::down(), Mathf::MaxValue, PhysicsWorld::AllLayers, 1}};
    std::vector<RaycastHit> before(1), after(1);
    JobHandle old = world.ScheduleBatch(cmds, before, 1);
    mover->node().SetPosition({50, 0, 50});
    JobHandle next = world.ScheduleBatch(cmds, after, 1);
    old.Complete();
    next.Complete();
    EXPECT_EQ(before[0].colliderId, mover->id());
    ASSERT_NE(after[0].collider, nullptr);
    EXPECT_EQ(after[0].collider->tag(), "Tile");
}

}  // namespace
}  // namespace tarvisk::engine
