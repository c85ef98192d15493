/*
 * Runs a started work screen with its map overlay, minimap and layer strip, using fake tile
 * renderers or none. The renderers are handed to the engine's services before the screen starts,
 * and the coordinate frame is then delivered by hand to the work control. That frame unlocks the
 * map button, which opens the strip whose buttons switch the two maps. Stop has to remove the map
 * controls and detach from the renderers.
 */
#include <gtest/gtest.h>

#include <asio.hpp>

#include "app/WorkControl.h"
#include "app/WorkScreen.h"
#include "backend/UtmStatus.h"
#include "engine/Engine.h"
#include "engine/controls/Button.h"
#include "engine/io/DataDirectory.h"
#include "engine/io/TempDirectory.h"
#include "WorkScreenTestBase.h"
#include "engine/log/Log.h"
#include "engine/log/LogCapture.h"
#include "engine/time/ManualClock.h"
#include "mapview/MapPlaneOverlay.h"
#include "mapview/panels/MapLayersManager.h"
#include "mapview/panels/Minimap.h"
#include "settings/Settings.h"
#include "support/FakeMapTileRendererFactory.h"
#include "ui/MainBar.h"

#include <memory>

namespace tarvisk::testing {
namespace {

class WorkScreenMapTest : public WorkScreenTestBase {
protected:
    WorkScreenMapTest() : WorkScreenTestBase("tarvisk-workscreen-map-") {}
    WorkScreen& Make() {
        // Start is used rather than Build, so the link is enabled too; its refused attempts are
        // what the log check further down allows for.
        NewScreen().Start();
        eng.RunFrame();
        return *screen;
    }
    // Stands in for the link, which never connects here, by passing the status straight to its
    // handler. The frame afterwards lets the map button take up the change.
    void FrameOriginArrives() {
        UtmStatus status;
        status.ev = "UtmStatus";
        status.result = {34, 500000.0, 5800000.0};
        screen->GetWorkControl()->OnUtmStatus(status);
        eng.RunFrame();
    }
    engine::Button& Bar(const char* name) {
        return eng.controls().Get<engine::Button>(std::string("Canvas/MainBar/") + name);
    }

};

TEST_F(WorkScreenMapTest, TheMapButtonWaitsForTheFrameThenOpensTheStripWhoseButtonsSwitchTheMaps) {
    FakeMapTileRendererFactory renderers;
    eng.services.mapTileRenderers = &renderers;
    WorkScreen& s = Make();
    ASSERT_EQ(renderers.created.size(), 2u) << "the overlay's and the minimap's";
    for (const auto& renderer : renderers.created) renderer->EmitInitialized();
    // Both renderers have reported ready by now, so only the missing coordinate frame can be
    // holding the button back.
    EXPECT_FALSE(Bar("MapLayersButton").IsInteractable());
    FrameOriginArrives();
    EXPECT_TRUE(Bar("MapLayersButton").IsInteractable());
    ASSERT_TRUE(s.Map().overlay->frame.has_value());
    EXPECT_EQ(s.Map().overlay->frame->Utm().UtmZone, 34);

    ASSERT_TRUE(Bar("MapLayersButton").Press());
    EXPECT_TRUE(s.Map().layers->IsStripOpen());
    EXPECT_EQ(s.Map().layers->stripTrigger, "OpenStrip");
    ASSERT_TRUE(eng.controls().Get<engine::Button>("Canvas/MapLayers/OverlayButton").Press());
    EXPECT_TRUE(s.Map().overlay->overlayActive);
    EXPECT_EQ(eng.controls().Get<engine::Button>("Canvas/MapLayers/OverlayButton").sprite(),
              MapLayersManager::overlayActiveImage);
    eng.RunFrame();
    // The first renderer created is the overlay's, so the order of creation matters to this check.
    EXPECT_FALSE(renderers.created[0]->centerCalls.empty()) << "the overlay follows the camera";
    EXPECT_TRUE(eng.controls().Find("Canvas/MapCredits")->IsVisible());
    ASSERT_TRUE(eng.controls().Get<engine::Button>("Canvas/MapLayers/MinimapButton").Press());
    EXPECT_TRUE(eng.controls().Find("Canvas/Minimap")->IsVisible());

    // The strip closes with the main bar; the maps stay as they are.
    s.Map().layers->mainBar->SetVisible(false);
    // The strip is checked only after a frame, as it does not have to close within the call that
    // hides the bar.
    eng.RunFrame();
    EXPECT_FALSE(s.Map().layers->IsStripOpen());
    EXPECT_EQ(s.Map().layers->stripTrigger, "CloseStrip");
    EXPECT_TRUE(s.Map().overlay->overlayActive);

    s.Stop();
    EXPECT_EQ(eng.controls().Find("Canvas/MapLayers"), nullptr);
    EXPECT_EQ(eng.controls().Find("Canvas/Minimap"), nullptr);
    EXPECT_EQ(eng.controls().Find("Canvas/MapCredits"), nullptr);
    // The factory still holds its renderers after Stop, so their listeners can be counted. One
    // left over could be called after the part that registered it is gone.
    for (const auto& renderer : renderers.created) EXPECT_EQ(renderer->ListenerCount(), 0u);
}

TEST_F(WorkScreenMapTest, WithoutARendererNothingIsDrawnAndNothingComplains) {
    // Opened before the screen is made, so that lines logged during its start are captured as
    // well.
    engine::LogCapture log;
    WorkScreen& s = Make();
    FrameOriginArrives();
    ASSERT_TRUE(Bar("MapLayersButton").Press());
    ASSERT_TRUE(eng.controls().Get<engine::Button>("Canvas/MapLayers/OverlayButton").Press());
    ASSERT_TRUE(eng.controls().Get<engine::Button>("Canvas/MapLayers/MinimapButton").Press());
    for (int i = 0; i < 5; ++i) eng.RunFrame();
    EXPECT_EQ(s.Map().overlay->TotalWarps(), 0);
    EXPECT_FALSE(eng.controls().Find("Canvas/MapCredits")->IsVisible());
    EXPECT_EQ(MapCanvasManager::LatestImage(Minimap::rootName), nullptr);
    // The link's refused attempts are the only complaints.
    for (const auto& line : log.Lines())
        if (line.level != engine::LogLevel::Info) EXPECT_EQ(line.text, "Connection refused");
}

TEST_F(WorkScreenMapTest, AViewedWorkOffersNoMinimap) {
    settings.SetArchiveMode(true);
    FakeMapTileRendererFactory renderers;
    eng.services.mapTileRenderers = &renderers;
    Make();
    // The button exists but is hidden, so the lookup still returns a control.
    EXPECT_FALSE(eng.controls().Find("Canvas/MapLayers/MinimapButton")->IsVisible());
    EXPECT_TRUE(eng.controls().Find("Canvas/MapLayers/OverlayButton")->IsVisible());
}

}  // namespace
}  // namespace tarvisk::testing
