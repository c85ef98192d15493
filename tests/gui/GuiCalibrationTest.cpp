// The calibration dialogs and the update dialogs as the driver sees them, drawn from their controls.
#include "GuiFixture.h"

#include "app/AppControl.h"
#include "engine/controls/Button.h"
#include "engine/controls/Text.h"
#include "engine/controls/Toggle.h"
#include "settings/Settings.h"
#include "engine/scene/Node.h"
#include "steering/panels/ImuCalibrationCtrl.h"
#include "steering/panels/SteerCalibrationCtrl.h"

namespace tarvisk::frontend {
namespace {

// The settings screen opens them on its canvas; here they open over the entry screen the same way.
TEST_F(GuiFlow, CalibrationDialogsAreDrawnFromTheirControlsAndClose) {
    ASSERT_TRUE(OnScreen("EntryScene"));
    engine::Engine& core = app->Host().GetEngine();
    engine::Node& node = core.scene().CreateNode("CalibrationDialogs");
    auto& steer = node.AddComponent<SteerCalibrationCtrl>(core.controls().root(), app->Host().GetSettings(), nullptr);
    auto& imu = node.AddComponent<ImuCalibrationCtrl>(core.controls().root(), nullptr);

    steer.Open();
    ASSERT_TRUE(WaitFor([&] { return Item("Canvas/SteerCalibrationModal/InfoPanel1/MessageText") != nullptr; }));
    EXPECT_NE(Item("Canvas/SteerCalibrationModal/GnssIcon"), nullptr);
    EXPECT_TRUE(WaitFor([&] { return Item("Canvas/SteerCalibrationModal/BusySign") != nullptr; }));
    Shot("steer-calibration");
    ExpectAllControlsBound("EntryScene with the steering calibration");
    Tap("Canvas/SteerCalibrationModal/CloseButton");
    ASSERT_TRUE(WaitFor([&] { return !steer.IsOpen(); }));

    imu.Open();
    ASSERT_TRUE(WaitFor([&] { return Item("Canvas/ImuCalibrationModal/InfoPanel1/MessageText") != nullptr; }));
    Shot("imu-calibration");
    Tap("Canvas/ImuCalibrationModal/CloseButton");
    ASSERT_TRUE(WaitFor([&] { return !imu.IsOpen(); }));
    ASSERT_TRUE(WaitFor([&] { return Item("Canvas/ImuCalibrationModal/InfoPanel1/MessageText") == nullptr; }));
    node.DestroyImmediate();
}

// The desktop host offers an update: the dialog asks, Update starts the download, which the host
// reports to its end.
TEST_F(GuiFlow, TheUpdateDialogLeadsThroughTheHostsDownload) {
    ASSERT_TRUE(OnScreen("EntryScene"));
    app->Host().GetHostBridge().SetUpdateAvailable(true);
    // As on the first entry screen of a run that finds an update.
    AppControl::instance->updateChecked = false;
    AppControl::GoToEntryScreen();
    ASSERT_TRUE(OnScreen("EntryScene"));
    ASSERT_TRUE(WaitFor([&] { return Item("Canvas/UpdateModal/AcceptButton") != nullptr; }));
    EXPECT_NE(Item("Canvas/UpdateModal/MessageText"), nullptr);
    Shot("update-dialog");
    ExpectAllControlsBound("EntryScene with the update dialog");

    Tap("Canvas/UpdateModal/AcceptButton");
    ASSERT_TRUE(WaitFor([&] { return Item("Canvas/UpdateModal/AcceptButton") == nullptr; }));
    // The stand-in runs the download to its end at once: full, and its dialog gone again.
    engine::ControlTree& controls = app->Host().GetEngine().controls();
    ASSERT_TRUE(WaitFor([&] { return controls.Get<engine::Text>("Canvas/DownloadModal/ProgressText").text() == "100%"; }));
    ASSERT_TRUE(WaitFor([&] { return Item("Canvas/DownloadModal/TitleText") == nullptr; }));
    EXPECT_FALSE(controls.Get("Canvas/DownloadModal").IsVisible());
}

// Telemetry switched on and enrolled in one run is on in the next: the toggle, the status and the top
// bar's indicator agree, because the host still has the enrolment and telemetry restarts with the app.
TEST_F(GuiFlow, TelemetrySwitchedOnStaysOnWithItsIndicatorAfterARestart) {
    ASSERT_NE(OpenNewWork(), nullptr);
    engine::ControlTree* controls = &app->Host().GetEngine().controls();
    const std::string panel = "Canvas/TelemetryPanel/";
    ASSERT_TRUE(controls->Get<engine::Toggle>(panel + "TelemetryActiveToggle").Click());
    ASSERT_TRUE(controls->Get<engine::Button>(panel + "ActivationPanel/ScanQrButton").Press());
    // The host's enrolment comes through after a few seconds, and with it telemetry online.
    ASSERT_TRUE(WaitFor([&] { return Item("Canvas/TopBar/TelemetryIndicator") != nullptr; }));
    ASSERT_TRUE(app->Host().GetSettings().TelemetryActive());

    app.reset();
    app = std::make_unique<FrontendApp>(data.Path(), FreePorts());
    ASSERT_TRUE(app->Load());
    window = app->Window();
    window->resize(1280, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_NE(OpenNewWork(), nullptr);
    controls = &app->Host().GetEngine().controls();
    EXPECT_TRUE(controls->Get<engine::Toggle>(panel + "TelemetryActiveToggle").isOn());
    EXPECT_FALSE(controls->Get(panel + "StatusNotActive").IsVisible());
    ASSERT_TRUE(WaitFor([&] { return Item("Canvas/TopBar/TelemetryIndicator") != nullptr; }));
    EXPECT_TRUE(WaitFor([&] { return controls->Get(panel + "StatusOnline").IsVisible(); }));
    EXPECT_TRUE(controls->Get<engine::Toggle>(panel + "TelemetryActiveToggle").isOn());
    EXPECT_TRUE(app->Host().GetSettings().TelemetryActive());
    Shot("telemetry-after-restart");
}

}  // namespace
}  // namespace tarvisk::frontend
