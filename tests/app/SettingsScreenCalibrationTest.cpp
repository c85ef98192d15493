// The calibrations hosted by the settings screen: its buttons open the dialogs, their results are
// edits of the screen like any other, stored on save and dropped when the screen is left unsaved.
#include "AppControlFixture.h"

#include "app/SettingsScreen.h"
#include "backend/BTDeviceStatus.h"
#include "backend/BackendCom.h"
#include "backend/ImuReading.h"
#include "backend/SteerMap.h"
#include "engine/controls/Button.h"
#include "settings/panels/QuitSettingsModal.h"
#include "settings/panels/SettingsManager.h"
#include "steering/panels/ImuCalibrationCtrl.h"
#include "steering/panels/SteerCalibrationCtrl.h"
#include "steering/panels/SteerTestPanel.h"
#include "engine/controls/InputField.h"
#include "engine/services/IHostBridge.h"
#include "ui/NumberField.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tarvisk::testing {
namespace {

using Names = std::vector<std::string>;
using Op = engine::IHostBridge::Op;

// Nothing listens on TCP port 1; the UDP side takes a free port.
constexpr SettingsScreen::Options kNoBackend{1, 0};

class SettingsScreenCalibrationTest : public AppControlFixture {
protected:
    void SetUp() override {
        AppControlFixture::SetUp();
        MakeApp();
        loader.current = AppControl::settingsScene;
        screen = std::make_unique<SettingsScreen>(engine, settings, kNoBackend);
        screen->Build();
        Frame();
    }
    void TearDown() override {
        screen.reset();
        AppControlFixture::TearDown();
    }

    SettingsManager& M() { return *screen->GetSettingsManager(); }
    void Press(const std::string& path) { ASSERT_TRUE(Get<engine::Button>(path).Press()) << path; }
    bool Calls(const std::string& name) {
        const Names names = bridge().calls.Names();
        return std::count(names.begin(), names.end(), name) > 0;
    }

    // The steering calibration from its button to a map of one integer and Accept.
    void CalibrateSteering(std::int32_t value) {
        Press("Settings/TabBar/Tab4Button");
        Press("Settings/Tab4/CalibCreateView/StartCalibrationButton");
        SteerCalibrationCtrl& ctrl = *screen->GetSteerCalibration();
        ASSERT_TRUE(ctrl.IsOpen());
        // As the backend answers the last drive.
        ctrl.OnSteerMap(SteerMap{"SteerMap", {value}});
        Frame();
        Press("SteerCalibrationModal/AcceptButton");
        ASSERT_FALSE(ctrl.IsOpen());
    }
    // The IMU calibration from its button: two runs of readings, Accept.
    void CalibrateImu(float roll1, float roll2) {
        Press("Settings/TabBar/Tab4Button");
        Press("Settings/Tab4/ImuView/ImuCalibrationButton");
        ImuCalibrationCtrl& ctrl = *screen->GetImuCalibration();
        ASSERT_TRUE(ctrl.IsOpen());
        BTDeviceStatus connected;
        connected.result.status = "connected";
        ctrl.OnImuStatus(connected);
        Frame();
        Press("ImuCalibrationModal/NextButton");
        for (int i = 0; i < ImuCalibrationCtrl::READING_COUNT; ++i) ctrl.OnImuReading(ImuReading{"ImuReading", roll1});
        Frame();
        Press("ImuCalibrationModal/NextButton");
        for (int i = 0; i < ImuCalibrationCtrl::READING_COUNT; ++i) ctrl.OnImuReading(ImuReading{"ImuReading", roll2});
        Frame();
        Frame();
        Press("ImuCalibrationModal/AcceptButton");
        ASSERT_FALSE(ctrl.IsOpen());
    }

    std::unique_ptr<SettingsScreen> screen;
};

TEST_F(SettingsScreenCalibrationTest, EachButtonOpensItsDialogOnTheCanvasAndItsCloseButtonClosesIt) {
    struct Case {
        const char* button;
        const char* dialog;
        const char* close;
        std::string_view serviceStarted;  // empty: the dialog runs no host service
        std::string_view serviceStopped;
    };
    const Case cases[] = {
        {"Settings/Tab4/CalibCreateView/StartCalibrationButton", SteerCalibrationCtrl::rootName, "CloseButton",
         Op::startCalibrationService, Op::stopCalibrationService},
        {"Settings/Tab4/ImuView/ImuCalibrationButton", ImuCalibrationCtrl::rootName, "CloseButton",
         Op::startImuCalibrationService, Op::stopImuCalibrationService},
        {"Settings/Tab4/SteerTestView/SteerTestButton", SteerTestPanel::rootName, "CloseButton", {}, {}},
    };
    Press("Settings/TabBar/Tab4Button");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        bridge().calls.Clear();
        ASSERT_FALSE(Shown(c.dialog));
        ASSERT_TRUE(Get<engine::Button>(c.button).IsInteractable()) << "wired by the screen";
        Press(c.button);
        Frame();
        EXPECT_TRUE(Shown(c.dialog));
        if (!c.serviceStarted.empty()) EXPECT_EQ(bridge().calls.Names(), Names{std::string(c.serviceStarted)});
        Press(std::string(c.dialog) + "/" + c.close);
        Frame();
        EXPECT_FALSE(Shown(c.dialog));
        if (!c.serviceStopped.empty()) EXPECT_TRUE(Calls(std::string(c.serviceStopped)));
        EXPECT_FALSE(Calls(std::string(Op::startBackendService)))
            << "the settings screen never runs the backend service";
    }
    EXPECT_FALSE(M().IsSomethingChanged()) << "closed without a result, nothing changed";
}

