#include <gtest/gtest.h>

#include <asio.hpp>

#include "app/WorkControl.h"
#include "app/WorkScreen.h"
#include "backend/BackendCom.h"
#include "coverage/Actuator.h"
#include "engine/Engine.h"
#include "engine/controls/Text.h"
#include "engine/io/DataDirectory.h"
#include "engine/io/TempDirectory.h"
#include "WorkScreenTestBase.h"
#include "engine/log/Log.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Node.h"
#include "engine/time/ManualClock.h"
#include "guidance/Utils.h"
#include "mapview/CameraFollow.h"
#include "mapview/UIMarkerManager.h"
#include "mapview/WorkView.h"
#include "settings/Settings.h"
#include "steering/Steering.h"
#include "storage/WorkStorage.h"
#include "support/FrameLoopDriver.h"
#include "turns/panels/AutoTurnPanel.h"
#include "ui/TopBar.h"
#include "vehicle/Compensator.h"
#include "vehicle/Vehicle.h"

#include <string>

namespace tarvisk::testing {
namespace {

class WorkScreenComposition : public WorkScreenTestBase {
protected:
    WorkScreenComposition() : WorkScreenTestBase("tarvisk-workscreen-") {}
    WorkScreen& Make() { return NewScreen(); }

};

TEST_F(WorkScreenComposition, BuildMakesEveryPartAndWiresIt) {
    WorkScreen& s = Make();
    s.Build();
    ASSERT_TRUE(s.IsBuilt());
    EXPECT_EQ(eng.scene().Find(WorkScreen::rootName), s.Root());
    EXPECT_EQ(eng.scene().mainCamera(), s.Camera());
    ASSERT_NE(s.MainBoundary(), nullptr);
    EXPECT_EQ(s.MainBoundary()->tag(), Utils::tagFieldBoundary);
    EXPECT_TRUE(s.MainBoundary()->activeInHierarchy());
    for (const char* name : {"TractorGfx", "HarvesterGfx", "SectionObject", "PinMarker", "CurtainObject", "Drawbar",
                             "PathObject", "MeshHolder"})
        EXPECT_TRUE(eng.templates().Has(name)) << name;

    ASSERT_NE(s.GetVehicle(), nullptr);
    ASSERT_NE(s.GetActuator(), nullptr);
    EXPECT_EQ(s.GetActuator()->sectionObjList.size(), settings.SectionsWidth().size());
    ASSERT_NE(s.GetCompensator(), nullptr);
    EXPECT_EQ(s.GetCompensator()->vehicle, s.GetVehicle());
    EXPECT_EQ(s.GetCompensator()->actuator, s.GetActuator());
    ASSERT_NE(s.GetSteering(), nullptr);
    EXPECT_NE(s.GetSteering()->backend, nullptr);
    EXPECT_EQ(s.GetSteering()->vehicle, s.GetVehicle());
    AutoTurnPanel* turns = s.GetAutoTurnPanel();
    ASSERT_NE(turns, nullptr);
    EXPECT_EQ(&turns->node(), s.Root()->Find("AutoTurn"));
    EXPECT_EQ(turns->steeringModule, s.GetSteering());
    EXPECT_EQ(turns->pathManager, s.GetPathManager());
    EXPECT_EQ(turns->vehicle, s.GetVehicle());
    WorkControl* control = s.GetWorkControl();
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->steering, s.GetSteering());
    EXPECT_EQ(control->actuator, s.GetActuator());
    EXPECT_EQ(control->compensator, s.GetCompensator());
    // Reports reach the screen's bars and its own status beside them.
    ASSERT_NE(control->ui, nullptr);
    control->ui->SetGnssState("rtk-fixed");
    EXPECT_EQ(s.Status().Get().gnssState, "rtk-fixed");
    for (const char* path : {"Canvas/TopBar", "Canvas/MainBar", "Canvas/FunctionButtons", "Canvas/ConnectivityPanel",
                             "Canvas/TelemetryPanel"})
        EXPECT_NE(eng.controls().Find(path), nullptr) << path;
    EXPECT_NE(control->store, nullptr);
    EXPECT_FALSE(s.GetBackendCom()->IsEnabled()) << "Build does not start the link";

    // The work view: the camera on the vehicle, the map buttons, the ground surface and the labels.
    WorkView* view = s.GetWorkView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->cameraFollow->targetObject, &s.GetVehicle()->node());
    EXPECT_NE(view->planeManager, nullptr);
    EXPECT_EQ(UIMarkerManager::self, view->markerManager);
    for (const char* path : {"Canvas/UIMarkers", "Canvas/MapNavigation/ZoomInButton", "Canvas/MapNavigation/Button2D",
                             "Canvas/MapNavigation/CenterButton"})
        EXPECT_NE(eng.controls().Find(path), nullptr) << path;
}

