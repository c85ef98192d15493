#include "WorkScreenRig.h"

#include "app/WorkControl.h"
#include "app/WorkScreenExclusions.h"
#include "coverage/Actuator.h"
#include "coverage/CultivationManager.h"
#include "coverage/SectionObject.h"
#include "engine/controls/Button.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Node.h"
#include "field/AreaOutline.h"
#include "field/ExcludeManager.h"
#include "field/ExcludedAreaItem.h"
#include "field/PointsManager.h"
#include "field/panels/ExcludeAreaPanel.h"
#include "field/panels/PointsPanel.h"
#include "hostsim/Scenario.h"
#include "ui/SimpleList.h"
#include "ui/SimpleListItem.h"
#include "vehicle/Vehicle.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tarvisk::testing {
namespace {

using engine::Vector3;
using hostsim::Scenario;

// One field worked the whole way against the simulator, with the receiver's rtk-fixed errors and every
// lag on, on a fixed seed, over level ground. The scripted driver goes round a 50 m × 80 m rectangle
// with the implement's left edge (3 m out) on the field's edge, so the field runs from x −3 to 53 and
// z −3 to 83; it leaves the field southwards at x 20, turns and comes back in northwards at x 40,
// crossing a pond in the middle and the field's north edge.
class FieldWorkAgainstSimulator : public WorkScreenRig {
protected:
    static constexpr float passX = 40.0f;
    static constexpr float fieldSouth = -3.0f, fieldNorth = 83.0f;
    static constexpr float pondSouth = 35.0f, pondNorth = 50.0f;
    // How far from an edge the true section line must be before the sections must have switched:
    // the receiver's error, the samples' lag and the sections' look-ahead lie well within it.
    static constexpr float margin = 2.5f;

    enum class Expect { on, off, either };

    void SetUp() override {
        scenario = Scenario::Default();
        scenario.speed = 8.0 / 3.6;
        scenario.gnss.sequence = {{"rtk-fixed", -1.0, "excellent"}};
        scenario.gnss.dropouts.clear();
        scenario.gnss.seed = 20270115;
        scenario.terrain = Scenario::Terrain{};
        scenario.route.waypoints = {{0, -20}, {0, 80}, {50, 80}, {50, 0}, {20, 0}, {20, -30}, {passX, -30}, {passX, 300}};
        scenario.route.loop = false;
        settings.SetAntennaHeight(static_cast<float>(scenario.antenna.height));
        settings.SetAntennaOffset(static_cast<float>(scenario.antenna.offset));
        settings.SetImuRollOffset(static_cast<float>(scenario.imu.rollOffset));
    }

