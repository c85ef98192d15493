/*
 * Takes reference lines through a full trip: the path manager creates them, the control saves them
 * to the work file, and a newly opened screen loads them again. The work file and settings are
 * prepared before Open, because the work is read while the screen opens. Line lists are optional
 * in the file, so a missing list and an empty one are checked as two different results.
 */
#include "WorkControlFixture.h"

#include <string>
#include <vector>

namespace tarvisk::testing {
namespace {

using engine::Vector3;

class WorkControlLines : public WorkControlFixture {
protected:
    // The control is stopped before its screen is destroyed, and the old pointer is cleared before
    // Open builds the next screen.
    void Reopen() {
        control->Stop();
        eng.scene().Find("WorkScreen")->DestroyImmediate();
        control = nullptr;
        Open();
    }
    // The write runs on a save thread, so the file may be read back only after FinishSaves.
    void SaveNow() {
        control->SaveProcedure();
        FinishSaves();
    }
    void Place(float east, float north) {
        vehicle->SetRealPositionAndHeading({east, north, 0.0f}, 0.0f, 0.0f);
        Frame();
    }
};

TEST_F(WorkControlLines, AWorkSavedWithLinesOpensWithThemAndTheirShift) {
    WorkData empty;
    empty.frameVersion = 1;
    WriteWork(empty);
    Open();
    ASSERT_EQ(pathManager->GetReferenceLinesCount(), 0);
    const std::vector<Vector3> a{{0, 0, 0}, {0, 0, 100}};
    const std::vector<Vector3> b{{20, 0, 0}, {20, 0, 50}, {25, 0, 100}};
    ASSERT_EQ(pathManager->CreateReferenceLine(a, "ref_line_1"), PathManager::LineError::none);
    ASSERT_EQ(pathManager->CreateReferenceLine(b, "ref_line_2"), PathManager::LineError::none);
    pathManager->SelectReferenceLine("ref_line_2");
    // The second line runs at x = 20 up to z = 50, so a vehicle at 21.2 east and 20 north is 1.2
    // beside it. That is why the shift below must exceed 1.
    Place(21.2f, 20.0f);
    pathManager->TriggerRefLineOffset();
    const float offset = pathManager->GetRefLineOffset();
    ASSERT_GT(offset, 1.0f);
    // Taken after the shift was triggered, so the comparison after reopening covers the offset as
    // well as the points.
    const std::vector<SerializableReferencePath> before = pathManager->SerializeRefPaths();
    SaveNow();

    Reopen();
    EXPECT_EQ(pathManager->GetAllNames(), (std::vector<std::string>{"ref_line_1", "ref_line_2"}));
    EXPECT_EQ(pathManager->SerializeRefPaths(), before);
    EXPECT_EQ(pathManager->GetRefLines()[1]->offset, offset);
    EXPECT_FALSE(pathManager->GetRefLines()[0]->state) << "loaded lines start hidden";
    // The file keeps each line's shift but not which line was followed: none is, until the driver picks one.
    EXPECT_EQ(pathManager->GetCurrentRefLineName(), std::nullopt);
    EXPECT_EQ(pathManager->GetClosestPath(), nullptr);
    // Selecting the line again brings back its shifted grid.
    pathManager->SelectReferenceLine("ref_line_2");
    EXPECT_EQ(pathManager->GetRefLineOffset(), offset);

    // Removing every line leaves an empty list in the file, not the old lines.
    pathManager->RemoveRefLine("ref_line_1");
    pathManager->RemoveRefLine("ref_line_2");
    SaveNow();
    // The list has to be present and empty; the next test covers a work where it stays absent.
    ASSERT_TRUE(ReadWork()->refPathList);
    EXPECT_TRUE(ReadWork()->refPathList->empty());
}

TEST_F(WorkControlLines, AWorkWithoutLinesOpensWithNoneAndStaysWithout) {
    WorkData older;
    older.pointList = std::vector<SerializablePointObject>{{{1, 0, 1}, std::string("point_1")}};
    older.appVersion = "0.0.1";
    WriteWork(older);
    Open();
    EXPECT_EQ(pathManager->GetReferenceLinesCount(), 0);
    EXPECT_FALSE(pathManager->GetCurrentRefLine());
    SaveNow();
    EXPECT_FALSE(ReadWork()->refPathList);

    const std::vector<Vector3> ab{{0, 0, 0}, {0, 0, 100}};
    ASSERT_EQ(pathManager->CreateReferenceLine(ab, "ref_line_1"), PathManager::LineError::none);
    SaveNow();
    ASSERT_TRUE(ReadWork()->refPathList);
    EXPECT_EQ(ReadWork()->refPathList->size(), 1u);
}

TEST_F(WorkControlLines, LinesOfAViewedWorkAreThereToLookAt) {
    WorkData work;
    work.frameVersion = 1;
    work.refPathList = std::vector<SerializableReferencePath>{{std::vector<Vector3>{{0, 0, 0}, {0, 0, 9}}, {}, {}, 0.0f, "seen"}};
    WriteWork(work);
    settings.SetArchiveMode(true);
    Open();
    EXPECT_EQ(pathManager->GetAllNames(), std::vector<std::string>{"seen"});
}

}  // namespace
}  // namespace tarvisk::testing
