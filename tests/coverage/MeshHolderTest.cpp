#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "coverage/MeshHolder.h"
#include "engine/Engine.h"
#include "engine/log/LogCapture.h"
#include "engine/physics/MeshCollider.h"
#include "engine/scene/Material.h"
#include "engine/scene/Mesh.h"
#include "engine/scene/MeshFilter.h"
#include "engine/scene/MeshRenderer.h"
#include "engine/time/ManualClock.h"
#include "support/FrameLoopDriver.h"

namespace tarvisk {
namespace {

using engine::Color;
using engine::Material;
using engine::RaycastHit;
using engine::Vector2;
using engine::Vector3;

// Two triangles covering the square [x0, x0 + 1] × [0, 1] at height y, clockwise seen from above.
std::vector<Vector3> Square(float x0, float y = 0.05f) {
    return {{x0, y, 0}, {x0, y, 1}, {x0 + 1, y, 1}, {x0, y, 0}, {x0 + 1, y, 1}, {x0 + 1, y, 0}};
}

class MeshHolderTest : public ::testing::Test {
protected:
    MeshHolderTest() { MeshHolder::RegisterTemplate(eng.templates()); }

    // A vertical ray from 10 m down through (x, z).
    RaycastHit Down(float x, float z) {
        RaycastHit hit;
        eng.physics().Raycast({{x, 10, z}, Vector3::down()}, hit);
        return hit;
    }
    void RunFrame() { testing::FrameLoopDriver::RunFrames(eng.loop(), clock, 1, 0.02); }

    engine::ManualClock clock;
    engine::Engine eng{clock, 0};
    engine::Node& owner = eng.scene().CreateNode("owner");
};

TEST_F(MeshHolderTest, InitPutsAHolderAtItsOwnersOrigin) {
    owner.SetPosition({5, 1, 5});
    MeshHolder* holder = MeshHolder::Init(owner);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->node().parent(), &owner);
    EXPECT_TRUE(holder->node().localPosition().ExactlyEquals(Vector3::zero()));
    EXPECT_NE(holder->meshfilter, nullptr);
    EXPECT_NE(holder->meshRenderer, nullptr);
    ASSERT_NE(holder->GetCollider(), nullptr);
    EXPECT_EQ(holder->GetMesh().get(), holder->meshfilter->mesh.get());
    EXPECT_EQ(holder->GetColor(), Color::white());
}

TEST_F(MeshHolderTest, InitWithoutTheTemplateLogsAndGivesNothing) {
    engine::ManualClock otherClock;
    engine::Engine bare(otherClock, 0);
    engine::LogCapture log;
    EXPECT_EQ(MeshHolder::Init(bare.scene().root()), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "MeshHolder: no object template \"MeshHolder\""));
}

