/*
 * Runs an archive dialog and its map together and checks that the map follows the chosen work.
 * SetUp saves one work with an origin and one without, hands the engine a fake renderer factory,
 * builds the map and opens the dialog. Choose then presses a row and runs a frame, and the tests
 * read the result from the control tree, the map's markers and the fake renderer.
 */
#include "DialogFixture.h"
#include "StorageTestWorks.h"

#include "app/EntryScreenMap.h"
#include "guidance/Utils.h"
#include "mapview/panels/MapCanvasManager.h"
#include "storage/panels/ArchiveModal.h"
#include "support/FakeMapTileRendererFactory.h"

namespace tarvisk::testing {
namespace {

class ArchiveReportMapTest : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        WorkData placed;
        placed.frameVersion = 1;
        placed.utmObject = origin;
        ASSERT_TRUE(store.Save("placed", placed));
        WorkData unplaced;
        unplaced.frameVersion = 1;
        ASSERT_TRUE(store.Save("unplaced", unplaced));
        // Must be set before Build, which asks the services for its renderer; the count of one
        // created renderer checks that it did.
        eng.services.mapTileRenderers = &renderers;
        report = &ArchiveReportMap::Build(eng, eng.scene().CreateNode("Dialogs"), canvas, modal);
        ASSERT_EQ(renderers.created.size(), 1u);
        modal.Open();
        eng.RunFrame();
    }
    void Choose(const std::string& subPath) {
        ASSERT_TRUE(modal.fileList().FindItem(subPath)->button->Press());
        eng.RunFrame();
    }

    FakeMapTileRendererFactory renderers;
    ArchiveModal& modal = AddDialog<ArchiveModal>(canvas, store, settings);
    ArchiveReportMap* report = nullptr;
    SerializableUtmObject origin{34, 431000.0, 5808000.0};
};

TEST_F(ArchiveReportMapTest, AWorkWithAnOriginShowsTheMapThereWithOneMarkerBesideItsReport) {
    EXPECT_FALSE(Shown("Canvas/ArchiveMap"));
    Choose("placed.twd");
    ASSERT_TRUE(Shown("Canvas/ArchiveModal/ReportPanel"));
    EXPECT_TRUE(Shown("Canvas/ArchiveMap"));
    // The expected place comes from the same conversion of the stored UTM origin, so this tests
    // where the map is put, not the conversion itself.
    const LatLon place = Utils::OriginLatLon(origin);
    const auto& map = *renderers.created[0];
    EXPECT_NEAR(map.Center().latitude, place.latitude, 1e-12);
    EXPECT_NEAR(map.Center().longitude, place.longitude, 1e-12);
    EXPECT_FLOAT_EQ(map.Zoom(), 14.0f);
    ASSERT_EQ(report->map.markers.size(), 1u);
    EXPECT_NEAR(report->map.markers[0]->Location().latitude, place.latitude, 1e-12);

    // Chosen again: still one marker.
    Choose("placed.twd");
    EXPECT_EQ(report->map.markers.size(), 1u);
    // A work without an origin shows its report but no map.
    Choose("unplaced.twd");
    EXPECT_TRUE(Shown("Canvas/ArchiveModal/ReportPanel"));
    EXPECT_FALSE(Shown("Canvas/ArchiveMap"));
    EXPECT_TRUE(report->map.markers.empty());
    // The map goes with the dialog.
    Choose("placed.twd");
    EXPECT_TRUE(Shown("Canvas/ArchiveMap"));
    ASSERT_TRUE(Press("Canvas/ArchiveModal/CloseButton"));
    eng.RunFrame();
    EXPECT_FALSE(Shown("Canvas/ArchiveMap"));
}

}  // namespace
}  // namespace tarvisk::testing
