// The work screen's worked area as the driver meets it: the bar's start and stop reach the coverage
// record and the bar counts what it records; the section tiles open from the bar; a new width or shift
// drops the followed line.
#include <gtest/gtest.h>

#include <asio.hpp>

#include "app/WorkScreen.h"
#include "coverage/Actuator.h"
#include "coverage/CultivationManager.h"
#include "coverage/panels/SectionInfoPanel.h"
#include "engine/Engine.h"
#include "engine/controls/Button.h"
#include "engine/controls/InputField.h"
#include "engine/controls/Text.h"
#include "engine/io/DataDirectory.h"
#include "engine/io/TempDirectory.h"
#include "WorkScreenTestBase.h"
#include "engine/log/Log.h"
#include "engine/scene/Node.h"
#include "engine/time/ManualClock.h"
#include "guidance/PathManager.h"
#include "settings/Settings.h"
#include "support/FrameLoopDriver.h"
#include "ui/MainBar.h"
#include "vehicle/Vehicle.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace tarvisk::testing {
namespace {

using engine::Vector3;

// Fixture for tests that drive the vehicle and work the main bar. Make must come first, since it
// builds the screen and looks up the bar. The distance travelled is kept between drives, so a
// second drive goes on from where the first ended.
class WorkScreenCoverage : public WorkScreenTestBase {
protected:
    WorkScreenCoverage() : WorkScreenTestBase("tarvisk-workscreen-coverage-") {}
    WorkScreen& Make() {
        NewScreen().Build();
        Frames(2);
        // The bar is found by its node path below the screen's root, so the lookup only works
        // after Build.
        bar = eng.scene().Find(std::string(WorkScreen::rootName) + "/Bars")->GetComponent<MainBar>();
        return *screen;
    }
    void Frames(int count) { FrameLoopDriver::RunFrames(eng.loop(), clock, count, 0.02); }
    // Straight north at 18 km/h, one position sample every 0.1 s.
    void DriveNorth(float metres) {
        for (float z = 0.5f; z <= metres + 1e-3f; z += 0.5f) {
            north += 0.5f;
            // The sample carries north in its second component. Each sample is 0.5 m further on
            // and 0.1 s of clock time follows it, so 30 m takes 60 samples and about 6 s.
            screen->GetVehicle()->SetRealPositionAndHeading({0.0f, north, 0.0f}, 0.0f, 0.1f);
            FrameLoopDriver::RunFor(eng.loop(), clock, 0.1, 0.02);
        }
    }
    engine::Button& BarButton(const std::string& name) {
        return eng.controls().Get<engine::Button>(std::string("Canvas/MainBar/") + name);
    }
    std::string BarText(const std::string& name) {
        return eng.controls().Get<engine::Text>(std::string("Canvas/MainBar/") + name).text();
    }

