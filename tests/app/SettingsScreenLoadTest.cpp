// The settings screen as the app controller loads it: from the entry menu, back through its quit dialog.
#include "AppControlFixture.h"

#include "app/EntryScreen.h"
#include "app/SettingsScreen.h"
#include "engine/controls/Button.h"
#include "engine/controls/InputField.h"
#include "settings/panels/QuitSettingsModal.h"
#include "settings/panels/SettingsManager.h"

#include <memory>
#include <string>
#include <vector>

namespace tarvisk::testing {
namespace {

using Names = std::vector<std::string>;

class SettingsScreenLoadTest : public AppControlFixture {};

TEST_F(SettingsScreenLoadTest, TheEntryMenuOpensTheSettingsAndTheBackKeyLeavesThemWithoutTheBackend) {
    fakes.permissions.granted = {"android.permission.ACCESS_FINE_LOCATION", "android.permission.CAMERA",
                                 "android.permission.BLUETOOTH_SCAN", "android.permission.BLUETOOTH_CONNECT"};
    MakeApp();
    {
        EntryScreen entry(engine, settings, data);
        entry.Build();
        Frame();  // the permissions are granted and the menu shows
        loader.current = AppControl::entryScene;
        ASSERT_TRUE(Get<engine::Button>("EntryMenu/SettingsButton").Press());
        EXPECT_EQ(loader.loads, Names{AppControl::settingsScene});
        loader.Finish();
    }

    SettingsScreen screen(engine, settings);
    screen.Build();
    EXPECT_EQ(app->quitModal, screen.GetQuitSettingsModal()) << "the back key goes to the screen's dialog";
    bridge().calls.Clear();

    // A change: the back key asks; staying keeps the screen.
    Get<engine::InputField>("Settings/Tab1/MainPanel/WheelBaseRow/WheelBase").SetText("3");
    app->HandleBackButton();
    EXPECT_TRUE(screen.GetQuitSettingsModal()->IsShown());
    ASSERT_TRUE(Get<engine::Button>("QuitSettingsModal/Answers/StayButton").Press());
    EXPECT_EQ(loader.loads, Names{AppControl::settingsScene});

    // The screen's back button asks the same; saving and leaving stores the change.
    ASSERT_TRUE(Get<engine::Button>("Settings/Buttons/BackButton").Press());
    ASSERT_TRUE(Get<engine::Button>("QuitSettingsModal/Answers/SaveAndQuitButton").Press());
    EXPECT_EQ(settings.WheelBase(), 3.0f);
    EXPECT_EQ(loader.loads, (Names{AppControl::settingsScene, AppControl::entryScene}));
    EXPECT_TRUE(bridge().calls.Names().empty()) << "leaving the settings never touches the backend service";
}

}  // namespace
}  // namespace tarvisk::testing
