#include "AppControlFixture.h"
#include "WorkControlFixture.h"

#include "app/BluetoothObserver.h"
#include "app/panels/EnableBluetoothModal.h"
#include "app/EntrySceneInit.h"
#include "app/IArchiveDialog.h"
#include "app/MenuBackendIface.h"
#include "app/panels/QuitAppModal.h"
#include "app/UpdateManager.h"
#include "app/VersionName.h"
#include "engine/controls/Button.h"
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

class AppControlEntryTest : public AppControlFixture {
protected:
    engine::Node& screen = engine.scene().CreateNode("EntryScene");
};

class RecordingArchiveDialog final : public IArchiveDialog {
public:
    Names calls;
    void Open() override { calls.push_back("Open"); }
    void SelectFileItem(const std::string& path) override { calls.push_back("SelectFileItem " + path); }
};

TEST_F(AppControlEntryTest, DialogLabelsCarryIdentifiersAndEnglishTexts) {
    screen.AddComponent<QuitAppModal>(canvas());
    screen.AddComponent<UpdateManager>(canvas(), nullptr);
    screen.AddComponent<EnableBluetoothModal>(canvas());
    const std::vector<std::pair<const char*, const char*>> labels = {
        {"QuitAppModal/QuestionText", "quit_app_question"},
        {"QuitAppModal/YesButton/Label", "quit_app_yes"},
        {"QuitAppModal/NoButton/Label", "quit_app_no"},
        {"UpdateModal/TitleText", "update_available_title"},
        {"UpdateModal/MessageText", "update_available_message"},
        {"UpdateModal/AcceptButton/Label", "update_accept"},
        {"UpdateModal/RefuseButton/Label", "update_refuse"},
        {"DownloadModal/TitleText", "update_downloading"},
        {"EnableBluetoothModal/TitleText", "enable_bluetooth_title"},
        {"EnableBluetoothModal/MessageText", "enable_bluetooth_message"},
    };
    for (const auto& [path, identifier] : labels) {
        const auto& label = Get<engine::Text>(path);
        EXPECT_EQ(label.langIdentifier(), identifier) << path;
        EXPECT_FALSE(label.text().empty()) << path;
    }
    for (const char* dialog : {"QuitAppModal", "UpdateModal", "DownloadModal", "EnableBluetoothModal"}) {
        EXPECT_FALSE(Get(dialog).IsVisible()) << dialog;
        EXPECT_TRUE(Get(dialog).raycastTarget()) << dialog;
    }
    screen.DestroyImmediate();
    EXPECT_EQ(canvas().ChildCount(), 0);
}

TEST_F(AppControlEntryTest, TheBackKeyAsksBeforeQuitting) {
    MakeApp();
    auto& modal = screen.AddComponent<QuitAppModal>(canvas());
    app->ScreenStarted(&modal);
    app->HandleBackButton();
    EXPECT_TRUE(modal.IsShown());
    ASSERT_TRUE(Get<engine::Button>("QuitAppModal/NoButton").Press());
    EXPECT_FALSE(modal.IsShown());
    EXPECT_EQ(quits, 0);

    app->HandleBackButton();
    ASSERT_TRUE(Get<engine::Button>("QuitAppModal/YesButton").Press());
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Exit app!"));
    EXPECT_EQ(quits, 1);

    screen.DestroyImmediate();
    EXPECT_EQ(app->quitModal, nullptr);
    app->HandleBackButton();
}

TEST_F(AppControlEntryTest, TheBluetoothObserverAsksEveryTwoSeconds) {
    MakeApp();
    bridge().bluetoothEnabled = false;
    auto& modal = screen.AddComponent<EnableBluetoothModal>(canvas());
    screen.AddComponent<BluetoothObserver>(modal);
    Frame();
    EXPECT_EQ(bridge().calls.Count(Op::isBluetoothEnabled), 1u);
    EXPECT_TRUE(modal.IsShown());

    RunFor(1.9);
    EXPECT_EQ(bridge().calls.Count(Op::isBluetoothEnabled), 1u);
    RunFor(0.12);
    EXPECT_EQ(bridge().calls.Count(Op::isBluetoothEnabled), 2u);
    EXPECT_TRUE(modal.IsShown());

    bridge().bluetoothEnabled = true;
    RunFor(2.0);
    EXPECT_EQ(bridge().calls.Count(Op::isBluetoothEnabled), 3u);
    EXPECT_FALSE(modal.IsShown());

    screen.DestroyImmediate();
    RunFor(4.0);
    EXPECT_EQ(bridge().calls.Count(Op::isBluetoothEnabled), 3u);
}

TEST_F(AppControlEntryTest, WithoutABridgeTheBluetoothObserverDoesNothing) {
    engine.services.hostBridge = nullptr;
    MakeApp();
    auto& modal = screen.AddComponent<EnableBluetoothModal>(canvas());
    screen.AddComponent<BluetoothObserver>(modal);
    RunFor(5.0);
    EXPECT_FALSE(modal.IsShown());
    EXPECT_EQ(engine.timers().Count(), 0u);
}

TEST_F(AppControlEntryTest, VersionNameShowsTheRunningVersion) {
    settings.SetAppVersion("2.7.1");
    screen.AddComponent<VersionName>(canvas(), settings);
    EXPECT_EQ(Get<engine::Text>("VersionName").text(), "2.7.1");
}

TEST_F(AppControlEntryTest, TheMenuListenerAsksForTelemetryAndShowsItsIndicator) {
    RecordingLink link;
    auto& indicator = canvas().Add<engine::Panel>("TelemetryIndicator");
    indicator.SetVisible(false);
    auto& iface = screen.AddComponent<MenuBackendIface>(&link, &indicator);
    Frame();
    ASSERT_EQ(link.Listeners(), (std::vector<IBackendCom*>{&iface}));

    std::thread([&] { iface.OnConnected(); }).join();
    EXPECT_EQ(link.Sent(), Names{"GetTelemetry"});

    for (bool online : {true, false, true}) {
        std::thread([&] { iface.OnTelemetry({"Telemetry", "active", online}); }).join();
        EXPECT_NE(indicator.IsVisible(), online);
        Frame();
        EXPECT_EQ(indicator.IsVisible(), online);
    }
    // Only a new record moves the indicator.
    indicator.SetVisible(false);
    Frame();
    EXPECT_FALSE(indicator.IsVisible());

    screen.DestroyImmediate();
    EXPECT_TRUE(link.Listeners().empty());
}

TEST_F(AppControlEntryTest, ComingBackFromAnArchivedWorkReopensTheArchiveDialogOnIt) {
    struct Case {
        bool archiveMode;
        std::optional<std::string> workFileName;
        Names calls;
    };
    const std::vector<Case> cases = {
        {true, "fields/2024/north", {"Open", "SelectFileItem fields/2024/north"}},
        {true, std::nullopt, {"Open"}},
        {false, "fields/2024/north", {}},
    };
    for (const Case& c : cases) {
        settings.SetArchiveMode(c.archiveMode);
        settings.SetWorkFileName(c.workFileName);
        RecordingArchiveDialog dialog;
        engine::Node& node = engine.scene().CreateNode("Init");
        node.AddComponent<EntrySceneInit>(settings, &dialog);
        Frame();
        EXPECT_EQ(dialog.calls, c.calls);
        EXPECT_FALSE(settings.ArchiveMode());
        node.DestroyImmediate();
    }
}

}  // namespace
}  // namespace tarvisk::testing
