/*
 * Checks that recorded coverage keeps its area, strips and bytes through saving and reopening, and
 * that no strip is laid over a stretch driven without valid positions. The first test feeds edge
 * lines straight to the coverage manager; the second sends samples through the controller, so
 * vehicle, implement and recording work together as frames run. Both lay a boundary mesh, which
 * hangs under the screen's root and has to be made again after a Reopen.
 */
#include "WorkControlFixture.h"

#include "coverage/MeshSerializer.h"
#include "engine/physics/MeshCollider.h"
#include "engine/scene/Mesh.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace tarvisk::testing {
namespace {

using engine::Vector3;

class WorkControlCoverage : public WorkControlFixture {
protected:
    // A flat square from -200 to 200 on both axes, just below the strips recorded at y 0. Call it
    // after Open, since the node goes under the screen's root.
    void Boundary() {
        auto mesh = std::make_shared<engine::Mesh>();
        mesh->SetVertices({{-200, -0.05f, -200}, {-200, -0.05f, 200}, {200, -0.05f, 200}, {200, -0.05f, -200}});
        mesh->SetTriangles({0, 1, 2, 0, 2, 3});
        engine::Node& n = eng.scene().CreateNode("FieldBoundary", eng.scene().Find("WorkScreen"));
        n.SetTag("FieldBoundary");
        n.AddComponent<engine::MeshCollider>(mesh);
    }
    // One sample, then the frames of its interval.
    void Drive(float north, std::string gnss = "rtk-fixed") {
        control->OnDataStream(Sample(0, north, 90.0f, std::move(gnss)));
        // Three frames of 1/30 s cover the sample's deltaTime of 0.1, so steps of 0.5 m mean 5
        // m/s.
        RunFor(0.1);
    }
    void SaveNow() {
        control->SaveProcedure();
        FinishSaves();
    }
    void Reopen() {
        control->Stop();
        eng.scene().Find("WorkScreen")->DestroyImmediate();
        control = nullptr;
        Open(std::string(workFile));
    }
    // Goes pass by pass and holder by holder, so with a single pass the result can be compared
    // directly with its decoded mesh.
    std::vector<Vector3> StripVertices() const {
        std::vector<Vector3> all;
        for (const CultivationObject* pass : cultivationManager->cultivationList)
            for (const MeshHolder* holder : pass->meshHolderList)
                all.insert(all.end(), holder->verticesList.begin(), holder->verticesList.end());
        return all;
    }
};

TEST_F(WorkControlCoverage, SavedCoverageComesBackWithItsAreaAndStripsAndIsWrittenBackUnchanged) {
    Open();
    Boundary();
    cultivationManager->StartCultivation();
    // The strip starts at the first edge line below, not where the implement stands.
    cultivationManager->prevEdges = {Vector3(3, 0.05f, 0), Vector3(-3, 0.05f, 0)};
    cultivationManager->prevRealPos = {0, 0, 0};
    for (int i = 0; i < 40; ++i) {
        const float z = 0.5f * static_cast<float>(i);
        // The edges carry north in z, the real position in y. Step 0 lies on the starting line and
        // adds nothing; the other 39 steps of 0.5 give length 19.5 and, at width 6, area 117.
        cultivationManager->RecordStep({3, 0, z}, {-3, 0, z}, {0, z, 0}, vehicle->GetModelJumpCount());
    }
    cultivationManager->StopCultivation();
    const float area = cultivationManager->GetCultivatedArea();
    ASSERT_NEAR(area, 6.0f * 19.5f, 1e-2f);
    SaveNow();
    const auto first = ReadWork();
    ASSERT_TRUE(first && first->cultivationList);
    ASSERT_EQ(first->cultivationList->size(), 1u);
    const auto decoded = MeshSerializer::ReadMesh((*first->cultivationList)[0].meshData);
    ASSERT_TRUE(decoded);

    Reopen();
    Boundary();
    ASSERT_EQ(cultivationManager->cultivationList.size(), 1u);
    EXPECT_FLOAT_EQ(cultivationManager->GetCultivatedArea(), area);
    EXPECT_EQ(StripVertices(), *decoded->vertices) << "the strips as saved";
    EXPECT_FALSE(cultivationManager->IsWorkable(0, 10)) << "restored strips are seen by the rays";
    // The strip ends at z 19.5, so z 10 is covered and z 25 is open ground inside the boundary.
    EXPECT_TRUE(cultivationManager->IsWorkable(0, 25));

    SaveNow();
    const auto second = ReadWork();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->cultivationList, first->cultivationList) << "an unchanged pass keeps its bytes";
}

TEST_F(WorkControlCoverage, NoCoverageIsLaidAcrossAnOutage) {
    Open();
    Boundary();
    for (float z = 0.0f; z <= 1.0f; z += 0.5f) Drive(z);
    cultivationManager->StartCultivation();
    for (float z = 1.5f; z <= 6.0f; z += 0.5f) Drive(z);
    ASSERT_GT(cultivationManager->GetCultivatedArea(), 0.0f);
    std::vector<Vector3> before = StripVertices();
    ASSERT_FALSE(before.empty());
    float lastZ = -1e9f;
    for (const Vector3& v : before) lastZ = std::max(lastZ, v.z);
    const std::uint64_t jumps = vehicle->GetModelJumpCount();

    // Three samples dropped, 3 m driven meanwhile: at 30 m/s over one sample interval the gap
    // itself is no jump, but nothing is known about the way between.
    for (int i = 0; i < 3; ++i) Drive(6.0f, "invalid-data");
    Drive(9.0f);
    EXPECT_EQ(vehicle->GetModelJumpCount(), jumps + 1) << "the first sample after the outage is a jump";
    // Read right after the first good sample, when the implement stands past the jump: new strips
    // may not reach back beyond this line.
    const float resumedZ = actuator->GetActuatorLeftEdge().z;
    for (float z = 9.5f; z <= 12.0f; z += 0.5f) Drive(z);

    const std::vector<Vector3> after = StripVertices();
    EXPECT_GT(after.size(), before.size()) << "recording goes on after the outage";
    for (const Vector3& v : after)
        EXPECT_TRUE(v.z <= lastZ + 1e-4f || v.z >= resumedZ - 1e-4f) << "a strip across the outage at z " << v.z;
    // A strip joining both ends of the gap would have no vertex inside it and pass the loop above,
    // so the midpoint is asked as well.
    EXPECT_TRUE(cultivationManager->IsWorkable(0, (lastZ + resumedZ) / 2)) << "the gap stays workable";
}

}  // namespace
}  // namespace tarvisk::testing
