// The calibration dialogs and the update dialogs as the driver sees them, drawn from their controls.
#include "GuiFixture.h"

#include "app/AppControl.h"
#include "engine/controls/Text.h"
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

}  // namespace
}  // namespace tarvisk::frontend
