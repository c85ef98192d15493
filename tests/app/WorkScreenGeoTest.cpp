/*
 * Checks that the import and export panels share the work's own managers and that the main bar's
 * buttons keep at most one of import, export and points open. The fixture builds the screen in
 * SetUp but does not start it, so there is no link and no coordinate frame. The single test goes
 * from the wiring, through adding a field area by the import panel's callbacks, to a table of
 * button presses on that same screen.
 */
#include <gtest/gtest.h>

#include <asio.hpp>

#include "app/WorkScreen.h"
#include "field/AreaOutline.h"
#include "app/WorkScreenGeo.h"
#include "engine/Engine.h"
#include "engine/controls/Button.h"
#include "engine/controls/ControlTree.h"
#include "engine/io/DataDirectory.h"
#include "engine/io/TempDirectory.h"
#include "WorkScreenTestBase.h"
#include "engine/log/Log.h"
#include "engine/time/ManualClock.h"
#include "field/panels/PointsPanel.h"
#include "geo/panels/ExportPanel.h"
#include "geo/panels/ImportPanel.h"
#include "settings/Settings.h"

#include <string>

namespace tarvisk::testing {
namespace {

// The work screen's import and export panels behind the main bar's buttons.
class WorkScreenGeoTest : public WorkScreenTestBase {
protected:
    WorkScreenGeoTest() : WorkScreenTestBase("tarvisk-workscreen-geo-") {}
    void SetUp() override {
        // The base must run first: it starts the settings and picks the closed port that NewScreen
        // passes on to the screen.
        WorkScreenTestBase::SetUp();
        NewScreen().Build();
    }
    void Press(const std::string& button) {
        // A failed assertion here leaves only this helper and the test goes on, so the message
        // names the button.
        ASSERT_TRUE(eng.controls().Get<engine::Button>("Canvas/MainBar/" + button).Press()) << button;
    }

};

TEST_F(WorkScreenGeoTest, ThePanelsAreWiredToTheWorkAndOpenOneAtATimeOnTheRight) {
    const WorkScreenGeo& geo = screen->Geo();
    ASSERT_NE(geo.importPanel, nullptr);
    ASSERT_NE(geo.exportPanel, nullptr);
    EXPECT_EQ(geo.importPanel->pathManager, screen->GetPathManager());
    EXPECT_EQ(geo.importPanel->excludeManager, screen->Exclusions().excludeManager);
    EXPECT_EQ(geo.importPanel->pointsManager, screen->Exclusions().pointsManager);
    // An imported area taken as a field boundary becomes a field area; its closing point is not doubled.
    ASSERT_TRUE(geo.importPanel->boundaries.Available());
    const std::vector<engine::Vector3> square{{0, 0, 0}, {30, 0, 0}, {30, 0, 30}, {0, 0, 30}, {0, 0, 0}};
    // The five points close a square of four corners. Adding the name again returns false and
    // leaves the list with one entry, seen alike through the outline and the callback.
    EXPECT_TRUE(geo.importPanel->boundaries.add("parcel", square, {}));
    EXPECT_FALSE(geo.importPanel->boundaries.add("parcel", square, {})) << "a name in use";
    ASSERT_NE(screen->GetAreaOutline(), nullptr);
    EXPECT_EQ(screen->GetAreaOutline()->GetAllNames(), std::vector<std::string>{"parcel"});
    EXPECT_EQ(geo.importPanel->boundaries.names(), std::vector<std::string>{"parcel"});
    EXPECT_EQ(geo.exportPanel->pathManager, screen->GetPathManager());
    EXPECT_EQ(geo.exportPanel->pointsManager, screen->Exclusions().pointsManager);
    ASSERT_TRUE(geo.importPanel->utmSource);
    EXPECT_FALSE(geo.importPanel->utmSource()) << "a work not opened has no frame";
    EXPECT_TRUE(eng.controls().Get("Canvas/MainBar/ImportButton").IsInteractable());
    EXPECT_TRUE(eng.controls().Get("Canvas/MainBar/ExportButton").IsInteractable());

    // Presses in order, and which of import, export and points is open afterwards.
    struct Case {
        std::vector<const char*> presses;
        bool import, exported, points;
    };
    // A button pressed twice closes its own panel, and a press on another button closes the one
    // that was open.
    const std::vector<Case> cases{
        {{"ImportButton"}, true, false, false},
        {{"ImportButton", "ImportButton"}, false, false, false},
        {{"ImportButton", "ExportButton"}, false, true, false},
        {{"ExportButton", "ImportButton"}, true, false, false},
        {{"PointsButton", "ImportButton"}, true, false, false},
    };
    for (const Case& c : cases) {
        for (const char* press : c.presses) Press(press);
        EXPECT_EQ(geo.importPanel->featureActive, c.import) << c.presses.back();
        EXPECT_EQ(geo.exportPanel->featureActive, c.exported) << c.presses.back();
        EXPECT_EQ(screen->Exclusions().pointsPanel->featureActive, c.points) << c.presses.back();
        // The cases share one screen, so each must leave the panels closed. With import still open
        // from the first case, the second case's two presses would close and reopen it, ending
        // true instead of false.
        geo.importPanel->PanelClose();
        geo.exportPanel->PanelClose();
        screen->Exclusions().pointsPanel->PanelClose();
    }
}

}  // namespace
}  // namespace tarvisk::testing
