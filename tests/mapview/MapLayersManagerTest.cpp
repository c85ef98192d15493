/*
 * Checks the panel that opens the map layers strip, switches the ground overlay and shows the
 * credits of the map source. SetUp gives the panel its overlay, its main bar and a function to ask
 * for the frame of reference. While frames run, the panel asks for that frame, passes it to the
 * overlay and makes the bar button pressable. The tests change one side, such as the renderer's
 * offline flag or the bar's visibility, run a frame and look at the controls.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/controls/Button.h"
#include "engine/controls/Panel.h"
#include "engine/controls/Text.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Node.h"
#include "engine/time/ManualClock.h"
#include "mapview/MapPlaneOverlay.h"
#include "mapview/panels/MapLayersManager.h"
#include "support/FakeMapTileRenderer.h"
#include "support/FrameLoopDriver.h"

#include <memory>

namespace tarvisk {
namespace {

using testing::FakeMapTileRenderer;
using testing::FrameLoopDriver;

// A renderer whose pictures cannot be fetched now and then, with a credit of its source.
class PatchyRenderer : public FakeMapTileRenderer {
public:
    // Changed by a test between frames; the panel sees it through IsOffline.
    bool offline = false;
    bool IsOffline() const override { return offline; }
    std::string Attribution() const override { return "© Test tiles"; }
};

class MapLayersManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Control& canvas = eng.controls().root();
        barButton = &canvas.Add<engine::Button>("MapLayersButton");
        bar = &canvas.Add<engine::Panel>("MainBar");
        camera = &eng.scene().CreateNode("MainCamera").AddComponent<engine::Camera>();
        map = std::make_shared<PatchyRenderer>();
        overlay = &eng.scene().CreateNode("Overlay").AddComponent<MapPlaneOverlay>(map, camera);
        layers = &eng.scene().CreateNode("Layers").AddComponent<MapLayersManager>(canvas, barButton, false);
        layers->overlay = overlay;
        layers->mainBar = bar;
        // Reads the fixture's field at each call, so a test makes the frame known later simply by
        // assigning utm. An empty optional means it is not known yet.
        layers->utmSource = [this] { return utm; };
        // Because the button starts out pressable, finding it disabled after the first frame shows
        // that the panel did it.
        barButton->SetInteractable(true);  // as the bar's registration leaves it
        Frames(1);
    }
    void Frames(int count) { FrameLoopDriver::RunFrames(eng.loop(), clock, count, 0.05); }

    engine::ManualClock clock;
    engine::Engine eng{clock, 1};
    engine::Button* barButton = nullptr;
    engine::Panel* bar = nullptr;
    engine::Camera* camera = nullptr;
    std::shared_ptr<PatchyRenderer> map;
    MapPlaneOverlay* overlay = nullptr;
    MapLayersManager* layers = nullptr;
    std::optional<SerializableUtmObject> utm;
};

TEST_F(MapLayersManagerTest, TheMapButtonIsPressableOnceTheFrameIsKnownAndTheMapsGetItOnce) {
    EXPECT_FALSE(barButton->IsInteractable());
    Frames(3);
    EXPECT_FALSE(barButton->IsInteractable());
    EXPECT_FALSE(overlay->frame.has_value());
    utm = SerializableUtmObject{34, 500000.0, 5800000.0};
    Frames(1);
    EXPECT_TRUE(barButton->IsInteractable());
    ASSERT_TRUE(overlay->frame.has_value());
    // Once known it is not read again.
    utm = SerializableUtmObject{33, 400000.0, 5700000.0};
    // The source now answers with zone 33, but the overlay must keep the zone 34 it was first
    // given.
    Frames(1);
    EXPECT_EQ(overlay->frame->Utm().UtmZone, 34);
}

TEST_F(MapLayersManagerTest, TheStripOpensAndClosesFromTheButtonAndClosesWithTheMainBar) {
    layers->MapLayersButtonToggle();
    EXPECT_TRUE(layers->strip->IsVisible());
    EXPECT_EQ(layers->stripTrigger, "OpenStrip");
    layers->MapLayersButtonToggle();
    EXPECT_FALSE(layers->strip->IsVisible());
    EXPECT_EQ(layers->stripTrigger, "CloseStrip");
    layers->MapLayersButtonToggle();
    // Nobody toggles the strip here: the panel has to notice the hidden bar during the next frame
    // and close the strip itself.
    bar->SetVisible(false);
    Frames(1);
    EXPECT_FALSE(layers->strip->IsVisible());
    EXPECT_EQ(layers->stripTrigger, "CloseStrip");
}

TEST_F(MapLayersManagerTest, TheOverlayButtonSwitchesTheMapAndItsPictureAndTheCreditsFollowTheSource) {
    utm = SerializableUtmObject{34, 500000.0, 5800000.0};
    Frames(1);
    EXPECT_EQ(layers->overlayButton->sprite(), MapLayersManager::overlayInactiveImage);
    EXPECT_FALSE(layers->credits->IsVisible());
    layers->MapLayersButtonToggle();
    ASSERT_TRUE(layers->overlayButton->Press());
    EXPECT_TRUE(overlay->overlayActive);
    EXPECT_EQ(layers->overlayButton->sprite(), MapLayersManager::overlayActiveImage);
    // The overlay and the button's picture change with the press itself, while the credits are
    // checked after a frame.
    Frames(1);
    EXPECT_TRUE(layers->credits->IsVisible());
    EXPECT_EQ(layers->attributionText->text(), "© Test tiles");
    EXPECT_FALSE(layers->offlineText->IsVisible());
    map->offline = true;
    Frames(1);
    EXPECT_TRUE(layers->offlineText->IsVisible());
    EXPECT_EQ(layers->offlineText->langIdentifier(), "map_offline");
    // Coming back online must clear the notice without the overlay being switched again.
    map->offline = false;
    Frames(1);
    EXPECT_FALSE(layers->offlineText->IsVisible());
    ASSERT_TRUE(layers->overlayButton->Press());
    Frames(1);
    EXPECT_FALSE(overlay->overlayActive);
    EXPECT_FALSE(layers->credits->IsVisible());
}

}  // namespace
}  // namespace tarvisk