TEST_F(MeshHolderTest, AddSurfaceNumbersVerticesOnAndMapsTexturesOnTheGround) {
    MeshHolder* holder = MeshHolder::Init(owner);
    holder->AddSurface(std::vector<Vector3>{{1, 0.5f, 2}, {3, 0.5f, 4}, {5, 0.5f, 6}});
    holder->AddSurface(Square(0));
    EXPECT_EQ(holder->GetMeshVertexCount(), 9);
    EXPECT_EQ(holder->trianglesList, (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    ASSERT_EQ(holder->uvsList.size(), 9u);
    EXPECT_EQ(holder->uvsList[1].x, 3.0f);
    EXPECT_EQ(holder->uvsList[1].y, 4.0f);

    // Given indices are kept as they are: shared corners of a quad.
    MeshHolder* quad = MeshHolder::Init(owner);
    const std::vector<std::int32_t> indices{0, 1, 2, 0, 2, 3};
    quad->AddSurface(std::vector<Vector3>{{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}}, indices);
    EXPECT_EQ(quad->trianglesList, indices);
    EXPECT_EQ(quad->uvsList.size(), 4u);
    quad->MeshRebuild();
    EXPECT_EQ(quad->GetMesh()->triangles(), indices);
    EXPECT_EQ(quad->GetMesh()->vertexCount(), 4);
}

TEST_F(MeshHolderTest, RebuildReplacesTheCollisionSurfaceAtOnce) {
    MeshHolder* holder = MeshHolder::Init(owner);
    holder->AddSurface(Square(0));
    holder->MeshRebuild();
    const RaycastHit first = Down(0.5f, 0.5f);
    ASSERT_EQ(first.collider, holder->GetCollider());
    EXPECT_NEAR(first.point.y, 0.05f, 1e-6f);
    EXPECT_EQ(Down(10.5f, 0.5f).collider, nullptr);

    // Clearing the lists alone leaves mesh and surface as they were.
    holder->ClearSurface();
    EXPECT_EQ(holder->GetMeshVertexCount(), 0);
    EXPECT_EQ(holder->GetMesh()->vertexCount(), 6);
    EXPECT_EQ(Down(0.5f, 0.5f).collider, holder->GetCollider());

    holder->AddSurface(Square(10));
    holder->MeshRebuild();
    EXPECT_EQ(Down(0.5f, 0.5f).collider, nullptr);
    EXPECT_EQ(Down(10.5f, 0.5f).collider, holder->GetCollider());

    const engine::Mesh& mesh = *holder->GetMesh();
    EXPECT_EQ(mesh.vertexCount(), 6);
    EXPECT_EQ(mesh.uv().size(), 6u);
    ASSERT_EQ(mesh.normals().size(), 6u);
    EXPECT_NEAR(mesh.normals()[0].y, 1.0f, 1e-6f);
    EXPECT_NEAR(mesh.bounds().min().x, 10.0f, 1e-6f);
    EXPECT_NEAR(mesh.bounds().max().x, 11.0f, 1e-6f);
    EXPECT_EQ(holder->meshfilter->mesh, holder->GetMesh());
}

TEST_F(MeshHolderTest, RebuildMakesAMeshWhenItIsGone) {
    MeshHolder* holder = MeshHolder::Init(owner);
    holder->mesh.reset();
    holder->AddSurface(Square(0));
    holder->MeshRebuild();
    ASSERT_NE(holder->GetMesh(), nullptr);
    EXPECT_EQ(holder->meshfilter->mesh, holder->GetMesh());
    EXPECT_EQ(Down(0.5f, 0.5f).collider, holder->GetCollider());
}

TEST_F(MeshHolderTest, IndicesOfMissingVerticesLeaveNoTrianglesAndLog) {
    MeshHolder* holder = MeshHolder::Init(owner);
    const std::vector<std::int32_t> wrong{0, 1, 7};
    holder->AddSurface(Square(0), wrong);
    engine::LogCapture log;
    holder->MeshRebuild();
    EXPECT_TRUE(log.ContainsSubstring(engine::LogLevel::Error, "MeshHolder: "));
    EXPECT_TRUE(holder->GetMesh()->triangles().empty());
    EXPECT_EQ(Down(0.5f, 0.5f).collider, nullptr);
}

TEST_F(MeshHolderTest, TagIsTheCollidersTag) {
    MeshHolder* holder = MeshHolder::Init(owner);
    holder->SetTag("Cultivation");
    holder->AddSurface(Square(0));
    holder->MeshRebuild();
    const RaycastHit hit = Down(0.5f, 0.5f);
    ASSERT_NE(hit.collider, nullptr);
    EXPECT_TRUE(hit.collider->CompareTag("Cultivation"));
}

TEST_F(MeshHolderTest, ColourStaysWithTheHolder) {
    auto shared = std::make_shared<Material>("line", Color::blue());
    MeshHolder* a = MeshHolder::Init(owner);
    MeshHolder* b = MeshHolder::Init(owner);
    a->SetMaterial(shared);
    b->SetMaterial(shared);
    EXPECT_EQ(a->GetColor(), Color::blue());

    a->SetColor(Color::red());
    EXPECT_EQ(a->GetColor(), Color::red());
    EXPECT_EQ(a->meshRenderer->sharedMaterial()->GetColor(Material::kColor), Color::red());
    EXPECT_EQ(b->GetColor(), Color::blue());
    EXPECT_EQ(shared->color(), Color::blue());

    a->SetSortingOrder(31);
    EXPECT_EQ(a->meshRenderer->sortingOrder, 31);
}

TEST_F(MeshHolderTest, DestroyStopsHitsAtOnceAndRemovesTheNodeAfterTheFrame) {
    MeshHolder* holder = MeshHolder::Init(owner);
    holder->AddSurface(Square(0));
    holder->MeshRebuild();
    ASSERT_NE(Down(0.5f, 0.5f).collider, nullptr);

    holder->Destroy();
    EXPECT_EQ(Down(0.5f, 0.5f).collider, nullptr);
    EXPECT_EQ(owner.childCount(), 1);
    RunFrame();
    EXPECT_EQ(owner.childCount(), 0);
    EXPECT_EQ(eng.physics().colliderCount(), 0);
}

}  // namespace
}  // namespace tarvisk
