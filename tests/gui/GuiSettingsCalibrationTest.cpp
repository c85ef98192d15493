// The calibrations as the driver reaches them: the settings screen's calibration tab, each dialog
// opened from its button, drawn over the screen, talking to the desktop host's simulated backend,
// and closed again.
#include "GuiFixture.h"

#include "app/SettingsScreen.h"
#include "settings/panels/SettingsManager.h"
#include "steering/panels/ImuCalibrationCtrl.h"
#include "steering/panels/SteerCalibrationCtrl.h"

namespace tarvisk::frontend {
namespace {

TEST_F(GuiFlow, SettingsOpenTheSteeringAndImuCalibrationsFromTheirButtons) {
    ASSERT_TRUE(OnScreen("EntryScene"));
    Tap("Canvas/EntryMenu/SettingsButton");
    ASSERT_TRUE(OnScreen("SettingsScene"));
    SettingsScreen* screen = app->Host().GetSettingsScreen();
    ASSERT_NE(screen, nullptr);
    Tap("Canvas/Settings/TabBar/Tab4Button");

    // The steering calibration: its dialog over the screen, waiting for the three devices, which come
    // over the screen's link once the host's calibration service runs.
    SteerCalibrationCtrl& steer = *screen->GetSteerCalibration();
    Tap("Canvas/Settings/Tab4/CalibCreateView/StartCalibrationButton");
    ASSERT_TRUE(WaitFor([&] { return Item("Canvas/SteerCalibrationModal/InfoPanel1/MessageText") != nullptr; }));
    EXPECT_TRUE(steer.IsOpen());
    EXPECT_NE(Item("Canvas/SteerCalibrationModal/GnssIcon"), nullptr);
    EXPECT_TRUE(WaitFor([&] { return Item("Canvas/SteerCalibrationModal/NextButton") != nullptr; }))
        << "the devices connect through the simulated backend";
    Shot("settings-steer-calibration");
    ExpectAllControlsBound("SettingsScene, steering calibration");
    Tap("Canvas/SteerCalibrationModal/CloseButton");
    ASSERT_TRUE(WaitFor([&] { return !steer.IsOpen(); }));
    ASSERT_TRUE(WaitFor([&] { return Item("Canvas/SteerCalibrationModal/InfoPanel1/MessageText") == nullptr; }));

    // The IMU calibration the same way: the IMU connects, Next shows.
    ImuCalibrationCtrl& imu = *screen->GetImuCalibration();
    Tap("Canvas/Settings/Tab4/ImuView/ImuCalibrationButton");
    ASSERT_TRUE(WaitFor([&] { return Item("Canvas/ImuCalibrationModal/InfoPanel1/MessageText") != nullptr; }));
    EXPECT_TRUE(imu.IsOpen());
    EXPECT_TRUE(WaitFor([&] { return Item("Canvas/ImuCalibrationModal/NextButton") != nullptr; }))
        << "the IMU connects through the simulated backend";
    Shot("settings-imu-calibration");
    ExpectAllControlsBound("SettingsScene, IMU calibration");
    Tap("Canvas/ImuCalibrationModal/CloseButton");
    ASSERT_TRUE(WaitFor([&] { return !imu.IsOpen(); }));
    ASSERT_TRUE(WaitFor([&] { return Item("Canvas/ImuCalibrationModal/InfoPanel1/MessageText") == nullptr; }));
    EXPECT_TRUE(app->Bridge().visible(QStringLiteral("Canvas/Settings")));
    EXPECT_FALSE(screen->GetSettingsManager()->IsSomethingChanged()) << "closed without a result";
}

}  // namespace
}  // namespace tarvisk::frontend
