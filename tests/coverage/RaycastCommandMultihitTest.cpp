#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "coverage/RaycastCommandMultihit.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Mesh.h"
#include "engine/scene/Scene.h"

namespace tarvisk {
namespace {

using namespace engine;

class MultihitField : public ::testing::Test {
protected:
    MultihitField() : world(1) { scene.SetPhysics(&world); }

    const MeshCollider& Surface(float y, int layer = 0, float x0 = -10, float x1 = 10) {
        auto mesh = std::make_shared<Mesh>();
        mesh->SetVertices({{x0, y, -10}, {x0, y, 10}, {x1, y, 10}, {x1, y, -10}});
        mesh->SetTriangles({0, 1, 2, 0, 2, 3});
        Node& n = scene.CreateNode("surface");
        n.SetLayer(layer);
        return n.AddComponent<MeshCollider>(mesh);
    }
    static RaycastCommand Down(float x, float z, float distance = Mathf::MaxValue, int mask = PhysicsWorld::AllLayers) {
        return {{x, 10, z}, Vector3::down(), distance, mask, 1};
    }
    // Runs the batch and returns how many hits each ray got.
    std::vector<int> Cast(const std::vector<RaycastCommand>& commands, std::vector<RaycastHit>& results, int maxHits,
                          float minStep = 0.0001f) {
        JobHandle h = RaycastCommandMultihit::ScheduleBatch(world, commands, results, 1, maxHits, {}, minStep);
        h.Complete();
        std::vector<int> counts;
        for (std::size_t i = 0; i < commands.size(); ++i) {
            int n = 0;
            for (int k = 0; k < maxHits; ++k) n += results[i * maxHits + k].collider != nullptr;
            counts.push_back(n);
        }
        return counts;
    }

