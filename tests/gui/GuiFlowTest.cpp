// The main flows: a new work driven and left, the line panel, the archive.
#include "GuiFixture.h"

namespace tarvisk::frontend {
namespace {

TEST_F(GuiFlow, CreatesAWorkDrivesAndLeavesThroughTheQuitDialog) {
    ASSERT_TRUE(OnScreen("EntryScene"));
    ExpectAllControlsBound("EntryScene");

    Shot("entry-screen");

    // A progress circle draws as a ring filled to its progress, the percentage inside.
    engine::Engine& core = app->Host().GetEngine();
    CircularLoading& loading = CircularLoading::Show(core.scene(), core.controls());
    loading.SetProgress(0.4f);
    QQuickItem* ring = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (ring = Item("Canvas/CircularLoading/LoadingImage")) != nullptr; }));
    EXPECT_TRUE(ring->property("asProgress").toBool());
    EXPECT_FLOAT_EQ(ring->property("fill").toFloat(), 0.4f);
    EXPECT_EQ(Item("Canvas/CircularLoading/LoadingText")->property("text").toString(), QStringLiteral("40%"));
    Shot("progress-circle");
    loading.Destroy();
    ASSERT_TRUE(WaitFor([&] { return Item("Canvas/CircularLoading/LoadingImage") == nullptr; }));

    Tap("Canvas/EntryMenu/NewWorkButton");
    ASSERT_TRUE(WaitFor([&] { return Item("Canvas/NewWorkModal/AcceptButton") != nullptr; }));
    Shot("new-work-dialog");
    // A name the store refuses says why beside the field while it is typed, and Create stays off.
    const QString nameInput = QStringLiteral("Canvas/NewWorkModal/NameInput");
    const QString reason = QStringLiteral("Canvas/NewWorkModal/NameReasonText");
    const QString proposedName = app->Bridge().text(nameInput);
    Tap(nameInput);
    QTest::keyClick(window, Qt::Key_End);
    QTest::keyClick(window, '/');
    ASSERT_TRUE(WaitFor([&] { return app->Bridge().visible(reason) && !app->Bridge().text(reason).isEmpty(); }))
        << "no reason for " << app->Bridge().text(nameInput).toStdString();
    EXPECT_FALSE(app->Bridge().interactable(QStringLiteral("Canvas/NewWorkModal/AcceptButton")));
    Shot("new-work-name-refused");
    QTest::keyClick(window, Qt::Key_Backspace);
    ASSERT_TRUE(WaitFor([&] {
        return app->Bridge().text(nameInput) == proposedName &&
               app->Bridge().interactable(QStringLiteral("Canvas/NewWorkModal/AcceptButton"));
    }));
    Tap("Canvas/NewWorkModal/AcceptButton");
    ASSERT_TRUE(OnScreen("MainScene"));
    ExpectAllControlsBound("MainScene");

    WorkScreen* work = app->Host().GetWorkScreen();
    ASSERT_NE(work, nullptr);
    ASSERT_TRUE(WaitFor([&] { return work->GetVehicle() != nullptr; }));
    const engine::Vector3 start = work->GetVehicle()->GetModelPivotPointPosition();
    ASSERT_TRUE(WaitFor([&] {
        const engine::Vector3 now = work->GetVehicle()->GetModelPivotPointPosition();
        return std::hypot(now.x - start.x, now.z - start.z) > 5.0f;
    })) << "the vehicle did not move";

    // The English table's words for an RTK fix (the settings' default language).
    const QString rtkFixed = app->Bridge().lang(QStringLiteral("gnss_rtk_fixed"), QString());
    ASSERT_FALSE(rtkFixed.isEmpty());
    ASSERT_TRUE(WaitFor([&] {
        QQuickItem* fix = Item("gnssFixText");
        return fix && fix->property("text").toString() == rtkFixed;
    })) << "the top bar shows no RTK fix but \""
       << (Item("gnssFixText") ? Item("gnssFixText")->property("text").toString().toStdString() : "nothing") << "\"";

    // The open work's name, and its icons drawn as glyphs of the icon font, not as letters.
    EXPECT_EQ(Item("Canvas/TopBar/WorkNameText")->property("text").toString(), QStringLiteral("new_work_file"));
    EXPECT_EQ(Item("Canvas/TopBar/WorkModeText")->property("text").toString(),
              app->Bridge().lang(QStringLiteral("work_mode_working"), QString()));
    QQuickItem* rtk = Item("Canvas/TopBar/RtkStateImage");
    ASSERT_NE(rtk, nullptr);
    ASSERT_TRUE(rtk->property("fromFont").toBool()) << "the icon font did not load from " << FrontendApp::iconFontPath;
    const QString glyph = rtk->property("glyph").toString();
    ASSERT_EQ(glyph.size(), 1);
    EXPECT_GE(glyph.at(0).unicode(), 0xe000) << "a letter, not an icon";
    EXPECT_TRUE(QFontMetrics(QFont(rtk->property("glyphFamily").toString())).inFontUcs4(glyph.at(0).unicode()));

    const QImage shot = Shot("work-screen");
    Tap("devicesToggle");
    ASSERT_TRUE(WaitFor([&] { return Item("devicesDrawer") != nullptr; }));
    Shot("devices");
    Tap("devicesToggle");
    // The map is drawn: far more than the few colours of the bars and a blank view.
    QSet<QRgb> colours;
    for (int y = 100; y < shot.height() - 100; y += 7)
        for (int x = 0; x < shot.width(); x += 7) colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 20);

    // The working width typed with the interface language's decimal comma, confirmed with Enter.
    ASSERT_TRUE(LangResolver::self && LangResolver::self->language() == "pl-PL");
    Tap("Canvas/MainBar/InfoButton");
    Tap("Canvas/MainBar/InfoWindow/EditWidthButton");
    Tap("Canvas/MainBar/EditWidthPanel/Input");
    const auto typeAndEnter = [&](const std::string& text) {
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        for (char c : text) QTest::keyClick(window, c);
        QTest::keyClick(window, Qt::Key_Return);
    };
    typeAndEnter("4,5,6");
    EXPECT_TRUE(WaitFor([&] { return Item("Canvas/MainBar/EditWidthPanel/InputError") != nullptr; }))
        << "no refusal beside the field";
    Shot("width-refused");
    EXPECT_EQ(work->GetActuator()->GetWorkingWidth(), 6.0f);
    typeAndEnter("4,5");
    EXPECT_TRUE(WaitFor([&] { return work->GetActuator()->GetWorkingWidth() == 4.5f; }))
        << "the width is " << work->GetActuator()->GetWorkingWidth();
    EXPECT_EQ(app->Host().GetSettings().WorkingWidth(), 4.5f);
    EXPECT_TRUE(WaitFor([&] { return Item("Canvas/MainBar/EditWidthPanel") == nullptr; }));
    // Clearing the totals asks first, with its yes in the warning colour.
    Tap("Canvas/MainBar/InfoWindow/RemoveButton");
    QQuickItem* yes = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (yes = Item("Canvas/MainBar/InfoRemoveWindow/YesButton/Face")) != nullptr; }));
    EXPECT_EQ(yes->property("color").value<QColor>(), QColor(QStringLiteral("#b03a3a")));
    Shot("remove-question");
    Tap("Canvas/MainBar/InfoRemoveWindow/NoButton");
    Tap("Canvas/MainBar/InfoWindow/CloseButton");

    // A guidance line typed from coordinates in the line panel, through the vehicle and 111 m north of
    // it: it is followed, drawn, and the distance display shows the distance to it.
    TypeLineNorthOfTheVehicle(work, [&] { Shot("ref-line-coordinates"); });
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(work->GetPathManager()->GetCurrentRefLineName(), "ref_line_#1");
    ASSERT_TRUE(WaitFor([&] { return Item("Canvas/RefLinePanel/TabA/List/Content/SimpleListItem") != nullptr; }));
    ASSERT_TRUE(WaitFor([&] {
        QQuickItem* distance = Item("Canvas/DistanceMeter/DistanceText");
        return distance && !distance->property("text").toString().isEmpty();
    })) << "the distance display shows nothing";
    ASSERT_TRUE(WaitFor([&] { return work->GetPathManager()->GetClosestPath() != nullptr; })) << "no followed line";
    ExpectAllControlsBound("MainScene, line panel open");
    const QImage lineShot = Shot("ref-line");
    // The line is drawn: the guidance lines' blues on the map ahead of the vehicle, where neither the
    // implement nor the labels are.
    int linePixels = 0;
    for (int y = 150; y < lineShot.height() / 2; ++y)
        for (int x = 0; x < lineShot.width() - 600; ++x) {
            const QColor c = lineShot.pixelColor(x, y);
            if (c.blue() > 140 && c.blue() - c.red() > 100 && c.blue() - c.green() > 60) ++linePixels;
        }
    EXPECT_GT(linePixels, 40) << "no guidance line on screen";
    Tap("Canvas/RefLinePanel/CloseButton");
    ASSERT_TRUE(WaitFor([&] { return Item("Canvas/RefLinePanel") == nullptr; }));

    Tap("quitButton");
    Tap("Canvas/QuitWorkModal/AcceptButton");
    ASSERT_TRUE(OnScreen("EntryScene"));
    EXPECT_TRUE(std::filesystem::exists(data.Path() / "WorkData" / "new_work_file.twd"));

    // A double click on a work in the open dialog opens it.
    Tap("Canvas/EntryMenu/OpenWorkButton");
    DoubleTap("Canvas/OpenWorkModal/FileList/List/Content/Item0/Button");
    ASSERT_TRUE(OnScreen("MainScene")) << "the double click did not open the work";
    EXPECT_FALSE(app->Host().GetSettings().ArchiveMode());
    ASSERT_TRUE(WaitFor([&] { return Item("Canvas/TopBar/WorkNameText") != nullptr; }));
    EXPECT_EQ(Item("Canvas/TopBar/WorkNameText")->property("text").toString(), QStringLiteral("new_work_file"));
    Tap("quitButton");
    Tap("Canvas/QuitWorkModal/AcceptButton");
    ASSERT_TRUE(OnScreen("EntryScene"));
}

