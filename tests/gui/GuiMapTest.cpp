// The background map on screen: the demo tiles under the work and the minimap, switched on from the map
// strip behind the main bar's map button.
#include "GuiFixture.h"

#include "mapview/panels/Minimap.h"

#include <QColor>
#include <QPointingDevice>

namespace tarvisk::frontend {
namespace {

// The generated demo map's parcels and roads (and their darker drill rows).
bool IsDemoMapColour(QRgb pixel) {
    static const int palette[][3] = {{206, 186, 96}, {132, 170, 72}, {160, 122, 82}, {182, 200, 110},
                                     {110, 150, 90}, {214, 210, 196}};
    const QColor c(pixel);
    for (const auto& p : palette)
        for (const double shade : {1.0, 0.9})
            if (std::abs(c.red() - p[0] * shade) < 14 && std::abs(c.green() - p[1] * shade) < 14 &&
                std::abs(c.blue() - p[2] * shade) < 14)
                return true;
    return false;
}

int DemoPixels(const QImage& shot, QRect area) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); y += 8)
        for (int x = area.left(); x <= area.right(); x += 8)
            if (shot.rect().contains(x, y) && IsDemoMapColour(shot.pixel(x, y))) ++count;
    return count;
}

TEST_F(GuiFlow, TheMapStripPutsTheDemoMapUnderTheWorkAndShowsTheMinimap) {
    WorkScreen* work = OpenNewWork();
    ASSERT_NE(work, nullptr);
    // Pressable once the work's frame is known.
    ASSERT_TRUE(WaitFor([&] { return app->Bridge().interactable("Canvas/MainBar/MapLayersButton"); }));
    Tap("Canvas/MainBar/MapLayersButton");
    ASSERT_TRUE(WaitFor([&] { return app->Bridge().visible("Canvas/MapLayers"); })) << "the strip does not open";
    ExpectAllControlsBound("MainScene, map strip open");

    // The middle of the view, between the bars, before and after the overlay is on.
    const QRect view(200, 160, 880, 440);
    const int before = DemoPixels(Shot("map-off"), view);
    Tap("Canvas/MapLayers/OverlayButton");
    ASSERT_TRUE(WaitFor([&] { return app->Bridge().visible("Canvas/MapCredits"); }));
    int under = 0;
    ASSERT_TRUE(WaitFor([&] { return (under = DemoPixels(window->grabWindow(), view)) > 600; }, 20000))
        << "the demo map's colours cover " << under << " samples of the view (" << before << " before)";
    Shot("map-overlay");
    EXPECT_EQ(app->Bridge().text("Canvas/MapCredits/AttributionText").toStdString(), "Generated demo map");
    EXPECT_FALSE(app->Bridge().visible("Canvas/MapCredits/OfflineText"));

    Tap("Canvas/MapLayers/MinimapButton");
    ASSERT_TRUE(WaitFor([&] { return Item("Canvas/Minimap/MapImage") != nullptr; })) << "no minimap";
    QQuickItem* picture = Item("Canvas/Minimap/MapImage");
    const QRectF box = picture->mapRectToScene(QRectF(0, 0, picture->width(), picture->height()));
    int inMinimap = 0;
    ASSERT_TRUE(WaitFor([&] { return (inMinimap = DemoPixels(window->grabWindow(), box.toRect())) > 400; }, 20000))
        << "the minimap shows " << inMinimap << " samples of the demo map";
    ExpectAllControlsBound("MainScene, overlay and minimap on");
    Shot("map-minimap");

    // Dragging the minimap stops it following the vehicle; its centre button follows again.
    ASSERT_TRUE(work->Map().minimap->centerOnVehicle);
    const QPoint from = box.center().toPoint();
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
    for (int step = 1; step <= 6; ++step) {
        QTest::mouseMove(window, from + QPoint(12 * step, 6 * step));
        QTest::qWait(40);
    }
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, from + QPoint(72, 36));
    ASSERT_TRUE(WaitFor([&] { return !work->Map().minimap->centerOnVehicle; }, 5000)) << "the drag did not reach the map";
    Tap("Canvas/Minimap/CenterButton");
    ASSERT_TRUE(WaitFor([&] { return work->Map().minimap->centerOnVehicle; }, 5000));

    // Two fingers moving apart on the minimap zoom it in.
    ASSERT_NE(work->Map().minimap->map, nullptr);
    const float zoomBefore = work->Map().minimap->map->Zoom();
    static QPointingDevice* const touchScreen = QTest::createTouchDevice();
    const QPoint middle = box.center().toPoint();
    QTest::touchEvent(window, touchScreen).press(0, middle - QPoint(30, 0)).press(1, middle + QPoint(30, 0));
    for (int step = 1; step <= 5; ++step) {
        QTest::touchEvent(window, touchScreen)
            .move(0, middle - QPoint(30 + 12 * step, 0))
            .move(1, middle + QPoint(30 + 12 * step, 0));
        QTest::qWait(40);
    }
    QTest::touchEvent(window, touchScreen).release(0, middle - QPoint(90, 0)).release(1, middle + QPoint(90, 0));
    EXPECT_TRUE(WaitFor([&] { return work->Map().minimap->map->Zoom() > zoomBefore + 0.1f; }, 5000))
        << "the pinch did not zoom the minimap: " << zoomBefore << " → " << work->Map().minimap->map->Zoom();

    // The strip closes again from the bar's button; the maps stay on.
    Tap("Canvas/MainBar/MapLayersButton");
    ASSERT_TRUE(WaitFor([&] { return !app->Bridge().visible("Canvas/MapLayers"); }));
    EXPECT_TRUE(app->Bridge().visible("Canvas/Minimap"));
    Tap("quitButton");
    Tap("Canvas/QuitWorkModal/AcceptButton");
    ASSERT_TRUE(OnScreen("EntryScene"));
}

}  // namespace
}  // namespace tarvisk::frontend
