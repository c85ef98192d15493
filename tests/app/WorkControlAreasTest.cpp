/*
 * Saves field areas through the work controller, loads them again, and checks what a save writes
 * while an outline is being edited. The tests put a bare work file on disk, open the screen with
 * an area component and its panel, change areas and compare the file or the reopened screen.
 * ReadWork sees only what is on disk, so SaveNow comes before it. Reopen builds new nodes, so
 * pointers taken from the old screen end there.
 */
#include "WorkControlFixture.h"

#include "field/AreaOutline.h"
#include "field/EditableOutline.h"
#include "field/EditablePoint.h"
#include "field/panels/AreaOutlinePanel.h"
#include "guidance/PathObject.h"
#include "ui/SimpleList.h"

#include <string>
#include <vector>

namespace tarvisk::testing {
namespace {

using engine::Vector3;

// The work controller with the field areas and their panel on its screen.
class WorkControlAreas : public WorkControlFixture {
protected:
    void OpenWithAreas() {
        settings.SetWorkFileName(std::string(workFile));
        Build();
        PathObject::RegisterTemplate(eng.templates());
        engine::Node& root = *eng.scene().Find("WorkScreen");
        areas = &eng.scene().CreateNode("AreaOutline", &root).AddComponent<AreaOutline>();
        areas->actuator = actuator;
        panel = &eng.scene().CreateNode("FieldAreaPanels", &areas->node()).AddComponent<AreaOutlinePanel>(
            eng.controls().root(), *areas);
        // Set between Build and Start: after a reopen the saved areas are expected as soon as
        // Start returns, with no frame run.
        control->areaOutline = areas;
        control->Start();
    }
    void Reopen() {
        control->Stop();
        eng.scene().Find("WorkScreen")->DestroyImmediate();
        // The controller went with its node under the root; null keeps TearDown from stopping it
        // if the rebuild breaks off.
        control = nullptr;
        OpenWithAreas();
    }
    void SaveNow() {
        control->SaveProcedure();
        FinishSaves();
    }
    // Corners run north, east, south, which is clockwise from above, and the first is not
    // repeated. Square(500, 10) spans x 500 to 510 and z 0 to 10, area 100.
    static std::vector<Vector3> Square(float x0, float size) {
        return {{x0, 0, 0}, {x0, 0, size}, {x0 + size, 0, size}, {x0 + size, 0, 0}};
    }

    AreaOutline* areas = nullptr;
    AreaOutlinePanel* panel = nullptr;
};

TEST_F(WorkControlAreas, AreasAreSavedAndComeBackHiddenWithoutABoundary) {
    WorkData empty;
    empty.frameVersion = 1;
    WriteWork(empty);
    OpenWithAreas();
    ASSERT_EQ(areas->AddArea("north", Square(0, 100)), AreaOutline::AreaError::none);
    ASSERT_EQ(areas->AddArea("pond", Square(500, 10)), AreaOutline::AreaError::none);
    ASSERT_TRUE(areas->SetAreaAsFieldBoundary("north"));
    areas->SetAreaState("north", true);
    SaveNow();
    const std::optional<WorkData> file = ReadWork();
    ASSERT_TRUE(file && file->areaObjectList);
    ASSERT_EQ(file->areaObjectList->size(), 2u);
    // The shoelace sum of this ring is -20000, half of it -10000, so the sign has to be dropped on
    // the way to the file.
    EXPECT_EQ((*file->areaObjectList)[0].area2DValue, 10000.0f) << "a clockwise ring is stored positive";

    Reopen();
    EXPECT_EQ(areas->GetAllNames(), (std::vector<std::string>{"north", "pond"}));
    EXPECT_EQ(*areas->GetAreaPoints("north"), Square(0, 100));
    EXPECT_EQ(areas->GetComputedArea2DValue("pond"), 100.0f);
    EXPECT_FALSE(areas->GetAreaState("north"));
    EXPECT_EQ(areas->GetBoundaryAreaName(), std::nullopt);
}

TEST_F(WorkControlAreas, AWorkWithoutAreasGetsNoList) {
    WorkData empty;
    empty.frameVersion = 1;
    WriteWork(empty);
    OpenWithAreas();
    SaveNow();
    ASSERT_TRUE(ReadWork());
    EXPECT_FALSE(ReadWork()->areaObjectList);
}

// An autosave while corners are being edited writes the last accepted outline.
TEST_F(WorkControlAreas, ASaveDuringAnEditWritesTheAcceptedOutline) {
    WorkData empty;
    empty.frameVersion = 1;
    WriteWork(empty);
    OpenWithAreas();
    ASSERT_EQ(areas->AddArea("north", Square(0, 20)), AreaOutline::AreaError::none);
    panel->TogglePanel();
    panel->list().SelectItem(std::string("north"));
    panel->EnterEditArea();
    ASSERT_NE(panel->editableOutline, nullptr);
    // A fifth corner north of the edge at z 20; it reaches the file only after ConfirmEditArea.
    panel->editableOutline->InsertPoint({10, 0, 30});
    SaveNow();
    EXPECT_EQ(*(*ReadWork()->areaObjectList)[0].outlinePoints, Square(0, 20));

    panel->ConfirmEditArea();
    SaveNow();
    EXPECT_EQ((*ReadWork()->areaObjectList)[0].outlinePoints->size(), 5u);
}

}  // namespace
}  // namespace tarvisk::testing
