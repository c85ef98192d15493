/*
 * Takes excluded areas and marked points through the work file and back, and checks that a missing
 * list and an empty list stay different things. The managers are attached to the controller before
 * it starts; the tests then change them, save, and read the file or a reopened screen. After
 * Reopen the fixture's manager pointers refer to new components filled from the file, so what they
 * report comes from loading and not from memory.
 */
#include "WorkControlFixture.h"

#include "field/ExcludeManager.h"
#include "field/ExcludedArea.h"
#include "field/PointsManager.h"
#include "guidance/PathObject.h"

#include <optional>
#include <string>
#include <vector>

namespace tarvisk::testing {
namespace {

using engine::Vector3;
using Ring = std::vector<Vector3>;

class WorkControlExclusions : public WorkControlFixture {
protected:
    void OpenWithManagers() {
        settings.SetWorkFileName(std::string(workFile));
        Build();
        PathObject::RegisterTemplate(eng.templates());
        ExcludedArea::RegisterTemplate(eng.templates());
        engine::Node& root = *eng.scene().Find("WorkScreen");
        excludes = &eng.scene().CreateNode("ExcludeManager", &root).AddComponent<ExcludeManager>();
        points = &eng.scene().CreateNode("PointsManager", &root).AddComponent<PointsManager>();
        // Both managers have to be in place before Start, because after a reopen their contents
        // are checked without running a frame.
        control->excludeManager = excludes;
        control->pointsManager = points;
        control->Start();
    }
    void Reopen() {
        control->Stop();
        eng.scene().Find("WorkScreen")->DestroyImmediate();
        // The old controller is gone with the root, so TearDown must not find a pointer to it.
        control = nullptr;
        OpenWithManagers();
    }
    void SaveNow() {
        control->SaveProcedure();
        FinishSaves();
    }

    ExcludeManager* excludes = nullptr;
    PointsManager* points = nullptr;
};

TEST_F(WorkControlExclusions, AreasAndPointsGoToTheFileAndComeBackInactiveAndHidden) {
    WorkData empty;
    empty.frameVersion = 1;
    WriteWork(empty);
    OpenWithManagers();
    // Rings are open: the last corner joins the first without repeating it. The triangle between 4
    // and 6 lies inside the pond as its hole.
    const Ring pond{{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};
    const std::vector<Ring> island{{{4, 0, 4}, {6, 0, 4}, {6, 0, 6}}};
    ASSERT_EQ(excludes->AddArea(&pond, &island, "pond"), ExcludeManager::OutlineError::none);
    // Switched on before the save, so that reading false after the reload shows the state is not
    // restored.
    excludes->SetAreaState("pond", true);
    ASSERT_EQ(points->AddPoint("stone", {3, 0, -2}), PointsManager::PointError::none);
    points->SetPointState("stone", true);
    SaveNow();

    const std::optional<WorkData> saved = ReadWork();
    ASSERT_TRUE(saved);
    ASSERT_TRUE(saved->excludedList);
    ASSERT_EQ(saved->excludedList->size(), 1u);
    EXPECT_EQ((*saved->excludedList)[0].points, pond);
    EXPECT_EQ((*saved->excludedList)[0].holes, island);
    EXPECT_EQ((*saved->excludedList)[0].name, "pond");
    ASSERT_TRUE(saved->pointList);
    EXPECT_EQ(*saved->pointList, (std::vector<SerializablePointObject>{{{3, 0, -2}, std::string("stone")}}));

    Reopen();
    EXPECT_EQ(excludes->GetAllNames(), std::vector<std::string>{"pond"});
    EXPECT_FALSE(excludes->GetAreaState("pond"));
    EXPECT_EQ(points->GetAllNames(), std::vector<std::string>{"stone"});
    EXPECT_FALSE(points->GetPointState("stone"));

    // Removing them all leaves empty lists in the file, not the old ones.
    excludes->RemoveArea("pond");
    points->RemovePoint("stone");
    SaveNow();
    // The optional must hold a value and that value must be empty; a missing list would not show
    // that the old entries were overwritten.
    ASSERT_TRUE(ReadWork()->excludedList);
    EXPECT_TRUE(ReadWork()->excludedList->empty());
    ASSERT_TRUE(ReadWork()->pointList);
    EXPECT_TRUE(ReadWork()->pointList->empty());
}

TEST_F(WorkControlExclusions, AWorkWithoutTheListsStaysWithout) {
    WorkData older;
    older.appVersion = "0.0.1";
    WriteWork(older);
    OpenWithManagers();
    // Both managers are attached but hold nothing, and the loaded work had neither list, so the
    // save must not add empty ones.
    SaveNow();
    EXPECT_FALSE(ReadWork()->excludedList);
    EXPECT_FALSE(ReadWork()->pointList);
}

}  // namespace
}  // namespace tarvisk::testing