TEST_F(WorkScreenComposition, TheCameraFollowsTheVehicleAfterItMoves) {
    WorkScreen& s = Make();
    s.Build();
    const auto settle = [&] { FrameLoopDriver::RunFor(eng.loop(), clock, 30.0, 0.02); };
    settle();
    // A sample far away: the vehicle jumps there, heading east.
    s.GetVehicle()->SetRealPositionAndHeading({200, 150, 0}, 90.0f, 0.1f);
    settle();
    const engine::Vector3 vehicle = s.GetVehicle()->node().position();
    ASSERT_NEAR(vehicle.x, 200.0f, 1e-3f);
    ASSERT_NEAR(vehicle.z, 150.0f, 1e-3f);
    const CameraFollow& follow = *s.GetWorkView()->cameraFollow;
    const engine::Vector3 cameraAt = s.Camera()->node().position();
    // Behind (west of) the vehicle at the zoom's distance and height, turned with it.
    EXPECT_NEAR(cameraAt.x, vehicle.x - follow.GetDistance(), 1e-2f);
    EXPECT_NEAR(cameraAt.z, vehicle.z, 1e-2f);
    EXPECT_NEAR(cameraAt.y, follow.GetHight(), 1e-2f);
    EXPECT_NEAR(s.Camera()->node().eulerAngles().y, 90.0f, 1e-2f);
}

TEST_F(WorkScreenComposition, StartOpensTheWorkAndEnablesTheLinkStopTakesEverythingDown) {
    settings.SetWorkFileName("w1");
    WorkScreen& s = Make();
    s.Start();
    ASSERT_TRUE(s.IsStarted());
    EXPECT_EQ(s.GetWorkControl()->workName, std::optional<std::string>("w1"));
    EXPECT_TRUE(s.GetBackendCom()->IsEnabled());
    EXPECT_TRUE(eng.timers().HasAny(s.GetWorkControl())) << "autosave";
    eng.RunFrame();

    s.Stop();
    EXPECT_FALSE(s.IsBuilt());
    EXPECT_FALSE(s.IsStarted());
    EXPECT_EQ(eng.scene().Find(WorkScreen::rootName), nullptr);
    EXPECT_EQ(eng.scene().mainCamera(), nullptr);
    EXPECT_EQ(s.GetBackendCom(), nullptr);
    EXPECT_EQ(s.GetAutoTurnPanel(), nullptr);
    EXPECT_EQ(eng.timers().Count(), 0u) << "no timer left behind";
    EXPECT_EQ(eng.controls().Find("Canvas/MapNavigation"), nullptr);
    EXPECT_EQ(eng.controls().Find("Canvas/UIMarkers"), nullptr);
    EXPECT_EQ(UIMarkerManager::self, nullptr);

    s.Start();
    EXPECT_TRUE(s.IsStarted());
    EXPECT_NE(s.GetVehicle(), nullptr);
    eng.RunFrame();
}

TEST_F(WorkScreenComposition, ViewedWorkHasNoVehicleImplementOrLink) {
    settings.SetArchiveMode(true);
    WorkScreen& s = Make();
    s.Start();
    EXPECT_EQ(s.GetVehicle(), nullptr);
    EXPECT_EQ(s.GetActuator(), nullptr);
    EXPECT_EQ(s.GetCompensator(), nullptr);
    EXPECT_NE(s.GetSteering(), nullptr);
    EXPECT_FALSE(s.GetBackendCom()->IsEnabled());
    eng.RunFrame();
    s.Stop();
}

TEST_F(WorkScreenComposition, TheTopBarNamesTheOpenWorkAndSaysWhenItIsOnlyViewed) {
    struct Case {
        bool archive;
        const char* mode;
    };
    for (const Case c : {Case{false, "work_mode_working"}, Case{true, "work_mode_viewing"}}) {
        settings.SetWorkFileName("North/field 7.twd");
        settings.SetArchiveMode(c.archive);
        Make().Build();
        const auto& mode = eng.controls().Get<engine::Text>("Canvas/TopBar/WorkModeText");
        EXPECT_EQ(mode.langIdentifier(), c.mode);
        EXPECT_FALSE(mode.text().empty());
        EXPECT_EQ(eng.controls().Get<engine::Text>("Canvas/TopBar/WorkNameText").text(), "North/field 7");
        screen.reset();
    }
    EXPECT_EQ(TopBar::WorkDisplayName("North/FIELD.TWD"), "North/FIELD");
    EXPECT_EQ(TopBar::WorkDisplayName("plain"), "plain");
}

TEST_F(WorkScreenComposition, FrontEndsBarsAndLooksAreUsed) {
    WorkScreenStatus frontEnd;
    options.ui = &frontEnd;
    eng.templates().Register("TractorGfx", [](engine::Scene& scene, engine::Node& parent) -> engine::Node& {
        return scene.CreateNode("OwnTractor", &parent);
    });
    WorkScreen& s = Make();
    s.Build();
    EXPECT_EQ(s.GetWorkControl()->ui, &frontEnd);
    EXPECT_NE(s.GetVehicle()->node().Find("OwnTractor"), nullptr);
    EXPECT_TRUE(eng.templates().Has("HarvesterGfx"));
}

}  // namespace
}  // namespace tarvisk::testing
