#include "AppControlFixture.h"

#include "app/EntryScreen.h"
#include "app/QuitModal.h"
#include "engine/controls/Button.h"
#include "engine/controls/Image.h"
#include "engine/scene/Node.h"
#include "ui/CircularLoading.h"
#include "engine/services/IHostBridge.h"

#include <functional>
#include <string>
#include <vector>

namespace tarvisk::testing {
namespace {

using engine::LogLevel;
using Names = std::vector<std::string>;
using Op = engine::IHostBridge::Op;

class AppControlTest : public AppControlFixture {
protected:
    bool CircleShown() { return engine.controls().Find("Canvas/CircularLoading") != nullptr; }
    float CircleFill() { return Get<engine::Image>("CircularLoading/LoadingImage").fillAmount(); }
};

class CountingQuitModal final : public QuitModal {
public:
    int backPresses = 0;
    void OnBackButton() override { ++backPresses; }
};

struct WrapperCase {
    const char* name;
    std::function<void()> call;
    const char* logLine;  // null: the wrapper logs nothing
    std::string_view bridgeOp;
};

const std::vector<WrapperCase>& Wrappers() {
    static const std::vector<WrapperCase> cases = {
        {"StartTelemetry", AppControl::StartTelemetry, "Telemetry: START", Op::startTelemetry},
        {"StopTelemetry", AppControl::StopTelemetry, "Telemetry: STOP", Op::stopTelemetry},
        {"StartCalibrationService", AppControl::StartCalibrationService, "Calibration service: START",
         Op::startCalibrationService},
        {"StopCalibrationService", AppControl::StopCalibrationService, "Calibration service: STOP",
         Op::stopCalibrationService},
        {"StartImuCalibrationService", AppControl::StartImuCalibrationService, "IMU calibration service: START",
         Op::startImuCalibrationService},
        {"StopImuCalibrationService", AppControl::StopImuCalibrationService, "IMU calibration service: STOP",
         Op::stopImuCalibrationService},
        {"StartProvisioning", AppControl::StartProvisioning, "Provisioning: START", Op::startProvisioning},
        {"TriggerManualUpdate", AppControl::TriggerManualUpdate, "Trigger self update procedure...",
         Op::triggerUpdate},
        {"CheckForManualUpdate", AppControl::CheckForManualUpdate, nullptr, Op::checkForUpdate},
    };
    return cases;
}

TEST_F(AppControlTest, EachWrapperLogsItsLineAndCallsTheBridgeOnlyWhenThereIsOne) {
    // With a bridge, with a run that has none, and with no run at all.
    for (int run = 0; run < 3; ++run) {
        if (run == 1) engine.services.hostBridge = nullptr;
        if (run < 2) MakeApp();
        else app.reset();
        for (const WrapperCase& c : Wrappers()) {
            SCOPED_TRACE(std::string(c.name) + " in run " + std::to_string(run));
            log.Clear();
            bridge().calls.Clear();
            c.call();
            const Names expectedCalls = run == 0 ? Names{std::string(c.bridgeOp)} : Names{};
            EXPECT_EQ(bridge().calls.Names(), expectedCalls);
            const std::size_t lines = log.Lines().size();
            if (c.logLine) {
                EXPECT_TRUE(log.Contains(LogLevel::Info, c.logLine));
                EXPECT_EQ(lines, 1u);
            } else {
                EXPECT_EQ(lines, 0u);
            }
        }
    }
}

TEST_F(AppControlTest, NoBridgeIsLoggedOnceForTheWholeRun) {
    engine.services.hostBridge = nullptr;
    MakeApp();
    AppControl::GoToMainScene();
    AppControl::StartTelemetry();
    AppControl::GoToEntryScreen();
    EXPECT_EQ(log.Count(LogLevel::Info, "No backend bridge!"), 1u);
    EXPECT_EQ(loader.loads, (Names{"MainScene", "EntryScene"}));
    EXPECT_FALSE(AppControl::SupportsStoreUpdate());

    log.Clear();
    engine.services = fakes.Get();
    MakeApp();
    EXPECT_EQ(log.Count(LogLevel::Info, "No backend bridge!"), 0u);
    EXPECT_EQ(awakeRequests, 2);
}

TEST_F(AppControlTest, ManualUpdateChecksTheChannelTheSettingsAllow) {
    MakeApp();
    for (bool staging : {true, false}) {
        settings.SetAllowStagingVersion(staging);
        AppControl::CheckForManualUpdate();
    }
    EXPECT_EQ(bridge().UpdateChannels(), (Names{"staging", "stable"}));
}

TEST_F(AppControlTest, StoreUpdateIsSupportedWhenTheHostSaysItCameFromTheStore) {
    MakeApp();
    for (bool fromStore : {true, false}) {
        bridge().installedFromStore = fromStore;
        EXPECT_EQ(AppControl::SupportsStoreUpdate(), fromStore);
    }
}

struct ScreenChangeCase {
    const char* name;
    bool archiveMode;
    const char* shownScreen;
    void (*change)();
    Names bridgeCalls;
    const char* loaded;
};

TEST_F(AppControlTest, TheBackendServiceRunsOnlyWithTheWorkScreenOfAnOpenedWork) {
    const std::vector<ScreenChangeCase> cases = {
        {"enter work", false, "EntryScene", AppControl::GoToMainScene,
         {std::string(Op::enableBluetooth), std::string(Op::startBackendService)}, "MainScene"},
        {"enter archived work", true, "EntryScene", AppControl::GoToMainScene, {}, "MainScene"},
        {"leave work", false, "MainScene", AppControl::GoToEntryScreen, {std::string(Op::stopBackendService)},
         "EntryScene"},
        {"leave archived work", true, "MainScene", AppControl::GoToEntryScreen, {}, "EntryScene"},
        {"leave settings", false, "SettingsScene", AppControl::GoToEntryScreen, {}, "EntryScene"},
        {"first screen", false, "", AppControl::GoToEntryScreen, {}, "EntryScene"},
        {"open settings", false, "EntryScene", AppControl::GoToSettings, {}, "SettingsScene"},
    };
    MakeApp();
    for (const ScreenChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        settings.SetArchiveMode(c.archiveMode);
        loader.current = c.shownScreen;
        loader.loads.clear();
        bridge().calls.Clear();
        c.change();
        EXPECT_EQ(bridge().calls.Names(), c.bridgeCalls);
        EXPECT_EQ(loader.loads, Names{c.loaded});
        loader.Finish();
    }
}

TEST_F(AppControlTest, TheWorkScreenLoadShowsItsProgressEveryTenthOfASecondUntilDone) {
    MakeApp();
    Frame();
    AppControl::GoToMainScene();
    ASSERT_TRUE(CircleShown());
    loader.last->progress = 0.25f;
    RunFor(0.08);
    EXPECT_EQ(CircleFill(), 0.0f);
    RunFor(0.02);
    EXPECT_EQ(CircleFill(), 0.25f);
    loader.last->progress = 0.5f;
    RunFor(0.1);
    EXPECT_EQ(CircleFill(), 0.5f);

    loader.Finish();
    RunFor(0.1);
    EXPECT_FALSE(CircleShown());
    EXPECT_FALSE(app->IsFollowingLoad());
    EXPECT_EQ(engine.timers().Count(), 0u);

    // The other screens load without a circle.
    for (auto change : {AppControl::GoToEntryScreen, AppControl::GoToSettings}) {
        change();
        EXPECT_FALSE(CircleShown());
    }
}

TEST_F(AppControlTest, AScreenChangeDuringALoadTakesTheCircleAway) {
    MakeApp();
    AppControl::GoToMainScene();
    AppControl::GoToMainScene();
    EXPECT_EQ(canvas().ChildCount(), 1);
    AppControl::GoToEntryScreen();
    EXPECT_FALSE(CircleShown());
    EXPECT_FALSE(app->IsFollowingLoad());

    // A circle whose node went with the scene is left alone.
    AppControl::GoToMainScene();
    app->circularLoading->node().DestroyImmediate();
    RunFor(0.1);
    EXPECT_FALSE(app->IsFollowingLoad());
}

TEST_F(AppControlTest, TheBackKeyGoesToTheShownScreensDialogOnly) {
    MakeApp();
    CountingQuitModal modal;
    app->HandleBackButton();
    app->ScreenStarted(&modal);
    app->HandleBackButton();
    EXPECT_EQ(modal.backPresses, 1);
    AppControl::GoToSettings();
    app->HandleBackButton();
    EXPECT_EQ(modal.backPresses, 1);
    EXPECT_EQ(app->quitModal, nullptr);
}

TEST_F(AppControlTest, EveryScreenStartStartsTelemetryWhenItIsActive) {
    MakeApp();
    for (bool active : {false, true}) {
        settings.SetTelemetryActive(active);
        bridge().calls.Clear();
        app->ScreenStarted(nullptr);
        EXPECT_EQ(bridge().calls.Count(Op::startTelemetry), active ? 1u : 0u);
    }
}

TEST_F(AppControlTest, PrivacyPolicyOpensOurAddressInTheBrowser) {
    MakeApp();
    auto& button = canvas().Add<engine::Button>("PrivacyPolicyButton");
    app->ScreenStarted(nullptr, &button);
    button.Press();
    AppControl::OpenPrivacyPolicy();
    EXPECT_EQ(fakes.browser.urls, (Names{AppControl::privacyPolicyUrl, AppControl::privacyPolicyUrl}));

    engine.services.browser = nullptr;
    MakeApp();
    AppControl::OpenPrivacyPolicy();
    EXPECT_EQ(fakes.browser.urls.size(), 2u);
}

TEST_F(AppControlTest, OneClickOnTheEntryScreensPrivacyButtonOpensThePageOnce) {
    MakeApp();
    engine.services.permissions = nullptr;
    EntryScreen screen(engine, settings, data);
    screen.Build();
    ASSERT_TRUE(screen.PrivacyPolicyButton()->Press());
    EXPECT_EQ(fakes.browser.urls, (Names{AppControl::privacyPolicyUrl}));
    screen.Stop();
}

TEST_F(AppControlTest, QuitLogsAndEndsTheApplication) {
    MakeApp();
    AppControl::QuitApp();
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Exit app!"));
    EXPECT_EQ(quits, 1);
}

TEST_F(AppControlTest, TheRunsStateEndsWithItsController) {
    MakeApp();
    EXPECT_EQ(AppControl::instance, app.get());
    AppControl::setInAppUpdatePrompted(true);
    EXPECT_TRUE(AppControl::inAppUpdatePrompted());
    app.reset();
    EXPECT_EQ(AppControl::instance, nullptr);
    EXPECT_EQ(AppControl::Bridge(), nullptr);
    EXPECT_FALSE(AppControl::inAppUpdatePrompted());
    AppControl::GoToMainScene();
    AppControl::QuitApp();
    EXPECT_TRUE(loader.loads.empty());
    EXPECT_EQ(quits, 0);
    MakeApp();
    EXPECT_FALSE(AppControl::inAppUpdatePrompted());
}

}  // namespace
}  // namespace tarvisk::testing
