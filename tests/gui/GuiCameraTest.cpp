// The USB camera view on screen: the host stand-in's moving picture, recorded to the data directory.
#include "GuiFixture.h"

#include "hostsim/DesktopUsbCameraManager.h"

namespace tarvisk::frontend {
namespace {

// One pass through the view, each step relying on the one before: open, picture, recording,
// enlarge and shrink, close, then leave the work for the entry screen.
TEST_F(GuiFlow, TheCameraViewShowsTheHostsPictureAndRecordsIt) {
    WorkScreen* work = OpenNewWork();
    ASSERT_NE(work, nullptr);
    const QString view = QStringLiteral("Canvas/CameraView");
    Tap("Canvas/MainBar/CameraButton");
    ASSERT_TRUE(WaitFor([&] { return Item(view + "/Display") != nullptr; })) << "no camera view";
    // The display item alone does not prove a picture, so the wait is for the notice to go.
    ASSERT_TRUE(WaitFor([&] { return !app->Bridge().visible(view + "/NoCameraText"); })) << "no picture came";
    ExpectAllControlsBound("MainScene, camera view open");
    QTest::qWait(300);
    const QImage shot = Shot("camera-view");
    // The test picture is not black: sample the panel's area under the top bar.
    QQuickItem* display = Item(view + "/Display");
    // The middle of the display despite the name, in scene coordinates that serve as pixel
    // positions in the shot.
    const QPointF corner = display->mapToScene(QPointF(display->width() / 2, display->height() / 2));
    int lit = 0;
    // 13 rows of 21 samples, 273 in all; more than 20 must be brighter than 40 of 255, so a mostly
    // dark picture still passes.
    for (int dy = -60; dy <= 60; dy += 10)
        for (int dx = -100; dx <= 100; dx += 10)
            if (QColor(shot.pixel(static_cast<int>(corner.x()) + dx, static_cast<int>(corner.y()) + dy)).value() > 40) ++lit;
    EXPECT_GT(lit, 20) << "the picture is black";

    Tap(view + "/StartRecordButton");
    ASSERT_TRUE(WaitFor([&] { return app->Bridge().visible(view + "/RecordLed"); }));
    // Leaves half a second of pictures to record before the stop.
    QTest::qWait(500);
    Tap(view + "/StopRecordButton");
    const std::filesystem::path folder = data.Path() / hostsim::DesktopUsbCameraManager::recordingFolder;
    // Polls, as the file may appear after the tap; the error-free order is folder first, then its
    // contents.
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(folder) && !std::filesystem::is_empty(folder); }));
    std::uintmax_t bytes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) bytes += entry.file_size();
    EXPECT_GT(bytes, 0u) << "nothing was recorded";

    Tap(view + "/MaximizeButton");
    ASSERT_TRUE(WaitFor([&] { return app->Bridge().visible(view + "/MinimizeButton"); }));
    Shot("camera-view-maximised");
    Tap(view + "/MinimizeButton");
    Tap(view + "/CloseButton");
    ASSERT_TRUE(WaitFor([&] { return !app->Bridge().visible(view); }));
    Tap("quitButton");
    Tap("Canvas/QuitWorkModal/AcceptButton");
    ASSERT_TRUE(OnScreen("EntryScene"));
}

}  // namespace
}  // namespace tarvisk::frontend
