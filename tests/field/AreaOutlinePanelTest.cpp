#include "AreaFieldFixture.h"

#include <string>
#include <vector>

#include "engine/controls/Button.h"
#include "engine/controls/InputField.h"
#include "engine/controls/Panel.h"
#include "engine/controls/Text.h"
#include "field/EditableOutline.h"
#include "field/EditablePoint.h"
#include "field/panels/AreaOutlinePanel.h"
#include "ui/SimpleList.h"

namespace tarvisk::testing {
namespace {

using engine::Vector3;
using Problem = AreaOutlinePanel::Problem;

class AreaPanel : public AreaField {
protected:
    void SetUp() override {
        AreaField::SetUp();
        // Near the corners of the small test areas: editing gives handles within 40 m of the camera.
        cameraNode->SetPosition({10, 20, 10});
        panel = &eng.scene().CreateNode("FieldAreaPanels", &areas->node()).AddComponent<AreaOutlinePanel>(
            eng.controls().root(), *areas);
        panel->TogglePanel();
    }
    void Select(const std::string& name) { panel->list().SelectItem(name); }
    std::string Reason(engine::Text* text) const { return text->text(); }
    // Taps each point on the ground.
    void Tap(const std::vector<Vector3>& points) {
        for (const Vector3& p : points) panel->PlaneHit(p);
    }
    AreaOutlinePanel* panel = nullptr;
};

struct FormatCase {
    float squareMetres;
    const char* text;
};

class AreaFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(AreaFormat, HectaresWithFewerDecimalsAsTheyGrow) {
    EXPECT_EQ(AreaOutlinePanel::FormatAreaValue(GetParam().squareMetres), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Panel, AreaFormat,
                         ::testing::Values(FormatCase{12340.0f, "1.234 ha"}, FormatCase{1234560.0f, "123.46 ha"},
                                           FormatCase{12345670.0f, "1234.6 ha"}, FormatCase{0.0f, "0.000 ha"}));

TEST(AreaFormatPerimeter, WholeMetres) { EXPECT_EQ(AreaOutlinePanel::FormatPerimeter(400.4f), "400 m"); }

TEST_F(AreaPanel, TappingOutAnAreaNeedsThreeCornersApartAndAFreeName) {
    panel->StartPointCatching();
    EXPECT_TRUE(panel->outlineCatchModal->IsVisible());
    EXPECT_EQ(panel->areaCatchNameInput->text(), "area_#1");
    Tap({{0, 0, 0}, {30, 0, 0}});
    EXPECT_EQ(panel->editableOutline->GetAreaValue(), 0.0f);
    EXPECT_FALSE(panel->areaCatchAcceptButton->IsInteractable());
    EXPECT_EQ(Reason(panel->catchReason), AreaOutlinePanel::BuiltInText(Problem::tooFewPoints));
    Tap({{30, 0, 20}});
    EXPECT_EQ(panel->editableOutline->GetAreaValue(), 300.0f);
    EXPECT_TRUE(panel->areaCatchAcceptButton->IsInteractable());
    EXPECT_EQ(Reason(panel->catchReason), "");
    panel->areaCatchNameInput->Type("   ");
    EXPECT_FALSE(panel->areaCatchAcceptButton->IsInteractable());
    EXPECT_EQ(Reason(panel->catchReason), AreaOutlinePanel::BuiltInText(Problem::nameEmpty));
    panel->areaCatchNameInput->Type("meadow");
    panel->ConfirmPointCatching();
    EXPECT_EQ(panel->editableOutline, nullptr);
    EXPECT_FALSE(panel->outlineCatchModal->IsVisible());
    ASSERT_TRUE(areas->AreaExists("meadow"));
    // The tapped ring grown by about 2 cm.
    EXPECT_NEAR(areas->GetComputedArea2DValue("meadow"), 300.0f, 2.0f);
    EXPECT_EQ(panel->list().GetSelectedItem(), "meadow");

    panel->StartPointCatching();
    panel->areaCatchNameInput->Type("meadow");
    Tap({{100, 0, 0}, {130, 0, 0}, {130, 0, 20}});
    EXPECT_FALSE(panel->areaCatchAcceptButton->IsInteractable());
    EXPECT_EQ(Reason(panel->catchReason), AreaOutlinePanel::BuiltInText(Problem::nameTaken));
    panel->ConfirmPointCatching();
    EXPECT_EQ(areas->GetComputedAreasCount(), 1) << "nothing half-made is stored";
    panel->StopPointCatching();
    EXPECT_EQ(panel->editableOutline, nullptr);
}

// A ring that crosses itself is told, and kept as the outline tool makes it: one outline around all
// its parts, joined where it crosses.
TEST_F(AreaPanel, ACrossingTappedOutlineIsKeptAroundAllItsParts) {
    panel->StartPointCatching();
    // A bow tie crossing at (20, 10): a lobe of 200 m² on the left, one of 50 m² on the right.
    Tap({{0, 0, 0}, {30, 0, 15}, {30, 0, 5}, {0, 0, 20}});
    EXPECT_EQ(Reason(panel->catchReason), AreaOutlinePanel::BuiltInText(Problem::selfCrossing));
    EXPECT_TRUE(panel->areaCatchAcceptButton->IsInteractable());
    panel->ConfirmPointCatching();
    ASSERT_TRUE(areas->AreaExists("area_#1"));
    EXPECT_NEAR(areas->GetComputedArea2DValue("area_#1"), 250.0f, 3.0f);
}

TEST_F(AreaPanel, HoldingAHandleStillRemovesItsCornerAndMovingAwayStopsTheCountdown) {
    panel->StartPointCatching();
    Tap(Square(0, 0, 20));
    EditableOutline& outline = *panel->editableOutline;
    ASSERT_EQ(outline.HandleCount(), 4);
    EditablePoint& held = *outline.Handle(1);
    held.OnGeometryObjectClick();
    for (int i = 0; i < 10; ++i) held.DragTo(held.GetPosition(), 0.1f);
    EXPECT_EQ(outline.GetPoints().size(), 4u) << "held 1 s";
    for (int i = 0; i < 6; ++i) held.DragTo(held.GetPosition(), 0.1f);
    EXPECT_EQ(outline.GetPoints().size(), 3u) << "held 1.6 s";

    EditablePoint& moved = *outline.Handle(0);
    moved.OnGeometryObjectClick();
    moved.DragTo(Vector3(0, 0, 0), 0.1f);
    for (int i = 0; i < 30; ++i) moved.DragTo(Vector3(-3, 0, 0), 0.1f);
    EXPECT_EQ(outline.GetPoints().size(), 3u) << "3 m from where it was pressed: no countdown";
    EXPECT_EQ(outline.GetPoints()[0], Vector3(-3, 0, 0));
    EXPECT_TRUE(outline.TakeHandleGesture()) << "the press was the handle's, no tap on the map";
}

TEST_F(AreaPanel, EditingFarFromTheCameraGivesHandlesOnlyToCornersWithinFortyMetres) {
    ASSERT_EQ(areas->AddArea("long", std::vector<Vector3>{{0, 0, 0}, {200, 0, 0}, {200, 0, 10}, {0, 0, 10}}),
              AreaOutline::AreaError::none);
    cameraNode->SetPosition({0, 20, 0});
    panel->ReloadAreaList();
    Select("long");
    panel->EnterEditArea();
    ASSERT_NE(panel->editableOutline, nullptr);
    EXPECT_EQ(panel->editableOutline->HandleCount(), 2);
    EXPECT_NE(panel->editableOutline->Handle(0), nullptr);
    EXPECT_EQ(panel->editableOutline->Handle(1), nullptr);
    cameraNode->SetPosition({200, 20, 0});
    Frame();
    EXPECT_NE(panel->editableOutline->Handle(1), nullptr);
    EXPECT_EQ(panel->editableOutline->Handle(0), nullptr);
    panel->QuitEditArea();
}

// The stored outline changes only when the edit is accepted: a save in between writes the old one.
TEST_F(AreaPanel, AnOutlineBeingEditedIsStoredOnlyWhenAccepted) {
    ASSERT_EQ(areas->AddArea("A", Square(0, 0, 20)), AreaOutline::AreaError::none);
    panel->ReloadAreaList();
    Select("A");
    const std::vector<SerializableAreaObject> before = areas->SerializeAreaObjects();
    panel->EnterEditArea();
    EditablePoint& corner = *panel->editableOutline->Handle(2);
    corner.OnGeometryObjectClick();
    corner.DragTo({40, 0, 40}, 0.05f);
    corner.Release();
    panel->PlaneHit(Vector3(30, 0, 30));
    EXPECT_EQ(panel->editableOutline->GetPoints().size(), 4u) << "the release of a drag adds no corner";
    panel->PlaneHit(Vector3(10, 0, -5));
    EXPECT_EQ(panel->editableOutline->GetPoints().size(), 5u) << "a tap adds a corner to the nearest edge";
    EXPECT_EQ(panel->editableOutline->GetPoints()[1], Vector3(10, 0, -5));
    EXPECT_EQ(areas->SerializeAreaObjects(), before);
    EXPECT_EQ(areas->GetComputedArea2DValue("A"), 400.0f);

    panel->ShowEditConfirmQuestion();
    EXPECT_TRUE(panel->editConfirmModal.root->IsVisible());
    panel->ConfirmEditArea();
    EXPECT_EQ(panel->editableOutline, nullptr);
    EXPECT_EQ(areas->GetAreaPoints("A")->size(), 5u);
    EXPECT_GT(areas->GetComputedArea2DValue("A"), 400.0f);
}

TEST_F(AreaPanel, AnEditLeftWithTwoCornersIsRefusedAndTheAreaKept) {
    ASSERT_EQ(areas->AddArea("A", std::vector<Vector3>{{0, 0, 0}, {20, 0, 0}, {0, 0, 20}}),
              AreaOutline::AreaError::none);
    panel->ReloadAreaList();
    Select("A");
    panel->EnterEditArea();
    panel->editableOutline->OnPointRemove(*panel->editableOutline->Handle(0));
    EXPECT_FALSE(panel->editAcceptButton->IsInteractable());
    EXPECT_EQ(Reason(panel->editReason), AreaOutlinePanel::BuiltInText(Problem::tooFewPoints));
    panel->ShowEditConfirmQuestion();
    EXPECT_FALSE(panel->editConfirmModal.root->IsVisible());
    panel->ConfirmEditArea();
    EXPECT_EQ(areas->GetAreaPoints("A")->size(), 3u);
}

TEST_F(AreaPanel, TheBoundaryButtonSetsAndThenRemovesTheBoundary) {
    ASSERT_EQ(areas->AddArea("A", Square(0, 0, 20)), AreaOutline::AreaError::none);
    panel->ReloadAreaList();
    Select("A");
    panel->SetBoundary();
    EXPECT_EQ(areas->GetBoundaryAreaName(), "A");
    EXPECT_TRUE(panel->list().IsItemMarked("A", 1));
    EXPECT_TRUE(BoundaryAt(10, 10));
    EXPECT_FALSE(BoundaryAt(50, 50));
    panel->SetBoundary();
    EXPECT_EQ(areas->GetBoundaryAreaName(), std::nullopt);
    EXPECT_FALSE(panel->list().IsItemMarked("A", 1));
    EXPECT_TRUE(mainBoundary->activeSelf());
}

TEST_F(AreaPanel, RemovingTheBoundaryAreaRemovesItsSurface) {
    ASSERT_EQ(areas->AddArea("A", Square(0, 0, 20)), AreaOutline::AreaError::none);
    panel->ReloadAreaList();
    Select("A");
    panel->SetBoundary();
    panel->ShowRemoveModal();
    EXPECT_TRUE(panel->removeModal.root->IsVisible());
    panel->RemoveArea();
    EXPECT_FALSE(areas->AreaExists("A"));
    EXPECT_EQ(areas->boundary, nullptr);
    EXPECT_TRUE(mainBoundary->activeSelf());
}

TEST_F(AreaPanel, APinnedAreaStaysShownWhenThePanelCloses) {
    ASSERT_EQ(areas->AddArea("A", Square(0, 0, 20)), AreaOutline::AreaError::none);
    ASSERT_EQ(areas->AddArea("B", Square(50, 0, 20)), AreaOutline::AreaError::none);
    panel->ReloadAreaList();
    Select("A");
    panel->ToggleLockArea();
    Select("B");
    EXPECT_TRUE(areas->GetAreaState("A"));
    EXPECT_TRUE(areas->GetAreaState("B"));
    panel->PanelClose();
    EXPECT_TRUE(areas->GetAreaState("A"));
    EXPECT_FALSE(areas->GetAreaState("B"));
}

TEST_F(AreaPanel, FinishingARecordingAsksForAFreeName) {
    ASSERT_EQ(areas->AddArea("area_#1", Square(500, 0, 20)), AreaOutline::AreaError::none);
    areas->currSide = AreaOutline::SideType::leftSide;
    areas->StartComputation();
    Step({0, 0, 0});
    Drive(Square(0, 0, 20));
    panel->AreaOutlineFinish();
    EXPECT_EQ(areas->CreationState(), AreaOutline::CreationStateType::paused);
    EXPECT_EQ(panel->areaNameInput->text(), "area_#2");
    EXPECT_TRUE(panel->areaAcceptButton->IsInteractable());
    panel->areaNameInput->Type("area_#1");
    EXPECT_FALSE(panel->areaAcceptButton->IsInteractable());
    EXPECT_EQ(Reason(panel->createReason), AreaOutlinePanel::BuiltInText(Problem::nameTaken));
    panel->areaNameInput->Type("north");
    panel->OutlineCreateAccept();
    ASSERT_TRUE(areas->AreaExists("north"));
    EXPECT_TRUE(areas->GetAreaState("north"));
    EXPECT_EQ(panel->list().GetSelectedItem(), "north");
    EXPECT_TRUE(panel->tabA->IsVisible());
}

}  // namespace
}  // namespace tarvisk::testing
