#include "WorkScreenRig.h"

#include "app/WorkControl.h"
#include "coverage/Actuator.h"
#include "coverage/CultivationManager.h"
#include "coverage/CultivationObject.h"
#include "coverage/MeshHolder.h"
#include "engine/log/Log.h"
#include "hostsim/RouteBuilder.h"
#include "storage/WorkStorage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

// The worked area with the whole app against the simulated backend: two overlapping passes, the
// second one's sections switching off over the first, the overlap counted once, and the work saved
// and opened again with the same area and strips.
namespace tarvisk::testing {
namespace {

using engine::Vector3;

constexpr double kLength = 80.0;
constexpr double kSpacing = 4.5;  // the 6 m implement overlaps its last pass by 1.5 m, two sections

class CoverageAgainstSimulator : public WorkScreenRig {
protected:
    void SetUp() override {
        hostsim::Scenario::Passes passes = hostsim::Scenario::DefaultPasses();
        passes.start = {0.0, 0.0};
        passes.length = kLength;
        passes.spacing = kSpacing;
        passes.count = 2;
        scenario.route.waypoints = hostsim::RouteBuilder::Passes(passes);
    }
    CultivationManager& Coverage() const { return *screen->GetCultivationManager(); }
    WorkControl& Control() const { return *screen->GetWorkControl(); }
    bool Positioned() const { return screen->Status().Get().cultivationButtonState; }
    // Where the simulator truly has the tractor: north of the first pass's start, and heading north.
    double North() const { return Sim().truePose.z; }
    bool HeadingNorth() const {
        const double h = Sim().truePose.heading;
        return h < 5.0 || h > 355.0;
    }
    bool HeadingSouth() const { return std::fabs(Sim().truePose.heading - 180.0) < 5.0; }
    std::vector<bool> Sections() const { return screen->GetActuator()->GetSectionsState(); }
    std::size_t Vertices() const {
        std::size_t n = 0;
        for (const CultivationObject* pass : Coverage().cultivationList) n += pass->GetVertexCount();
        return n;
    }
    // The pass records as a save would write them now.
    std::vector<SerializableCultivationObject> Records() const {
        Coverage().FlushData();
        return Coverage().SerializeCultivationObjects();
    }
    void Save() {
        Control().SaveProcedure();
        Control().WaitForSave();
    }
};

TEST_F(CoverageAgainstSimulator, SecondPassSwitchesOffOverTheFirstCountsTheOverlapOnceAndComesBackFromTheFile) {
    ASSERT_TRUE(Launch());
    ASSERT_TRUE(RunUntil([&] { return Positioned() && HeadingNorth() && North() > 10.0; }, 20.0));

    // First pass, northwards, recorded from 10 m to 70 m.
    Coverage().StartCultivation();
    const double start1 = North();
    const double start1East = Sim().truePose.x;
    ASSERT_TRUE(RunUntil([&] { return North() > 70.0; }, 40.0));
    Coverage().StopCultivation();
    const double driven1 = North() - start1;
    const float area1 = Coverage().GetCultivatedArea();
    EXPECT_NEAR(area1, 6.0 * driven1, 0.03 * 6.0 * driven1) << "the full width while nothing was worked";
    const std::vector<bool> first = Sections();
    EXPECT_TRUE(std::all_of(first.begin(), first.end(), [](bool on) { return on; }));

    // Second pass, southwards 4.5 m east of the first, recorded over the same stretch.
    ASSERT_TRUE(RunUntil([&] { return HeadingSouth() && North() < 68.0; }, 60.0));
    Coverage().StartCultivation();
    const double start2 = North();
    ASSERT_TRUE(RunUntil([&] { return North() < 40.0; }, 30.0));
    // Halfway down: heading south the first pass lies on the right, under the highest section numbers.
    const std::vector<bool> states = Sections();
    ASSERT_EQ(states.size(), 8u);
    const auto off = static_cast<int>(std::count(states.begin(), states.end(), false));
    EXPECT_GE(off, 2) << "the sections over the first pass are off";
    EXPECT_LE(off, 3);
    EXPECT_FALSE(states[7]);
    EXPECT_FALSE(states[6]);
    EXPECT_TRUE(std::all_of(states.begin(), states.begin() + 5, [](bool on) { return on; }))
        << "those over new ground work";
    ASSERT_TRUE(RunUntil([&] { return North() < 12.0; }, 30.0));
    Coverage().StopCultivation();
    const double driven2 = start2 - North();
    const float total = Coverage().GetCultivatedArea();
    const double area2 = total - area1;
    // Only the 4.5 m that are new count; counted twice it would be the full 6 m.
    EXPECT_NEAR(area2, kSpacing * driven2, 0.04 * kSpacing * driven2);
    EXPECT_LT(area2, 0.85 * 6.0 * driven2);

    // Saved and opened again: the same area to the bit, the same strips, the same bytes written back.
    Save();
    const auto saved = WorkStorage(data).Load(workName);
    ASSERT_TRUE(saved && saved->cultivationList);
    float savedArea = 0.0f;
    for (const auto& record : *saved->cultivationList) savedArea += record.totalArea;
    EXPECT_EQ(savedArea, total);
    const std::size_t vertices = Vertices();

    Shutdown();
    shutDown = false;
    engine::Log::SetConsoleEnabled(false);
    ASSERT_TRUE(Launch());
    EXPECT_EQ(Coverage().GetCultivatedArea(), total);
    EXPECT_EQ(Vertices(), vertices);
    const auto records = Records();
    ASSERT_EQ(records.size(), saved->cultivationList->size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].meshData, (*saved->cultivationList)[i].meshData) << "pass " << i;
        EXPECT_EQ(records[i].totalArea, (*saved->cultivationList)[i].totalArea);
    }

    // The restored strips are ground the sections see as done: along the first pass's track nothing is
    // left to work, beside both passes all is.
    for (double z = 15.0; z <= 65.0; z += 5.0) {
        EXPECT_FALSE(Coverage().IsWorkable(static_cast<float>(start1East), static_cast<float>(z))) << "at " << z;
        EXPECT_TRUE(Coverage().IsWorkable(static_cast<float>(start1East - 20.0), static_cast<float>(z))) << "at " << z;
    }
    ASSERT_TRUE(RunUntil([&] { return Positioned() && North() > 35.0; }, 40.0));
    EXPECT_EQ(Coverage().GetCultivatedArea(), total) << "nothing recorded while not switched on";
}

}  // namespace
}  // namespace tarvisk::testing