TEST_F(SettingsScreenCalibrationTest, ResultsMarkTheScreenChangedAndAreStoredOnSave) {
    ASSERT_FALSE(settings.SteerMap());
    ASSERT_FALSE(M().saveButton->IsInteractable());
    CalibrateSteering(1480);
    EXPECT_TRUE(M().IsSomethingChanged());
    EXPECT_TRUE(M().saveButton->IsInteractable());
    EXPECT_TRUE(Shown("Settings/Tab4/CalibOverwriteView")) << "the new map shows as the calibration";
    EXPECT_FALSE(Get<engine::Button>("Settings/Tab4/CalibOverwriteView/OverwriteCalibrationButton").IsInteractable())
        << "a new calibration waits for the save";
    EXPECT_FALSE(settings.SteerMap()) << "not stored before the save";

    CalibrateImu(1.25f, -0.25f);
    EXPECT_EQ(M().imuRollOffset->input->text(), "0.5") << "the offset is written into its field";
    EXPECT_EQ(settings.ImuRollOffset(), 0.0f);

    Press("Settings/Buttons/SaveButton");
    ASSERT_TRUE(settings.SteerMap());
    EXPECT_EQ(*settings.SteerMap(), std::vector<std::int32_t>{1480});
    EXPECT_EQ(settings.ImuRollOffset(), 0.5f);
    EXPECT_FALSE(M().IsSomethingChanged());

    // Stored in the settings file: a fresh read has them.
    Settings reread(data);
    reread.Start();
    ASSERT_TRUE(reread.SteerMap());
    EXPECT_EQ(*reread.SteerMap(), std::vector<std::int32_t>{1480});
    EXPECT_EQ(reread.ImuRollOffset(), 0.5f);
}

TEST_F(SettingsScreenCalibrationTest, LeavingWithoutSavingDropsTheResults) {
    struct Case {
        const char* name;
        std::function<void()> calibrate;
    };
    const Case cases[] = {
        {"steering", [this] { CalibrateSteering(1234); }},
        {"imu", [this] { CalibrateImu(2.0f, 1.0f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loader.loads.clear();
        c.calibrate();
        ASSERT_TRUE(M().IsSomethingChanged());
        // The back key asks first; leaving without saving goes to the entry screen.
        app->HandleBackButton();
        ASSERT_TRUE(screen->GetQuitSettingsModal()->IsShown());
        Press("QuitSettingsModal/Answers/LeaveButton");
        EXPECT_EQ(loader.loads, Names{AppControl::entryScene});
        EXPECT_FALSE(settings.SteerMap());
        EXPECT_EQ(settings.ImuRollOffset(), 0.0f);
        // The screen comes again from what is stored.
        screen.reset();
        screen = std::make_unique<SettingsScreen>(engine, settings, kNoBackend);
        screen->Build();
        Frame();
        EXPECT_FALSE(M().IsSomethingChanged());
        EXPECT_TRUE(Shown("Settings/Tab1")) << "opens on the first tab";
    }
}

TEST_F(SettingsScreenCalibrationTest, StopDisablesTheLinkAndAnOpenDialogStopsItsService) {
    screen->Start();
    ASSERT_TRUE(screen->GetBackendCom()->IsEnabled());
    Press("Settings/TabBar/Tab4Button");
    Press("Settings/Tab4/ImuView/ImuCalibrationButton");
    bridge().calls.Clear();
    screen->Stop();
    EXPECT_EQ(bridge().calls.Names(), Names{std::string(Op::stopImuCalibrationService)});
    EXPECT_EQ(screen->GetBackendCom(), nullptr);
    EXPECT_FALSE(canvas().Find(ImuCalibrationCtrl::rootName)) << "its controls went with it";
}

}  // namespace
}  // namespace tarvisk::testing