    MainBar* bar = nullptr;
    float north = 0.0f;
};

TEST_F(WorkScreenCoverage, TheBarsStartRecordsAndTheBarCountsTheAreaTheEfficiencyAndTheWorkingTime) {
    WorkScreen& s = Make();
    ASSERT_NE(bar, nullptr);
    CultivationManager& coverage = *s.GetCultivationManager();
    bar->SetCultivationButton(true);
    Frames(1);
    ASSERT_TRUE(BarButton("StartButton").Press());
    EXPECT_TRUE(coverage.GetCultivationStatus());
    EXPECT_TRUE(BarButton("StopButton").IsVisible());

    // 30 m with the 6 m implement over the stand-by field surface: 180 m² less the first edge line.
    DriveNorth(30.0f);
    // The lower bound leaves room for 5 m of the drive to go unrecorded (5 m x 6 m = 30 m²), the
    // upper one 1 m² for rounding.
    EXPECT_GT(coverage.GetCultivatedArea(), 150.0f);
    EXPECT_LT(coverage.GetCultivatedArea(), 181.0f);
    FrameLoopDriver::RunFor(eng.loop(), clock, 0.5, 0.02);
    // An area within the bounds above, 0.0150 to 0.0181 ha, shows as 0.02 at two decimals, so the
    // exact loss at the first edge does not matter.
    EXPECT_EQ(BarText("AreaText"), "0.02 ha");
    EXPECT_EQ(BarText("EfficiencyText"), "100%");
    EXPECT_NE(BarText("InfoWindow/CultivationTimeText"), "00h 00m 00s");
    // Recording began before the first movement, so both times ran together. The drive after Stop
    // adds to the work time alone, which the later strict comparison shows.
    EXPECT_EQ(bar->miscDetails.efficientCultivationTime, bar->miscDetails.efficientWorkTime);

    ASSERT_TRUE(BarButton("StopButton").Press());
    EXPECT_FALSE(coverage.GetCultivationStatus());
    const float worked = coverage.GetCultivatedArea();
    DriveNorth(10.0f);
    // Exact equality is meant: recording another 10 m would add about 60 m².
    EXPECT_EQ(coverage.GetCultivatedArea(), worked) << "nothing is recorded after Stop";
    EXPECT_LT(bar->miscDetails.efficientCultivationTime, bar->miscDetails.efficientWorkTime);

    // Clearing everything in the information window takes the coverage too.
    bar->RemoveAllInfo();
    EXPECT_EQ(coverage.GetCultivatedArea(), 0.0f);
    // No frame runs after the clearing, so that call itself has to refresh the text.
    EXPECT_EQ(BarText("AreaText"), "0.00 ha");
}

TEST_F(WorkScreenCoverage, TheSectionTilesOpenAndCloseFromTheBar) {
    WorkScreen& s = Make();
    SectionInfoPanel* panel = s.GetSectionInfoPanel();
    ASSERT_NE(panel, nullptr);
    engine::Button& button = BarButton("SectionInfoButton");
    EXPECT_TRUE(button.IsInteractable());
    EXPECT_EQ(button.sprite(), "section_info");

    ASSERT_TRUE(button.Press());
    EXPECT_TRUE(panel->IsActive());
    EXPECT_EQ(panel->sectionInfoList.size(), s.GetActuator()->sectionObjList.size());
    EXPECT_NE(button.localPosition().y, 0.0f) << "raised while open";
    ASSERT_TRUE(button.Press());
    EXPECT_FALSE(panel->IsActive());
    EXPECT_EQ(button.localPosition().y, 0.0f);
}

TEST_F(WorkScreenCoverage, AViewedWorkHasNoSectionTilesAndNoRecordingButtons) {
    // Set before Make, because the parts are chosen while the screen is built.
    settings.SetArchiveMode(true);
    WorkScreen& s = Make();
    EXPECT_EQ(s.GetSectionInfoPanel(), nullptr);
    EXPECT_EQ(eng.controls().Find("Canvas/SectionInfoPanel"), nullptr);
    EXPECT_FALSE(BarButton("SectionInfoButton").IsInteractable());
    EXPECT_FALSE(BarButton("SectionInfoButton").Press());
    // These buttons are still in the tree and merely hidden, unlike the tiles' panel, which is not
    // made at all.
    for (const char* name : {"StartButton", "StopButton", "InfoWindow/RemoveButton"})
        EXPECT_FALSE(BarButton(name).IsVisible()) << name;
}

TEST_F(WorkScreenCoverage, ANewWidthOrShiftDropsTheFollowedLineWhichComesBackOnTheNewSpacing) {
    WorkScreen& s = Make();
    PathManager& lines = *s.GetPathManager();
    const std::vector<Vector3> ab{{0.0f, 0.0f, -100.0f}, {0.0f, 0.0f, 100.0f}};
    ASSERT_EQ(lines.CreateReferenceLine(ab, "north"), PathManager::LineError::none);
    lines.SelectReferenceLine("north");
    // The cache is built on a worker thread; frames until its result is merged.
    const auto followed = [&] {
        // Frames on the manual clock take almost no real time, hence the sleep for the worker.
        // After 400 tries the wait gives up and reports false, so a lost result fails the test
        // instead of hanging it.
        for (int i = 0; i < 400 && !lines.GetClosestPath(); ++i) {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return lines.GetClosestPath() != nullptr;
    };
    ASSERT_TRUE(followed());

    bar->SetActuatorShift(0.5f);
    // Checked with no frame in between, so the line has to go within the setter. Waiting for its
    // return then gives the width change a line to drop.
    EXPECT_EQ(lines.GetClosestPath(), nullptr) << "the followed line of the old geometry is kept";
    ASSERT_TRUE(followed());

    bar->ShowEditWidthPanel();
    bar->widthInput->SetText("4");
    bar->ModifyWorkingWidth();
    ASSERT_EQ(s.GetActuator()->GetWorkingWidth(), 4.0f);
    EXPECT_EQ(lines.GetClosestPath(), nullptr);
    ASSERT_TRUE(followed());
}

}  // namespace
}  // namespace tarvisk::testing
