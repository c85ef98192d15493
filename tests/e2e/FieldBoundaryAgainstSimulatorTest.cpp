#include "WorkScreenRig.h"

#include "app/WorkControl.h"
#include "app/WorkScreen.h"
#include "coverage/Actuator.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "field/AreaOutline.h"
#include "hostsim/Scenario.h"
#include "vehicle/Vehicle.h"

#include <algorithm>
#include <string>
#include <vector>

namespace tarvisk::testing {
namespace {

using engine::Vector3;

// The whole app against the simulator: the scripted driver goes round a 50 m × 80 m field with the
// implement's left edge on its edge, then turns in and drives north through the middle and out.
class FieldBoundaryAgainstSimulator : public WorkScreenRig {
protected:
    void SetUp() override {
        scenario = Quiet();
        scenario.speed = 10.0 / 3.6;
        scenario.route.waypoints = {{0, -20}, {0, 80}, {50, 80}, {50, 0}, {8, 0}, {8, 300}};
        scenario.route.loop = false;
    }
    AreaOutline& Areas() const { return *screen->GetAreaOutline(); }
    Vector3 Pivot() const { return screen->GetVehicle()->GetRealPivotPointPosition(); }
    bool AllSections(bool on) const {
        const std::vector<bool> states = screen->GetActuator()->GetSectionsState();
        return !states.empty() && std::all_of(states.begin(), states.end(), [&](bool s) { return s == on; });
    }
    bool BoundaryAt(float x, float z) {
        for (const engine::RaycastHit& hit : eng.physics().RaycastAll(engine::Ray({x, 10, z}, Vector3::down())))
            if (hit.collider->tag() == "FieldBoundary") return true;
        return false;
    }
};

TEST_F(FieldBoundaryAgainstSimulator, ADrivenBoundaryKeepsTheSectionsInsideAndComesBackWithTheWork) {
    ASSERT_TRUE(Launch());
    ASSERT_TRUE(RunUntil([&] { return screen->Status().Get().cultivationButtonState && Pivot().z > 0.0f; }, 30.0));
    Areas().SetComputationSide(AreaOutline::SideType::leftSide);
    Areas().StartComputation();
    ASSERT_EQ(Areas().CreationState(), AreaOutline::CreationStateType::ongoing);
    ASSERT_TRUE(RunUntil([&] { return Pivot().z > 70.0f; }, 60.0));
    ASSERT_TRUE(RunUntil([&] { return Pivot().x < 12.0f && Pivot().z < 5.0f; }, 120.0));
    Areas().PauseComputation();
    ASSERT_TRUE(Areas().StopComputation("field"));
    // The left edge 3 m outside the route: about 56 m × 86 m, less the corners the driver rounds.
    EXPECT_NEAR(Areas().GetComputedArea2DValue("field"), 56.0f * 84.5f, 150.0f);
    ASSERT_TRUE(Areas().SetAreaAsFieldBoundary("field"));
    EXPECT_FALSE(screen->MainBoundary()->activeSelf());

    ASSERT_TRUE(RunUntil([&] { return Pivot().x > 6.0f && Pivot().z > 10.0f; }, 30.0));
    ASSERT_TRUE(RunUntil([&] { return AllSections(true); }, 10.0)) << "inside the field";
    EXPECT_LT(Pivot().z, 60.0f);
    ASSERT_TRUE(RunUntil([&] { return AllSections(false); }, 40.0)) << "out of the field";
    EXPECT_GT(Pivot().z, 80.0f);

    WorkControl& control = *screen->GetWorkControl();
    control.SaveProcedure();
    control.WaitForSave();
    ASSERT_FALSE(control.lastSaveFailed.load());

    // Reopened: the area is back, hidden, and made the boundary again it gives the same surface.
    screen->Stop();
    screen->Start();
    ASSERT_EQ(Areas().GetAllNames(), std::vector<std::string>{"field"});
    EXPECT_FALSE(Areas().GetAreaState("field"));
    EXPECT_EQ(Areas().GetBoundaryAreaName(), std::nullopt);
    ASSERT_TRUE(Areas().SetAreaAsFieldBoundary("field"));
    EXPECT_TRUE(BoundaryAt(25.0f, 40.0f));
    EXPECT_FALSE(BoundaryAt(25.0f, 120.0f));
}

}  // namespace
}  // namespace tarvisk::testing
