#include "AppControlFixture.h"

#include "app/UpdateManager.h"
#include "engine/controls/Button.h"
#include "engine/controls/Image.h"
#include "engine/controls/Panel.h"
#include "engine/controls/Text.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/services/IHostBridge.h"

#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tarvisk::testing {
namespace {

using engine::LogLevel;
using Names = std::vector<std::string>;
using Op = engine::IHostBridge::Op;

class AppControlUpdateTest : public AppControlFixture {
protected:
    UpdateManager* manager = nullptr;

    // An entry-screen visit: the update manager is made and started.
    UpdateManager& Visit() {
        if (manager) manager->node().DestroyImmediate();
        manager = &engine.scene().CreateNode("EntryScene").AddComponent<UpdateManager>(canvas(), &fakes.appUpdateService);
        Frame();
        return *manager;
    }
    // The host calls in on a thread of its own.
    void FromHost(const std::function<void()>& call) {
        std::thread host(call);
        host.join();
    }
    bool UpdateModalShown() { return Shown("UpdateModal"); }
    bool DownloadModalShown() { return Shown("DownloadModal"); }
    float CircleFill() { return Get<engine::Image>("DownloadModal/ProgressCircle").fillAmount(); }
    std::string ProgressText() { return Get<engine::Text>("DownloadModal/ProgressText").text(); }
};

TEST_F(AppControlUpdateTest, ManualUpdateGoesThroughTheHostAndItsCallbacks) {
    MakeApp();
    Visit();
    EXPECT_EQ(bridge().calls.Names(), (Names{std::string(Op::isInstalledFromStore), std::string(Op::checkForUpdate)}));
    EXPECT_EQ(bridge().UpdateChannels(), Names{"stable"});
    EXPECT_FALSE(UpdateModalShown());
    EXPECT_FALSE(DownloadModalShown());

    FromHost([&] { bridge().EmitUpdateAvailable(); });
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Update is available!"));
    Frame();
    EXPECT_TRUE(UpdateModalShown());

    bridge().calls.Clear();
    ASSERT_TRUE(Get<engine::Button>("UpdateModal/AcceptButton").Press());
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Update accepted"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Trigger self update procedure..."));
    EXPECT_EQ(bridge().calls.Names(), Names{std::string(Op::triggerUpdate)});
    EXPECT_FALSE(UpdateModalShown());
    EXPECT_TRUE(DownloadModalShown());
    EXPECT_EQ(CircleFill(), 0.0f);
    EXPECT_EQ(ProgressText(), "0%");

    FromHost([&] { bridge().EmitUpdateProgress("42"); });
    Frame();
    EXPECT_FLOAT_EQ(CircleFill(), 0.42f);
    EXPECT_EQ(ProgressText(), "42%");

    FromHost([&] { bridge().EmitUpdateFinished(); });
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Update finished because of some reason"));
    Frame();
    EXPECT_FALSE(DownloadModalShown());
}

TEST_F(AppControlUpdateTest, RefusingTheUpdateOnlyClosesItsDialog) {
    MakeApp();
    Visit();
    FromHost([&] { bridge().EmitUpdateAvailable(); });
    Frame();
    bridge().calls.Clear();
    ASSERT_TRUE(Get<engine::Button>("UpdateModal/RefuseButton").Press());
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Update refused"));
    EXPECT_FALSE(UpdateModalShown());
    EXPECT_FALSE(DownloadModalShown());
    EXPECT_EQ(bridge().calls.Size(), 0u);
}

TEST_F(AppControlUpdateTest, ProgressTextsThatAreNotNumbersLeaveTheProgressUnchanged) {
    MakeApp();
    Visit().UpdateAccepted();
    FromHost([&] { bridge().EmitUpdateProgress("30"); });
    Frame();
    for (const char* text : {"", "abc", "42%", "4 2", "nan", "inf", "+-5", "0x10"}) {
        FromHost([&] { bridge().EmitUpdateProgress(text); });
        Frame();
        EXPECT_FLOAT_EQ(CircleFill(), 0.3f) << '"' << text << '"';
        EXPECT_EQ(ProgressText(), "30%") << '"' << text << '"';
    }
}