TEST_F(GuiFlow, ViewingAnArchivedWorkComesBackToTheArchiveWithTheWorkSelected) {
    ASSERT_TRUE(OnScreen("EntryScene"));
    const engine::DataDirectory folder(data.Path());
    WorkStorage(folder).Create("field_a");

    Tap("Canvas/EntryMenu/ArchiveButton");
    Tap("Canvas/ArchiveModal/FileList/List/Content/Item0/Button");
    Shot("archive-dialog");
    Tap("Canvas/ArchiveModal/ArchiveButton");
    ASSERT_TRUE(OnScreen("MainScene"));
    EXPECT_TRUE(app->Host().GetSettings().ArchiveMode());
    ASSERT_NE(app->Host().GetWorkScreen(), nullptr);
    EXPECT_EQ(app->Host().GetWorkScreen()->GetVehicle(), nullptr) << "a viewed work has no vehicle";
    ASSERT_TRUE(WaitFor([&] { return Item("Canvas/TopBar/WorkModeText") != nullptr; }));
    EXPECT_EQ(Item("Canvas/TopBar/WorkModeText")->property("text").toString(),
              app->Bridge().lang(QStringLiteral("work_mode_viewing"), QString()));
    EXPECT_EQ(Item("Canvas/TopBar/WorkNameText")->property("text").toString(), QStringLiteral("field_a"));

    Tap("quitButton");
    Tap("Canvas/QuitWorkModal/AcceptButton");
    ASSERT_TRUE(OnScreen("EntryScene"));
    ASSERT_TRUE(WaitFor([&] { return Item("Canvas/ArchiveModal") != nullptr; })) << "the archive is not shown again";
    ArchiveModal* archive = app->Host().GetEntryScreen()->GetArchiveModal();
    ASSERT_NE(archive, nullptr);
    ASSERT_NE(archive->selectedItem, nullptr);
    EXPECT_EQ(archive->selectedItem->subPath, "field_a.twd");
    EXPECT_FALSE(app->Host().GetSettings().ArchiveMode());
}

}  // namespace
}  // namespace tarvisk::frontend

