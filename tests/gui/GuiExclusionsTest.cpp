/*
 * Drives the running app by mouse clicks and checks each result at several levels: the stored
 * point name, the marker object, then the item drawn in the window. The flow is one chain, since
 * the label check needs the accepted point and the exclusion steps start with the points panel
 * still open. It backs out of the exclusion dialog without accepting it.
 */
#include "GuiFixture.h"

#include "field/ExcludeManager.h"
#include "field/PointsManager.h"
#include "mapview/UIMarker.h"
#include "mapview/UIMarkerManager.h"
#include "engine/controls/Panel.h"

namespace tarvisk::frontend {
namespace {

// A point marked at the vehicle from the points panel shows its name on the map; the exclusion panel
// and its creation dialog are drawn whole.
TEST_F(GuiFlow, APointAtTheVehicleShowsItsLabelAndTheExclusionPanelOpens) {
    WorkScreen* work = OpenNewWork();
    ASSERT_NE(work, nullptr);

    // A failed ASSERT inside Tap ends only Tap, so the ASSERTs that follow in this body are what
    // stop the test.
    Tap("Canvas/MainBar/PointsButton");
    Tap("Canvas/PointsPanel/NewButton");
    ASSERT_TRUE(WaitFor([&] { return Item("Canvas/PointCreateModal/Buttons/VehicleButton") != nullptr; }));
    ExpectAllControlsBound("MainScene, placing a point");
    Shot("point-placing");
    Tap("Canvas/PointCreateModal/Buttons/VehicleButton");
    const QString accept = QStringLiteral("Canvas/PointCreateModal/Buttons/AcceptButton");
    // Tap waits until a button is visible and still, not until it is interactable, so that is
    // awaited here first.
    ASSERT_TRUE(WaitFor([&] { return app->Bridge().interactable(accept); }))
        << "the dialog says: " << app->Bridge().text("Canvas/PointCreateModal/ReasonError").toStdString();
    Tap(accept);
    ASSERT_TRUE(WaitFor([&] { return Item("Canvas/PointCreateModal") == nullptr; }));
    ASSERT_EQ(work->Exclusions().pointsManager->GetAllNames(), std::vector<std::string>{"point_#1"});

    // The label: drawn, with the name, inside the window.
    UIMarker* label = nullptr;
    ASSERT_NE(UIMarkerManager::self, nullptr);
    for (const auto& marker : UIMarkerManager::self->uiMarkers)
        if (marker->GetText() == "point_#1") label = marker.get();
    ASSERT_NE(label, nullptr) << "no label for the point";
    // A control's path is also the objectName of its drawn item, which lets Item find the label.
    const QString labelPath = QString::fromStdString(label->GetTransform().Path());
    QQuickItem* drawn = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (drawn = Item(labelPath)) != nullptr; })) << "the label is not drawn";
    EXPECT_EQ(app->Bridge().text(labelPath + "/Text"), QStringLiteral("point_#1"));
    // Only the centre counts: an unscaled 80x20 label at (600, 300) gives (640, 310), inside a
    // 1280x800 window.
    const QPointF centre = drawn->mapToScene(QPointF(drawn->width() / 2, drawn->height() / 2));
    EXPECT_TRUE(QRectF(0, 0, window->width(), window->height()).contains(centre))
        << "the label stands off screen at " << centre.x() << ", " << centre.y();
    ExpectAllControlsBound("MainScene, points panel open");
    Shot("point-label");

    // The exclusion panel closes the points panel; its dialog for a band beside a line.
    Tap("Canvas/MainBar/ExcludedAreaButton");
    ASSERT_TRUE(WaitFor([&] { return Item("Canvas/ExcludeAreaPanel/CreateButtons/FromLineButton") != nullptr; }));
    // Checked without waiting: the points panel must be hidden by the time the exclusion buttons
    // show.
    EXPECT_EQ(Item("Canvas/PointsPanel"), nullptr);
    ExpectAllControlsBound("MainScene, exclusion panel open");
    Shot("exclusion-panel");
    Tap("Canvas/ExcludeAreaPanel/CreateButtons/FromLineButton");
    ASSERT_TRUE(WaitFor([&] { return Item("Canvas/ExcludeAreaCreateModal/Buttons/BackButton") != nullptr; }));
    // toStdString gives UTF-8, so the Polish literal must be UTF-8 too.
    EXPECT_EQ(app->Bridge().text("Canvas/ExcludeAreaCreateModal/ReasonError").toStdString(),
              "Wybierz linię lub obszar pola, od którego zacząć")
        << "no line chosen yet, said in the interface language";
    ExpectAllControlsBound("MainScene, exclusion dialog open");
    Shot("exclusion-dialog");
    Tap("Canvas/ExcludeAreaCreateModal/Buttons/BackButton");
    Tap("Canvas/ExcludeAreaPanel/CloseButton");
    ASSERT_TRUE(WaitFor([&] { return Item("Canvas/ExcludeAreaPanel") == nullptr; }));
}

}  // namespace
}  // namespace tarvisk::frontend
