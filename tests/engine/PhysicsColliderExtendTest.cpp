#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Mesh.h"
#include "engine/scene/Scene.h"

// A coverage mesh grows by one strip at a time; its collider takes only the new triangles.
namespace tarvisk::engine {
namespace {

// One quad of a 6 m strip driven round a circle of 200 m, as a triangle list of its own.
std::vector<Vector3> Quad(int k) {
    auto edge = [](int i, float side) {
        float a = 0.3f * static_cast<float>(i) / 200.0f;
        return Vector3((200.0f + 3.0f * side) * std::cos(a), 0.05f, (200.0f + 3.0f * side) * std::sin(a));
    };
    Vector3 prevA = edge(k, 1), prevB = edge(k, -1), newA = edge(k + 1, 1), newB = edge(k + 1, -1);
    return {prevA, newB, newA, newB, prevA, prevB};
}

std::vector<std::int32_t> Sequence(std::size_t n) {
    std::vector<std::int32_t> t(n);
    for (std::size_t i = 0; i < n; ++i) t[i] = static_cast<std::int32_t>(i);
    return t;
}

TEST(PhysicsColliderExtend, GrowingMeshKeepsFinishedBlocksAndHitsAsAWholeBuild) {
    PhysicsWorld world{0};
    Scene scene;
    scene.SetPhysics(&world);
    auto mesh = std::make_shared<Mesh>();
    MeshCollider& grown = scene.CreateNode("grown").AddComponent<MeshCollider>();
    const int quads = 1600;  // 3200 triangles: three full blocks and part of a fourth
    const ColliderShape* firstBlock = nullptr;
    for (int k = 0; k < quads; ++k) {
        std::vector<Vector3> v = Quad(k);
        mesh->Append(v, Sequence(v.size()), {});
        grown.ExtendSharedMesh(mesh);
        if (k == 600) firstBlock = grown.shape()->block(0);
    }
    ASSERT_EQ(grown.triangleCount(), 2 * quads);
    EXPECT_EQ(grown.shape()->blockCount(), 4);
    EXPECT_EQ(grown.shape()->block(0), firstBlock) << "a full block was built again";
    EXPECT_EQ(grown.shape()->block(0)->triangleCount(), ColliderShape::blockTriangles);

    // The same triangles built whole, on a node of its own far away on the same frame.
    PhysicsWorld wholeWorld{0};
    Scene wholeScene;
    wholeScene.SetPhysics(&wholeWorld);
    auto whole = std::make_shared<Mesh>(*mesh);
    wholeScene.CreateNode("whole").AddComponent<MeshCollider>(whole);

    int compared = 0;
    for (int k = 0; k < quads; k += 7)
        for (float s : {0.1f, 0.5f, 0.9f}) {
            const std::vector<Vector3> q = Quad(k);
            // Inside the first triangle, and exactly between its two block-boundary neighbours' edge.
            for (Vector3 p : {q[0] * (1 - s) * 0.5f + q[1] * 0.25f + q[2] * (0.25f + 0.5f * s), q[0] + (q[1] - q[0]) * s,
                              q[2] + (q[1] - q[2]) * s}) {
                RaycastHit a, b;
                bool ha = world.Raycast(Ray({p.x, 10, p.z}, Vector3::down()), a);
                bool hb = wholeWorld.Raycast(Ray({p.x, 10, p.z}, Vector3::down()), b);
                ASSERT_EQ(ha, hb) << "quad " << k;
                EXPECT_TRUE(ha) << "quad " << k;
                if (ha && hb) {
                    EXPECT_EQ(a.triangleIndex, b.triangleIndex) << "quad " << k;
                    EXPECT_FLOAT_EQ(a.distance, b.distance);
                }
                ++compared;
            }
        }
    EXPECT_GT(compared, 1000);
}

TEST(PhysicsColliderExtend, AShrunkOrOtherMeshIsBuiltWhole) {
    Scene scene;
    PhysicsWorld world{0};
    scene.SetPhysics(&world);
    MeshCollider& c = scene.CreateNode("c").AddComponent<MeshCollider>();
    auto big = std::make_shared<Mesh>();
    for (int k = 0; k < 700; ++k) {
        std::vector<Vector3> v = Quad(k);
        big->Append(v, Sequence(v.size()), {});
    }
    c.ExtendSharedMesh(big);
    EXPECT_EQ(c.shape()->blockCount(), 2);
    auto small = std::make_shared<Mesh>();
    std::vector<Vector3> v = Quad(3);
    small->Append(v, Sequence(v.size()), {});
    c.ExtendSharedMesh(small);
    EXPECT_EQ(c.triangleCount(), 2);
    RaycastHit hit;
    Vector3 far = (Quad(600)[0] + Quad(600)[1] + Quad(600)[2]) / 3;
    EXPECT_FALSE(world.Raycast(Ray({far.x, 10, far.z}, Vector3::down()), hit));
}

TEST(MeshAppend, GivesWhatARebuildGives) {
    Mesh appended, rebuilt;
    std::vector<Vector3> all;
    for (int k = 0; k < 5; ++k) {
        std::vector<Vector3> v = Quad(k);
        std::vector<Vector2> uv;
        for (const Vector3& p : v) uv.emplace_back(p.x, p.z);
        appended.Append(v, Sequence(v.size()), uv);
        all.insert(all.end(), v.begin(), v.end());
    }
    rebuilt.SetVertices(all);
    rebuilt.SetTriangles(Sequence(all.size()));
    rebuilt.RecalculateNormals();
    ASSERT_EQ(appended.vertices().size(), all.size());
    EXPECT_EQ(appended.triangles(), rebuilt.triangles());
    ASSERT_EQ(appended.uv().size(), all.size());
    for (std::size_t i = 0; i < all.size(); ++i) EXPECT_TRUE(appended.normals()[i].ExactlyEquals(rebuilt.normals()[i]));
    EXPECT_TRUE(appended.bounds().min().ExactlyEquals(rebuilt.bounds().min()));
    EXPECT_TRUE(appended.bounds().max().ExactlyEquals(rebuilt.bounds().max()));
    const auto version = appended.version();
    EXPECT_THROW(appended.Append(Quad(9), {0, 1, 6}, {}), std::out_of_range);
    EXPECT_EQ(appended.vertices().size(), all.size());
    EXPECT_EQ(appended.version(), version);
}

}  // namespace
}  // namespace tarvisk::engine
