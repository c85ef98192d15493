#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Mesh.h"
#include "engine/scene/Scene.h"

// Coverage is laid as a triangle list without shared vertices, a pass over several meshes of its own:
// the last quad of one mesh and the first of the next share an edge, each mesh with a collider turned
// onto its own strips. A vertical ray on a shared edge must meet the surface whichever collider holds
// which side of it.
namespace tarvisk::engine {
namespace {

struct StripCase {
    const char* name;
    float width;       // m across the strip
    float turnPerStep; // rad of heading per 0.3 m step
    float x0, z0;      // where the pass starts
    int quadsPerMesh;
};

void PrintTo(const StripCase& c, std::ostream* os) { *os << c.name; }

class PhysicsStripSeam : public ::testing::TestWithParam<StripCase> {};

TEST_P(PhysicsStripSeam, RayOnTheEdgeBetweenTwoMeshesHitsOneOfThem) {
    const StripCase& c = GetParam();
    PhysicsWorld world{0};
    Scene scene;
    scene.SetPhysics(&world);
    // The strip as coverage lays it: quads (prevA, newB, newA) + (newB, prevA, prevB) every 0.3 m.
    std::vector<std::vector<Vector3>> meshes(1);
    std::vector<std::pair<Vector3, Vector3>> seams;
    float heading = 0.4f;
    Vector3 centre{c.x0, 0.05f, c.z0};
    auto edges = [&](Vector3& a, Vector3& b) {
        Vector3 right{std::cos(heading), 0, -std::sin(heading)};
        a = centre + right * (c.width / 2);
        b = centre - right * (c.width / 2);
    };
    Vector3 prevA, prevB;
    edges(prevA, prevB);
    for (int quads = 0; meshes.size() <= 8; ++quads) {
        heading += c.turnPerStep;
        centre = centre + Vector3(std::sin(heading), 0, std::cos(heading)) * 0.3f;
        Vector3 newA, newB;
        edges(newA, newB);
        if (quads > 0 && quads % c.quadsPerMesh == 0) {
            meshes.emplace_back();
            seams.emplace_back(prevA, prevB);
        }
        meshes.back().insert(meshes.back().end(), {prevA, newB, newA, newB, prevA, prevB});
        prevA = newA;
        prevB = newB;
    }
    for (std::size_t m = 0; m < meshes.size(); ++m) {
        auto mesh = std::make_shared<Mesh>();
        std::vector<std::int32_t> indices(meshes[m].size());
        for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<std::int32_t>(i);
        mesh->SetVertices(meshes[m]);
        mesh->SetTriangles(std::move(indices));
        Node& node = scene.CreateNode("Cultivation" + std::to_string(m));
        node.SetTag("Cultivation");
        node.AddComponent<MeshCollider>(mesh);
    }
    int rays = 0, misses = 0;
    for (const auto& [a, b] : seams)
        for (int k = 1; k < 200; ++k) {
            Vector3 p = a + (b - a) * (static_cast<float>(k) / 200.0f);
            ++rays;
            if (world.RaycastAll(Ray({p.x, 10, p.z}, Vector3::down())).empty()) ++misses;
        }
    EXPECT_GT(rays, 1000);
    EXPECT_EQ(misses, 0) << "of " << rays << " rays on the seams between meshes";
}

INSTANTIATE_TEST_SUITE_P(
    Passes, PhysicsStripSeam,
    ::testing::Values(StripCase{"StraightNarrowNearOrigin", 3, 0.0f, 1, 2, 40},
                      StripCase{"GentleCurveWide", 36, 0.002f, 250, -120, 60},
                      StripCase{"HeadlandTurnFarOut", 12, 0.03f, -1400, 2300, 25},
                      StripCase{"SlowCurveSprayer", 24, 0.0007f, 800, 900, 200}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvisk::engine
