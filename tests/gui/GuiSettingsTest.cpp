// The settings screen on screen: opened from the entry menu, switched to English, left through its
// quit dialog.
#include "GuiFixture.h"

#include "app/SettingsScreen.h"
#include "settings/panels/SettingsManager.h"

namespace tarvisk::frontend {
namespace {

// The text a control's view shows on screen (the first text item drawn inside it).
QString ShownText(QQuickItem* item) {
    if (!item) return {};
    if (item->inherits("QQuickText")) return item->property("text").toString();
    for (QQuickItem* child : item->childItems())
        if (const QString text = ShownText(child); !text.isEmpty()) return text;
    return {};
}

TEST_F(GuiFlow, SettingsSwitchToEnglishAtOnceAndAreLeftThroughTheQuitDialog) {
    ASSERT_TRUE(OnScreen("EntryScene"));
    Tap("Canvas/EntryMenu/SettingsButton");
    ASSERT_TRUE(OnScreen("SettingsScene"));
    ASSERT_NE(app->Host().GetSettingsScreen(), nullptr);
    const QString title = QStringLiteral("Canvas/Settings/TitleText");
    const QString save = QStringLiteral("Canvas/Settings/Buttons/SaveButton/Label");
    ASSERT_TRUE(WaitFor([&] { return ShownText(Item(title)) == QStringLiteral("Ustawienia"); }))
        << "the title shows \"" << ShownText(Item(title)).toStdString() << "\"";
    EXPECT_EQ(ShownText(Item(save)), QStringLiteral("Zapisz"));
    Shot("settings-polish");

    // The language is chosen on the general tab and shows at once, before anything is saved.
    Tap("Canvas/Settings/TabBar/Tab2Button");
    const QString language = QStringLiteral("Canvas/Settings/Tab2/LanguageRow/LanguageDropdown");
    Tap(language);
    QTest::qWait(300);
    QTest::keyClick(window, Qt::Key_Down);
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(WaitFor([&] { return app->Bridge().choice(language) == 1; })) << "English was not chosen";
    ASSERT_TRUE(WaitFor([&] { return ShownText(Item(title)) == QStringLiteral("Settings"); }))
        << "the title shows \"" << ShownText(Item(title)).toStdString() << "\"";
    EXPECT_EQ(ShownText(Item(save)), QStringLiteral("Save"));
    EXPECT_EQ(ShownText(Item(QStringLiteral("Canvas/Settings/TabBar/Tab2Button/Label"))), QStringLiteral("General"));
    EXPECT_EQ(app->Host().GetSettings().CountryCode(), "pl-PL") << "not saved yet";
    EXPECT_TRUE(app->Bridge().interactable(QStringLiteral("Canvas/Settings/Buttons/SaveButton")));
    Shot("settings-english");
    ExpectAllControlsBound("SettingsScene");
    Tap("Canvas/Settings/TabBar/Tab3Button");
    ASSERT_TRUE(WaitFor([&] { return Item("Canvas/Settings/Tab3/Sections/Section8Row/Width") != nullptr; }));
    Shot("settings-implement");

    // Leaving asks first; leaving without saving puts the stored language back.
    Tap("Canvas/Settings/Buttons/BackButton");
    ASSERT_TRUE(WaitFor([&] { return Item("Canvas/QuitSettingsModal/Answers/LeaveButton") != nullptr; }));
    Shot("settings-quit-dialog");
    Tap("Canvas/QuitSettingsModal/Answers/LeaveButton");
    ASSERT_TRUE(OnScreen("EntryScene"));
    EXPECT_EQ(app->Host().GetSettings().CountryCode(), "pl-PL");
    ASSERT_TRUE(LangResolver::self);
    EXPECT_EQ(LangResolver::self->language(), "pl-PL");
    EXPECT_EQ(app->Bridge().text(QStringLiteral("Canvas/EntryMenu/SettingsButton/Label")), QStringLiteral("Ustawienia"));
}

}  // namespace
}  // namespace tarvisk::frontend
