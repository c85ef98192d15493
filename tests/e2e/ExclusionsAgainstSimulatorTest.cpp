#include "WorkScreenRig.h"

#include "app/WorkControl.h"
#include "app/WorkScreenExclusions.h"
#include "coverage/Actuator.h"
#include "coverage/SectionObject.h"
#include "engine/scene/Node.h"
#include "field/ExcludeManager.h"
#include "field/PointsManager.h"
#include "field/panels/ExcludeAreaPanel.h"
#include "field/panels/PointsPanel.h"
#include "hostsim/Scenario.h"
#include "ui/SimpleList.h"
#include "vehicle/Vehicle.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace tarvisk::testing {
namespace {

using engine::Vector3;
using hostsim::Scenario;

// The work screen against the simulator with the receiver's rtk-fixed errors and every lag on, on a
// fixed seed: the scripted driver heads north from the origin over level ground on the stand-by
// boundary, where the sections work everywhere that is not worked or excluded.
class ExclusionsAgainstSimulator : public WorkScreenRig {
protected:
    void SetUp() override {
        scenario = Scenario::Default();
        scenario.speed = 8.0 / 3.6;
        scenario.gnss.sequence = {{"rtk-fixed", -1.0, "excellent"}};
        scenario.gnss.dropouts.clear();
        scenario.gnss.seed = 20270103;
        scenario.terrain = Scenario::Terrain{};
        scenario.route.waypoints = {{0.0, 0.0}, {0.0, 10000.0}};
        scenario.route.loop = false;
        settings.SetAntennaHeight(static_cast<float>(scenario.antenna.height));
        settings.SetAntennaOffset(static_cast<float>(scenario.antenna.offset));
        settings.SetImuRollOffset(static_cast<float>(scenario.imu.rollOffset));
    }

    const WorkScreenExclusions& Parts() const { return screen->Exclusions(); }
    bool All(bool on) const {
        const auto states = screen->GetActuator()->GetSectionsState();
        return !states.empty() && std::all_of(states.begin(), states.end(), [&](bool s) { return s == on; });
    }
};

TEST_F(ExclusionsAgainstSimulator, AnAreaInThePathKeepsTheSectionsOffOverItAndComesBackWithAPointAfterReopening) {
    ASSERT_TRUE(Launch());
    ASSERT_TRUE(RunUntil([&] { return screen->Status().Get().cultivationButtonState; }, 10.0));
    ASSERT_TRUE(RunUntil([&] { return All(true); }, 10.0)) << "the stand-by boundary: work everywhere";

    // How far the sections trail the pivot, from the implement's layout (heading north).
    const Actuator& implement = *screen->GetActuator();
    const float trail = screen->GetVehicle()->GetModelPivotPointPosition().z -
                        implement.sectionObjList.front()->node().position().z;

    // A pond 40 m to 60 m north, made in the panel from a field area's outline.
    constexpr float nearEdge = 40.0f, farEdge = 60.0f;
    ExcludeAreaPanel& panel = *Parts().excludeAreaPanel;
    panel.areaOutlines = [] {
        return std::vector<ExcludeAreaPanel::NamedOutline>{
            {"pond", {{-30, 0, nearEdge}, {30, 0, nearEdge}, {30, 0, farEdge}, {-30, 0, farEdge}}, {}}};
    };
    panel.TogglePanel();
    panel.AreaCreateStart(false);
    panel.sourceList().SelectItem(std::string("pond"));
    ASSERT_TRUE(panel.CreateExcludedArea());
    // A new area is active, so the list shows it padlocked and it stays on when the panel closes.
    EXPECT_TRUE(panel.list().IsItemMarked("excluded_#1", 0));
    panel.TogglePanel();
    ASSERT_TRUE(Parts().excludeManager->GetAreaState("excluded_#1"));
    ASSERT_LT(Sim().truePose.z - trail, nearEdge - 10.0) << "the area lies ahead of the implement";

    // Where the true section line stands when the sections go off and on again.
    ASSERT_TRUE(RunUntil([&] { return All(false); }, 40.0));
    const double offAt = Sim().truePose.z - trail;
    EXPECT_TRUE(All(false));
    ASSERT_TRUE(RunUntil([&] { return All(true); }, 20.0));
    const double onAt = Sim().truePose.z - trail;
    std::printf("sections off with the true section line at z = %.3f m (area from %.1f m), on again at %.3f m "
                "(area to %.1f m)\n",
                offAt, nearEdge, onAt, farEdge);
    EXPECT_NEAR(offAt, nearEdge, 1.5);
    EXPECT_NEAR(onAt, farEdge, 1.5);
    RunFor(2.0);
    EXPECT_TRUE(All(true)) << "beyond the area";

    // A stone marked at the vehicle, where the app believes it is.
    PointsPanel& points = *Parts().pointsPanel;
    points.TogglePanel();
    points.PointCreateStart();
    points.PointAtVehicle();
    const auto snapshot = Sim();
    ASSERT_TRUE(points.PointCreateAccept());
    const Vector3 stone = Parts().pointsManager->GetPointPosition("point_#1");
    // The last sample's own true pivot gives the receiver's error; the pivot now adds the samples' lag.
    const double sampledError = std::hypot(stone.x - snapshot.sampledPose.x, stone.z - snapshot.sampledPose.z);
    const double nowError = std::hypot(stone.x - snapshot.truePose.x, stone.z - snapshot.truePose.z);
    std::printf("point at the vehicle %.3f m from the sample's true pivot, %.3f m from the pivot now\n",
                sampledError, nowError);
    EXPECT_LT(sampledError, 0.1);
    EXPECT_LT(nowError, 0.5);

    // Saved and reopened: both come back, and the area starts inactive.
    WorkControl& control = *screen->GetWorkControl();
    control.SaveProcedure();
    ASSERT_TRUE(RunUntil([&] { return !control.isSavingOngoing(); }, 10.0));
    EXPECT_FALSE(control.lastSaveFailed.load());
    screen->Stop();
    screen->Start();
    const ExcludeManager& areas = *Parts().excludeManager;
    const PointsManager& marks = *Parts().pointsManager;
    EXPECT_EQ(areas.GetAllNames(), std::vector<std::string>{"excluded_#1"});
    EXPECT_FALSE(areas.GetAreaState("excluded_#1")) << "no effect until the driver activates it";
    ASSERT_EQ(areas.Areas().size(), 1u);
    EXPECT_EQ(areas.Areas().front()->mainPoints.size(), 4u);
    EXPECT_EQ(marks.GetAllNames(), std::vector<std::string>{"point_#1"});
    EXPECT_EQ(marks.GetPointPosition("point_#1"), stone);
    EXPECT_FALSE(marks.GetPointState("point_#1")) << "loaded points start hidden";
}

}  // namespace
}  // namespace tarvisk::testing