    PhysicsWorld world;
    Scene scene;
};

struct ArgumentCase {
    const char* name;
    int maxHits;
    int resultLength;
    float minStep;
    const char* message;
};
void PrintTo(const ArgumentCase& c, std::ostream* out) { *out << c.name; }

class MultihitArguments : public MultihitField, public ::testing::WithParamInterface<ArgumentCase> {};

TEST_P(MultihitArguments, AreRejectedWithTheirMessage) {
    const ArgumentCase& c = GetParam();
    std::vector<RaycastCommand> commands(3, Down(0, 0));
    std::vector<RaycastHit> results(static_cast<std::size_t>(c.resultLength));
    try {
        RaycastCommandMultihit::ScheduleBatch(world, commands, results, 1, c.maxHits, {}, c.minStep);
        FAIL() << "accepted";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), c.message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Multihit, MultihitArguments,
    ::testing::Values(ArgumentCase{"ZeroHits", 0, 30, 0.0f, "maxHits should be greater than zero"},
                      ArgumentCase{"NegativeHits", -1, 30, 0.0f, "maxHits should be greater than zero"},
                      ArgumentCase{"ShortResults", 10, 29, 0.0f, "Results array length does not match maxHits count"},
                      ArgumentCase{"ShortSingleResults", 1, 2, 0.0f, "Results array length does not match maxHits count"},
                      ArgumentCase{"NegativeStep", 10, 30, -0.001f, "minStep should be more or equal to zero"},
                      ArgumentCase{"NaNStep", 10, 30, std::nanf(""), "minStep should be more or equal to zero"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MultihitField, StackedSurfacesNearestFirstWithDistancesFromTheOrigin) {
    const float heights[] = {1.5f, 0.06f, 0.05f, -0.05f};
    std::vector<const MeshCollider*> colliders;
    for (float y : heights) colliders.push_back(&Surface(y));
    std::vector<RaycastCommand> commands{Down(1, 2), Down(-3, 4)};
    std::vector<RaycastHit> results(20);
    EXPECT_EQ(Cast(commands, results, 10), (std::vector<int>{4, 4}));
    for (int r = 0; r < 2; ++r)
        for (int k = 0; k < 4; ++k) {
            const RaycastHit& h = results[r * 10 + k];
            EXPECT_EQ(h.collider, colliders[k]);
            EXPECT_NEAR(h.distance, 10 - heights[k], 1e-4f);
            EXPECT_NEAR(h.point.y, heights[k], 1e-5f);
            EXPECT_NEAR(h.point.x, commands[r].from.x, 1e-5f);
        }
}

TEST_F(MultihitField, CoplanarSurfacesAreHitOnce) {
    for (int i = 0; i < 5; ++i) Surface(0.05f);
    const MeshCollider& boundary = Surface(-0.05f);
    std::vector<RaycastCommand> commands{Down(0, 0)};
    std::vector<RaycastHit> results(10);
    EXPECT_EQ(Cast(commands, results, 10), std::vector<int>{2});
    EXPECT_NEAR(results[0].point.y, 0.05f, 1e-6f);
    EXPECT_EQ(results[1].collider, &boundary);
}

TEST_F(MultihitField, AtMostMaxHitsAndNoMoreThanTheRayReaches) {
    for (int i = 0; i < 12; ++i) Surface(1.0f - 0.1f * i);
    struct {
        int maxHits;
        float distance;
        int hits;
    } cases[] = {{10, Mathf::MaxValue, 10}, {3, Mathf::MaxValue, 3}, {10, 9.25f, 3}, {10, 8.0f, 0}};
    for (const auto& c : cases) {
        std::vector<RaycastCommand> commands{Down(0, 0, c.distance)};
        std::vector<RaycastHit> results(static_cast<std::size_t>(c.maxHits));
        EXPECT_EQ(Cast(commands, results, c.maxHits), std::vector<int>{c.hits}) << c.maxHits << " " << c.distance;
    }
}

TEST_F(MultihitField, LaterPassesKeepTheLayerMask) {
    Surface(0.5f);
    Surface(0.2f, PhysicsWorld::IgnoreRaycastLayer);
    Surface(-0.05f);
    std::vector<RaycastCommand> commands{Down(0, 0, Mathf::MaxValue, PhysicsWorld::DefaultRaycastLayers)};
    std::vector<RaycastHit> results(10);
    EXPECT_EQ(Cast(commands, results, 10), std::vector<int>{2});
    EXPECT_NEAR(results[1].point.y, -0.05f, 1e-6f);
}

// The slots of an earlier batch must not survive into the next: a ray with fewer hits now than before
// would otherwise still report the surfaces it met last time.
TEST_F(MultihitField, EverySlotIsClearedAtTheStartOfABatch) {
    for (float y : {0.3f, 0.2f, 0.1f, 0.0f}) Surface(y, 0, -10, 0);
    const MeshCollider& right = Surface(-0.05f, 0, 0, 10);
    std::vector<RaycastCommand> commands{Down(-5, 0), Down(5, 0)};
    std::vector<RaycastHit> results(20);
    EXPECT_EQ(Cast(commands, results, 10), (std::vector<int>{4, 1}));
    std::swap(commands[0], commands[1]);
    EXPECT_EQ(Cast(commands, results, 10), (std::vector<int>{1, 4}));
    EXPECT_EQ(results[0].collider, &right);
    commands = {Down(50, 0), Down(50, 0)};
    EXPECT_EQ(Cast(commands, results, 10), (std::vector<int>{0, 0}));
    for (const RaycastHit& h : results) {
        EXPECT_EQ(h.collider, nullptr);
        EXPECT_EQ(h.triangleIndex, -1);
    }
}

TEST_F(MultihitField, SeveralBatchesCastTogetherAsEachAlone) {
    for (float y : {0.3f, 0.05f, 0.05f}) Surface(y, 0, -10, 0);
    Surface(-0.05f);
    std::vector<RaycastCommand> a{Down(-5, 0), Down(5, 0), Down(50, 0)};
    std::vector<RaycastCommand> b{Down(-1, 1)};
    std::vector<RaycastCommand> c;
    std::vector<RaycastHit> ra(30), rb(10), alone(30);
    const RaycastCommandMultihit::Batch batches[] = {{a, ra}, {b, rb}, {c, {}}};
    RaycastCommandMultihit::ScheduleBatches(world, batches, 1, 10).Complete();
    EXPECT_EQ(Cast(a, alone, 10), (std::vector<int>{3, 1, 0}));
    for (std::size_t k = 0; k < alone.size(); ++k) {
        EXPECT_EQ(ra[k].collider, alone[k].collider) << k;
        EXPECT_EQ(ra[k].distance, alone[k].distance) << k;
    }
    std::vector<RaycastHit> rbAlone(10);
    EXPECT_EQ(Cast(b, rbAlone, 10), std::vector<int>{3});
    for (std::size_t k = 0; k < rb.size(); ++k) EXPECT_EQ(rb[k].collider, rbAlone[k].collider) << k;
}

TEST_F(MultihitField, EachBatchOfSeveralIsChecked) {
    std::vector<RaycastCommand> a{Down(0, 0)}, b{Down(0, 0), Down(1, 0)};
    std::vector<RaycastHit> ra(10), rb(19);
    const RaycastCommandMultihit::Batch batches[] = {{a, ra}, {b, rb}};
    try {
        RaycastCommandMultihit::ScheduleBatches(world, batches, 1, 10);
        FAIL() << "accepted";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Results array length does not match maxHits count");
    }
}

TEST_F(MultihitField, OneHitIsOnePlainBatch) {
    Surface(0.05f);
    Surface(-0.05f);
    std::vector<RaycastCommand> commands{Down(0, 0), Down(50, 0)};
    std::vector<RaycastHit> results(2);
    EXPECT_EQ(Cast(commands, results, 1), (std::vector<int>{1, 0}));
    EXPECT_NEAR(results[0].point.y, 0.05f, 1e-6f);
}

TEST_F(MultihitField, CommandsWrittenByADependencyAreReadAfterIt) {
    Surface(0.05f, 0, 0, 10);
    std::vector<RaycastCommand> commands(4, Down(-5, 0));
    JobHandle writer = world.jobs().ScheduleParallelFor(4, 1, [&](int b, int e) {
        for (int i = b; i < e; ++i) commands[static_cast<std::size_t>(i)].from.x = 5;
    });
    std::vector<RaycastHit> results(40);
    RaycastCommandMultihit::ScheduleBatch(world, commands, results, 1, 10, writer).Complete();
    for (int i = 0; i < 4; ++i) EXPECT_NE(results[static_cast<std::size_t>(i) * 10].collider, nullptr) << i;
}

TEST_F(MultihitField, AnEmptyBatchIsComplete) {
    std::vector<RaycastCommand> commands;
    std::vector<RaycastHit> results;
    EXPECT_TRUE(RaycastCommandMultihit::ScheduleBatch(world, commands, results, 1, 10).IsCompleted());
}

}  // namespace
}  // namespace tarvisk
