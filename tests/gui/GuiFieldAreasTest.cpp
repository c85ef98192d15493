// The field areas on screen: an area tapped out on the map, chosen as the field boundary, its area in
// the panel and its name label on the map.
#include "GuiFixture.h"

#include "field/AreaOutline.h"
#include "field/EditableOutline.h"
#include "field/panels/AreaOutlinePanel.h"

namespace tarvisk::frontend {
namespace {

TEST_F(GuiFlow, AnAreaTappedOutOnTheMapBecomesTheFieldBoundary) {
    WorkScreen* work = OpenNewWork();
    ASSERT_NE(work, nullptr);
    AreaOutline& areas = *work->GetAreaOutline();
    Tap("Canvas/MainBar/AreaOutlineButton");
    ASSERT_TRUE(WaitFor([&] { return Item("Canvas/AreaOutlinePanel") != nullptr; }));
    Tap("Canvas/AreaOutlinePanel/TabA/NewAreaButtons/CatchButton");
    ASSERT_TRUE(WaitFor([&] { return Item("Canvas/AreaOutlineCatchModal") != nullptr; }));
    EXPECT_EQ(Item("Canvas/MainBar"), nullptr) << "the main bar steps aside while corners are tapped";

    // Four corners on the open map, below the card, clear of the map buttons on the left and of the
    // feature strip above them, which steps aside with the main bar a frame or two later.
    AreaOutlinePanel& panel = *work->GetAreaOutlinePanel();
    const QPoint corners[] = {{210, 480}, {440, 480}, {440, 720}, {210, 720}};
    for (const QPoint& at : corners) {
        const std::size_t before = panel.editableOutline ? panel.editableOutline->GetPoints().size() : 0;
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at);
        ASSERT_TRUE(WaitFor([&] { return panel.editableOutline && panel.editableOutline->GetPoints().size() > before; },
                            5000))
            << "the tap at " << at.x() << ", " << at.y() << " made no corner";
    }
    const QString accept = QStringLiteral("Canvas/AreaOutlineCatchModal/Buttons/AcceptButton");
    ASSERT_TRUE(WaitFor([&] { return app->Bridge().interactable(accept); }))
        << "the dialog says: " << app->Bridge().text("Canvas/AreaOutlineCatchModal/ReasonError").toStdString();
    ExpectAllControlsBound("MainScene, area tapped out");
    Shot("area-tapped-out");
    Tap(accept);
    ASSERT_TRUE(WaitFor([&] { return Item("Canvas/AreaOutlineCatchModal") == nullptr; }));
    ASSERT_TRUE(areas.AreaExists("area_#1"));

    // Selected in the list: the boundary button makes it the field boundary.
    const QString boundaryButton = QStringLiteral("Canvas/AreaOutlinePanel/TabA/AreaButtons/BoundaryButton");
    ASSERT_TRUE(WaitFor([&] { return Item(boundaryButton) != nullptr && app->Bridge().interactable(boundaryButton); }));
    Tap(boundaryButton);
    ASSERT_TRUE(WaitFor([&] { return areas.GetBoundaryAreaName() == std::optional<std::string>("area_#1"); }));
    EXPECT_FALSE(work->MainBoundary()->activeSelf());

    const QString areaText = QStringLiteral("Canvas/AreaOutlinePanel/TabA/DataPanel/AreaValueText");
    ASSERT_TRUE(WaitFor([&] { return Item(areaText) != nullptr; }));
    const QString shown = app->Bridge().text(areaText);
    EXPECT_TRUE(shown.endsWith(QStringLiteral(" ha"))) << shown.toStdString();
    EXPECT_NE(shown, QStringLiteral("0.000 ha"));
    EXPECT_EQ(shown.toStdString(), AreaOutlinePanel::FormatAreaValue(areas.GetComputedArea2DValue("area_#1")));
    // The area's name label on the map.
    bool labelled = false;
    ASSERT_TRUE(WaitFor([&] {
        for (const QString& name : app->Bridge().children(QStringLiteral("Canvas/UIMarkers")))
            if (app->Bridge().text(QStringLiteral("Canvas/UIMarkers/") + name + QStringLiteral("/Text")) ==
                QStringLiteral("area_#1"))
                labelled = true;
        return labelled;
    }));
    ExpectAllControlsBound("MainScene, area panel open");
    Shot("field-boundary");

    Tap("Canvas/AreaOutlinePanel/CloseButton");
    ASSERT_TRUE(WaitFor([&] { return Item("Canvas/AreaOutlinePanel") == nullptr; }));
}

}  // namespace
}  // namespace tarvisk::frontend
