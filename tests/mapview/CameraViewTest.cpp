/*
 * Drives the camera panel through an engine stepped by hand, with a fake camera manager standing
 * where the host's would be. Make builds the view and has to run before anything touches it, and
 * settings meant to be picked up at start are stored before that call. The tests then toggle the
 * view or press its buttons by name, and compare three places that must agree: the fake camera's
 * state, the visibility of the controls and the view's own fields. Pictures reach the view through
 * frames, so a test that sets one runs a frame before reading it back.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/controls/Button.h"
#include "engine/controls/Image.h"
#include "engine/controls/Panel.h"
#include "engine/controls/Text.h"
#include "engine/io/DataDirectory.h"
#include "engine/log/LogCapture.h"
#include "engine/time/ManualClock.h"
#include "mapview/panels/CameraView.h"
#include "settings/Settings.h"
#include "support/FakeUsbCameraManager.h"
#include "support/FrameLoopDriver.h"

#include <memory>
#include <string>

namespace tarvisk {
namespace {

using testing::FakeUsbCameraManager;
using testing::FrameLoopDriver;

class CameraViewTest : public ::testing::Test {
protected:
    // A null manager builds the view without a camera. The main bar button is assigned before the
    // first frame runs, so the view has it by then.
    void Make(engine::IUsbCameraManager* manager) {
        engine::Node& node = eng.scene().CreateNode("Camera");
        view = &node.AddComponent<CameraView>(eng.controls().root(), settings, manager);
        view->mainBarButton = &eng.controls().root().Add<engine::Button>("MainBarCameraButton");
        Frames(1);
    }
    void Frames(int count) { FrameLoopDriver::RunFrames(eng.loop(), clock, count, 0.05); }
    engine::Button& ButtonOf(const std::string& name) {
        return eng.controls().Get<engine::Button>(std::string("Canvas/CameraView/") + name);
    }
    bool Shown(const std::string& name) {
        return eng.controls().Get<engine::Control>(std::string("Canvas/CameraView/") + name).IsVisible();
    }

    // The camera outlives the engine, whose teardown closes the view.
    FakeUsbCameraManager camera;
    // Declared before the engine, which is built on it, so that it is also destroyed after the
    // engine.
    engine::ManualClock clock;
    engine::Engine eng{clock, 1};
    Settings settings{engine::DataDirectory("/nonexistent/tarvisk-camera-view-test")};
    CameraView* view = nullptr;
};

TEST_F(CameraViewTest, OpeningCreatesTheCameraAndShowsItsFramesAndAnyOtherSizeShowsBlack) {
    Make(&camera);
    EXPECT_FALSE(view->viewPanel->IsVisible());
    view->ToggleFeature();
    EXPECT_TRUE(view->viewPanel->IsVisible());
    EXPECT_TRUE(camera.IsCreated());
    // The pixel value 0xf800 is stored low byte first: byte 0 is 0x00 and byte 1 is 0xf8, which is
    // why the check reads index 1.
    camera.SetFrame(FakeUsbCameraManager::SolidFrame(0xf800));
    Frames(1);
    auto frame = CameraView::LatestFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->size(), static_cast<std::size_t>(CameraView::FRAME_SIZE));
    EXPECT_EQ((*frame)[1], 0xf8);
    EXPECT_FALSE(Shown("NoCameraText"));
    // 100 bytes do not match FRAME_SIZE. The view must then give out a full-sized black frame, not
    // the short one, so readers can rely on the size.
    camera.SetFrame(std::vector<std::uint8_t>(100, 0xff));
    Frames(1);
    frame = CameraView::LatestFrame();
    ASSERT_EQ(frame->size(), static_cast<std::size_t>(CameraView::FRAME_SIZE));
    EXPECT_EQ((*frame)[1], 0) << "black";
    EXPECT_TRUE(Shown("NoCameraText"));
    ASSERT_TRUE(ButtonOf("CloseButton").Press());
    EXPECT_FALSE(camera.IsCreated());
    EXPECT_FALSE(view->active);
}

TEST_F(CameraViewTest, ClosingWhileRecordingStopsItAndTheNextOpeningOffersRecordingAgain) {
    Make(&camera);
    view->ToggleFeature();
    ASSERT_TRUE(ButtonOf("StartRecordButton").Press());
    EXPECT_TRUE(camera.IsRecording());
    EXPECT_TRUE(Shown("RecordLed"));
    EXPECT_FALSE(Shown("StartRecordButton"));
    // This closes the panel without StopRecordButton being pressed, so the closing itself has to
    // end the recording and reset the buttons.
    view->ToggleFeature();
    EXPECT_FALSE(camera.IsRecording());
    view->ToggleFeature();
    EXPECT_TRUE(Shown("StartRecordButton"));
    EXPECT_FALSE(Shown("StopRecordButton"));
    EXPECT_FALSE(Shown("RecordLed"));
}

TEST_F(CameraViewTest, MaximisingAndMinimisingReturnsToTheDraggedPlaceAndReopeningToTheCorner) {
    Make(&camera);
    view->ToggleFeature();
    EXPECT_TRUE(Shown("ExtendButton"));
    EXPECT_FALSE(Shown("ShrinkButton"));
    view->viewPanel->SetLocalPosition({120.0f, 80.0f});  // dragged
    ASSERT_TRUE(ButtonOf("MaximizeButton").Press());
    EXPECT_TRUE(Shown("MinimizeButton"));
    EXPECT_FALSE(Shown("ExtendButton"));
    EXPECT_FALSE(Shown("ShrinkButton"));
    EXPECT_FALSE(Shown("DragHandle")) << "the whole screen is not dragged";
    // Maximising moves the panel to 0, so the dragged place must be remembered apart from the
    // panel's position for the later return to 120, 80.
    EXPECT_EQ(view->viewPanel->localPosition().x, 0.0f);
    ASSERT_TRUE(ButtonOf("MinimizeButton").Press());
    EXPECT_EQ(view->viewPanel->localPosition().x, 120.0f);
    EXPECT_EQ(view->viewPanel->localPosition().y, 80.0f);
    ASSERT_TRUE(ButtonOf("ExtendButton").Press());
    EXPECT_TRUE(Shown("ShrinkButton"));
    EXPECT_EQ(view->viewPanel->localPosition().x, 120.0f);
    view->ToggleFeature();
    view->ToggleFeature();
    EXPECT_EQ(view->viewPanel->localPosition().x, 0.0f);
    EXPECT_EQ(view->viewPanel->localPosition().y, 0.0f);
    EXPECT_TRUE(Shown("ShrinkButton")) << "the extended size is kept";
}

TEST_F(CameraViewTest, StoredMirroringIsSentToTheHostAtStart) {
    settings.SetCamHorizontalFlip(true);
    settings.SetCamVerticalFlip(true);
    Make(&camera);
    // Two calls are expected by now, and the last must carry both flips together.
    const auto flips = camera.Flips();
    ASSERT_EQ(flips.size(), 2u);
    EXPECT_EQ(flips.back(), (FakeUsbCameraManager::Flip{true, true}));
    EXPECT_TRUE(view->horizontalFlip && view->verticalFlip);
    view->ToggleFeature();
    ASSERT_TRUE(ButtonOf("HorizontalFlipButton").Press());
    // The press turns the horizontal flip from true to false, and the vertical one is sent along
    // unchanged.
    EXPECT_EQ(camera.Flips().back(), (FakeUsbCameraManager::Flip{false, true}));
    EXPECT_TRUE(settings.CamHorizontalFlip()) << "the stored setting is not changed by the view";
}

TEST_F(CameraViewTest, WithoutACameraThePanelOpensAndSaysThereIsNoPicture) {
    // The capture must exist before Make, which is where the message is logged.
    engine::LogCapture log;
    Make(nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "No backend UsbCamManager bridge!"));
    view->ToggleFeature();
    Frames(2);
    EXPECT_TRUE(view->viewPanel->IsVisible());
    EXPECT_TRUE(Shown("NoCameraText"));
    ASSERT_TRUE(ButtonOf("StartRecordButton").Press());
    ASSERT_TRUE(ButtonOf("StopRecordButton").Press());
}

TEST_F(CameraViewTest, AViewedWorkOffersNoCamera) {
    settings.SetArchiveMode(true);
    Make(&camera);
    EXPECT_FALSE(view->mainBarButton->IsVisible());
    // Toggling directly goes past the hidden button, so the view itself has to refuse to open.
    view->ToggleFeature();
    EXPECT_FALSE(view->viewPanel->IsVisible());
    EXPECT_FALSE(camera.IsCreated());
}

}  // namespace
}  // namespace tarvisk
