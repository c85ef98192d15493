#include <gtest/gtest.h>

#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Primitives.h"
#include "engine/scene/Scene.h"

namespace tarvisk::engine {
namespace {

// A ground-wide surface among many small ones must be hit everywhere, inside the small ones' area
// and far outside it, together with the small ones under the same ray.
TEST(PhysicsWideCollider, GroundWideSurfaceIsHitEverywhereBesideSmallOnes) {
    PhysicsWorld world{1};
    Scene scene;
    scene.SetPhysics(&world);
    Node& wide = scene.CreateNode("wide");
    wide.SetTag("FieldBoundary");
    wide.SetPosition({0, -0.05f, 0});
    wide.AddComponent<MeshCollider>(Primitives::Quad(100000));
    for (int i = 0; i < 20; ++i) {
        Node& tile = scene.CreateNode("tile");
        tile.SetTag("Cultivation");
        tile.SetPosition({10.0f * i + 5, 0.05f, 5});
        tile.AddComponent<MeshCollider>(Primitives::Quad(10));
    }
    struct Case {
        Vector3 from;
        int hits;
        const char* top;
    };
    const Case cases[] = {
        {{7, 10, 5}, 2, "Cultivation"},      // over a tile
        {{7, 10, 50}, 1, "FieldBoundary"},   // inside the tiles' extent, between rows
        {{-30000, 10, 20000}, 1, "FieldBoundary"},  // far away from every tile
        {{60000, 10, 0}, 0, ""},             // off the ground-wide surface too
    };
    for (const Case& c : cases) {
        std::vector<RaycastHit> hits = world.RaycastAll(Ray(c.from, Vector3::down()));
        ASSERT_EQ(static_cast<int>(hits.size()), c.hits) << c.from.x << "," << c.from.z;
        if (c.hits > 0) {
            EXPECT_EQ(hits[0].collider->tag(), c.top);
            EXPECT_EQ(hits.back().collider->tag(), "FieldBoundary");
        }
    }
}

}  // namespace
}  // namespace tarvisk::engine