TEST_F(AppControlUpdateTest, PercentTextsParseAsPlainDecimalNumbers) {
    const std::vector<std::pair<const char*, std::optional<float>>> cases = {
        {"42", 42.0f}, {" 7.5 ", 7.5f}, {"+3", 3.0f}, {"100", 100.0f}, {"1e2", 100.0f},
        {"7,5", std::nullopt}, {".", std::nullopt}, {" ", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(UpdateManager::ParsePercent(text), expected) << text;
}

TEST_F(AppControlUpdateTest, ASecondEntryVisitDoesNotCheckAgainButStillHearsTheHost) {
    MakeApp();
    Visit();
    Visit();
    EXPECT_EQ(bridge().calls.Count(Op::checkForUpdate), 1u);
    ASSERT_TRUE(bridge().HasListener());
    FromHost([&] { bridge().EmitUpdateAvailable(); });
    Frame();
    EXPECT_TRUE(UpdateModalShown());

    manager->node().DestroyImmediate();
    manager = nullptr;
    EXPECT_FALSE(bridge().HasListener());
}

TEST_F(AppControlUpdateTest, StoreUpdateLogsTheUpdateInformationAndStartsTheImmediateFlow) {
    struct Case {
        engine::AppUpdateInfo info;
        const char* stalenessLine;
    };
    for (const Case& c : {Case{{true, 4, 12}, "staleness days: 12"}, Case{{true, 0, std::nullopt}, "staleness days: "}}) {
        bridge().installedFromStore = true;
        MakeApp();
        fakes.appUpdateService.calls.Clear();
        log.Clear();
        Visit();
        EXPECT_EQ(bridge().calls.Count(Op::checkForUpdate), 0u);
        ASSERT_TRUE(fakes.appUpdateService.AnswerInfo(c.info));
        EXPECT_TRUE(log.Contains(LogLevel::Info, "priority: " + std::to_string(c.info.updatePriority)));
        EXPECT_TRUE(log.Contains(LogLevel::Info, c.stalenessLine));
        EXPECT_EQ(fakes.appUpdateService.calls.Names(), (Names{"GetAppUpdateInfo", "StartImmediateUpdate"}));
        EXPECT_TRUE(AppControl::inAppUpdatePrompted());
    }
}

TEST_F(AppControlUpdateTest, AFailingStoreRequestIsLoggedAndTheRunGoesOn) {
    bridge().installedFromStore = true;
    MakeApp();
    Visit();
    ASSERT_TRUE(fakes.appUpdateService.AnswerError("ERROR_API_NOT_AVAILABLE"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "GetAppUpdateInfo error: ERROR_API_NOT_AVAILABLE"));
    EXPECT_EQ(fakes.appUpdateService.calls.Count("StartImmediateUpdate"), 0u);
    EXPECT_FALSE(AppControl::inAppUpdatePrompted());
}

TEST_F(AppControlUpdateTest, AStoreUpdateAlreadyPromptedIsNotAskedForAgain) {
    bridge().installedFromStore = true;
    MakeApp();
    AppControl::setInAppUpdatePrompted(true);
    Visit();
    EXPECT_TRUE(log.Contains(LogLevel::Info, "already asked for in-app update, skipping..."));
    EXPECT_EQ(fakes.appUpdateService.calls.Size(), 0u);
}

TEST_F(AppControlUpdateTest, WithoutABridgeThereIsNoCheck) {
    engine.services.hostBridge = nullptr;
    MakeApp();
    Visit();
    EXPECT_EQ(fakes.appUpdateService.calls.Size(), 0u);
    EXPECT_TRUE(app->updateChecked);
    EXPECT_FALSE(bridge().HasListener());
}

}  // namespace
}  // namespace tarvisk::testing