    AreaOutline& Areas() const { return *screen->GetAreaOutline(); }
    const WorkScreenExclusions& Parts() const { return screen->Exclusions(); }
    Vector3 Pivot() const { return screen->GetVehicle()->GetRealPivotPointPosition(); }
    bool All(bool on) const {
        const std::vector<bool> states = screen->GetActuator()->GetSectionsState();
        return !states.empty() && std::all_of(states.begin(), states.end(), [&](bool s) { return s == on; });
    }
    static bool AllRelays(const std::vector<std::int32_t>& relays, bool on) {
        return !relays.empty() &&
               std::all_of(relays.begin(), relays.end(), [&](std::int32_t r) { return r == (on ? 1 : 0); });
    }
    bool BoundaryAt(float x, float z) {
        for (const engine::RaycastHit& hit : eng.physics().RaycastAll(engine::Ray({x, 10, z}, Vector3::down())))
            if (hit.collider->tag() == "FieldBoundary") return true;
        return false;
    }
    // What the sections must do with the true section line at `z` on the northbound pass.
    static Expect Expected(double z) {
        auto near = [](double z, double edge) { return std::fabs(z - edge) < margin; };
        if (near(z, fieldSouth) || near(z, pondSouth) || near(z, pondNorth) || near(z, fieldNorth))
            return Expect::either;
        const bool inField = z > fieldSouth && z < fieldNorth;
        const bool inPond = z > pondSouth && z < pondNorth;
        return inField && !inPond ? Expect::on : Expect::off;
    }
};

TEST_F(FieldWorkAgainstSimulator, ABoundaryAPondAndAPointKeepTheSectionsRightAndComeBackWithTheWork) {
    ASSERT_TRUE(Launch());
    ASSERT_TRUE(RunUntil([&] { return screen->Status().Get().cultivationButtonState && Pivot().z > 0.0f; }, 30.0));

    // The boundary, driven with the left edge.
    Areas().SetComputationSide(AreaOutline::SideType::leftSide);
    Areas().StartComputation();
    ASSERT_TRUE(RunUntil([&] { return Pivot().z > 70.0f; }, 60.0));
    ASSERT_TRUE(RunUntil([&] { return Pivot().x < 30.0f && Pivot().z < 5.0f; }, 120.0));
    Areas().PauseComputation();
    ASSERT_TRUE(Areas().StopComputation("field"));
    ASSERT_TRUE(Areas().SetAreaAsFieldBoundary("field"));
    EXPECT_FALSE(screen->MainBoundary()->activeSelf()) << "the boundary replaces the stand-by surface";
    EXPECT_TRUE(BoundaryAt(passX, 40.0f));
    EXPECT_FALSE(BoundaryAt(passX, 90.0f));

    // A pond in the middle of the pass as a field area of its own; the exclusion panel lists the
    // work's field areas and makes the exclusion area from the pond's outline.
    const std::vector<Vector3> pond{{passX - 8, 0, pondSouth}, {passX + 8, 0, pondSouth},
                                    {passX + 8, 0, pondNorth}, {passX - 8, 0, pondNorth}};
    ASSERT_EQ(Areas().AddArea("pond", pond), AreaOutline::AreaError::none);
    ExcludeAreaPanel& panel = *Parts().excludeAreaPanel;
    panel.TogglePanel();
    panel.AreaCreateStart(false);
    std::vector<std::string> sources;
    for (const auto& row : panel.sourceList().itemsList) sources.push_back(row->GetText());
    EXPECT_EQ(sources, (std::vector<std::string>{"field", "pond"}));
    panel.sourceList().SelectItem(std::string("pond"));
    ASSERT_TRUE(panel.CreateExcludedArea());
    panel.TogglePanel();
    const ExcludeManager& exclusions = *Parts().excludeManager;
    ASSERT_EQ(exclusions.GetAllNames(), std::vector<std::string>{"excluded_#1"});
    ASSERT_TRUE(exclusions.GetAreaState("excluded_#1")) << "a new area stays active when the panel closes";
    const std::vector<Vector3> excluded = exclusions.Areas().front()->mainPoints;
    ASSERT_EQ(excluded.size(), pond.size());
    for (const Vector3& corner : pond)
        EXPECT_NE(std::find(excluded.begin(), excluded.end(), corner), excluded.end()) << "the pond's corners";

    // Work the pass: coverage on from the main bar.
    ASSERT_TRUE(eng.controls().Get<engine::Button>("Canvas/MainBar/StartButton").Press());
    ASSERT_TRUE(screen->GetCultivationManager()->GetCultivationStatus());

    // On the northbound pass, outside the field: how far the sections trail the pivot, from the layout.
    ASSERT_TRUE(RunUntil([&] { return Pivot().x > passX - 1.0f && Pivot().z > -12.0f; }, 120.0));
    const Actuator& implement = *screen->GetActuator();
    ASSERT_TRUE(implement.isRelayAvailable.load());
    const float trail = screen->GetVehicle()->GetModelPivotPointPosition().z -
                        implement.sectionObjList.front()->node().position().z;
    ASSERT_GT(trail, 0.0f);

    // Every tick up to 20 m past the field: the true section line against what the app switches and
    // the relays it has sent.
    std::map<Expect, int> ticks;
    int wrongStates = 0, wrongRelays = 0;
    while (!Failed() && Sim().truePose.z - trail < fieldNorth + 20.0) {
        Tick();
        const auto sim = Sim();
        const double line = sim.truePose.z - trail;
        const Expect expect = Expected(line);
        ++ticks[expect];
        if (expect == Expect::either) continue;
        const bool on = expect == Expect::on;
        if (!All(on)) {
            if (wrongStates++ == 0) ADD_FAILURE() << "sections not all " << (on ? "on" : "off") << " at z " << line;
        }
        if (sim.relays.empty() || !AllRelays(sim.relays.back(), on)) {
            if (wrongRelays++ == 0) ADD_FAILURE() << "relays not all " << (on ? "on" : "off") << " at z " << line;
        }
    }
    ASSERT_FALSE(Failed());
    std::printf("pass: %d ticks to work, %d to leave off, %d near an edge; sections trail the pivot %.2f m\n",
                ticks[Expect::on], ticks[Expect::off], ticks[Expect::either], trail);
    EXPECT_EQ(wrongStates, 0);
    EXPECT_EQ(wrongRelays, 0);
    EXPECT_GT(ticks[Expect::on], 500) << "the pass worked the field";
    EXPECT_GT(ticks[Expect::off], 500) << "the pass crossed the pond and left the field";
    const float worked = screen->GetCultivationManager()->GetCultivatedArea();
    // The pass's 6 m strip across the field, less the pond.
    EXPECT_GT(worked, 6.0f * (fieldNorth - fieldSouth - (pondNorth - pondSouth)) * 0.9f);

    // A drain marked at the vehicle.
    PointsPanel& points = *Parts().pointsPanel;
    points.TogglePanel();
    points.PointCreateStart();
    points.PointAtVehicle();
    ASSERT_TRUE(points.PointCreateAccept());
    points.TogglePanel();
    const Vector3 drain = Parts().pointsManager->GetPointPosition("point_#1");

    // Saved and reopened.
    const AreaObject::Points fieldOutline = Areas().GetAreaPoints("field");
    ASSERT_TRUE(fieldOutline);
    const std::vector<Vector3> fieldPoints = *fieldOutline;
    const float fieldArea = Areas().GetComputedArea2DValue("field");
    WorkControl& control = *screen->GetWorkControl();
    control.SaveProcedure();
    ASSERT_TRUE(RunUntil([&] { return !control.isSavingOngoing(); }, 10.0));
    control.WaitForSave();
    ASSERT_FALSE(control.lastSaveFailed.load());
    screen->Stop();
    screen->Start();

    // The outlines come back exactly; which area was the boundary is not kept in the work file, so
    // the reopened work is on the stand-by surface until the driver chooses the boundary again.
    EXPECT_EQ(Areas().GetAllNames(), (std::vector<std::string>{"field", "pond"}));
    ASSERT_TRUE(Areas().GetAreaPoints("field"));
    EXPECT_EQ(*Areas().GetAreaPoints("field"), fieldPoints);
    EXPECT_FLOAT_EQ(Areas().GetComputedArea2DValue("field"), fieldArea);
    EXPECT_EQ(Areas().GetBoundaryAreaName(), std::nullopt);
    EXPECT_TRUE(screen->MainBoundary()->activeSelf());
    const ExcludeManager& reopened = *Parts().excludeManager;
    ASSERT_EQ(reopened.GetAllNames(), std::vector<std::string>{"excluded_#1"});
    EXPECT_FALSE(reopened.GetAreaState("excluded_#1")) << "loaded inactive";
    EXPECT_EQ(reopened.Areas().front()->mainPoints, excluded);
    EXPECT_EQ(Parts().pointsManager->GetAllNames(), std::vector<std::string>{"point_#1"});
    EXPECT_EQ(Parts().pointsManager->GetPointPosition("point_#1"), drain);
    EXPECT_NEAR(screen->GetCultivationManager()->GetCultivatedArea(), worked, worked * 1e-3f);

    ASSERT_TRUE(Areas().SetAreaAsFieldBoundary("field"));
    EXPECT_FALSE(screen->MainBoundary()->activeSelf());
    EXPECT_TRUE(BoundaryAt(passX, 40.0f));
    EXPECT_FALSE(BoundaryAt(passX, 90.0f));
}

}  // namespace
}  // namespace tarvisk::testing
