#include "DialogFixture.h"
#include "StorageTestWorks.h"

#include "storage/panels/OpenWorkModal.h"

namespace tarvisk::testing {
namespace {

class OpenWorkModalTest : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        modal.goToWorkScreen = [this] { ++workScreens; };
        MakeWork("fields/north");
        MakeWork("south");
    }
    void ClickRow(const std::string& subPath) { ASSERT_TRUE(modal.fileList().FindItem(subPath)->button->Press()); }

    OpenWorkModal& modal = AddDialog<OpenWorkModal>(canvas, store, settings);
    int workScreens = 0;
};

TEST_F(OpenWorkModalTest, AcceptNeedsAChosenFileAndOpensItWithTheFlagOfItsButton) {
    const struct {
        const char* button;
        bool archiveMode;
    } cases[] = {{"Canvas/OpenWorkModal/AcceptButton", false}, {"Canvas/OpenWorkModal/ArchiveButton", true}};
    for (const auto& c : cases) {
        workScreens = 0;
        settings.SetArchiveMode(!c.archiveMode);
        settings.SetWorkFileName(std::nullopt);
        modal.ShowModal();
        EXPECT_EQ(SubPaths(modal.fileList()), (std::vector<std::string>{"fields", "fields/north.twd", "south.twd"}));

        ASSERT_TRUE(Press(c.button));
        EXPECT_TRUE(modal.fileList().IsMarked());
        ClickRow("south.twd");
        EXPECT_EQ(modal.chosenName, "south.twd");
        // A folder clears the choice.
        ClickRow("fields");
        EXPECT_EQ(modal.chosenName, std::nullopt);
        ASSERT_TRUE(Press(c.button));
        EXPECT_EQ(workScreens, 0);
        EXPECT_EQ(settings.WorkFileName(), std::nullopt);

        ClickRow("fields/north.twd");
        ASSERT_TRUE(Press(c.button));
        EXPECT_EQ(workScreens, 1);
        EXPECT_EQ(settings.ArchiveMode(), c.archiveMode);
        EXPECT_EQ(settings.WorkFileName(), "fields/north.twd");
        EXPECT_FALSE(modal.IsShown());
    }
}

TEST_F(OpenWorkModalTest, ADoubleClickOnAWorkOpensItForWork) {
    WriteBytes(store.WorkFilePath("south").string() + ".damaged", {1});
    settings.SetArchiveMode(true);
    modal.ShowModal();
    // Neither a folder nor a damaged copy is a work to open.
    ASSERT_TRUE(modal.fileList().FindItem("fields")->button->DoubleClick());
    ASSERT_TRUE(modal.fileList().FindItem("south.twd.damaged")->button->DoubleClick());
    EXPECT_EQ(modal.chosenName, std::nullopt);
    EXPECT_EQ(workScreens, 0);
    EXPECT_TRUE(modal.IsShown());

    ClickRow("fields/north.twd");
    ASSERT_TRUE(modal.fileList().FindItem("fields/north.twd")->button->DoubleClick());
    EXPECT_EQ(workScreens, 1);
    EXPECT_FALSE(settings.ArchiveMode());
    EXPECT_EQ(settings.WorkFileName(), "fields/north.twd");
    EXPECT_FALSE(modal.IsShown());
}

TEST_F(OpenWorkModalTest, ShowingAgainForgetsTheLastChoice) {
    modal.ShowModal();
    ClickRow("south.twd");
    ASSERT_TRUE(Press("Canvas/OpenWorkModal/CloseButton"));
    EXPECT_FALSE(modal.IsShown());
    modal.ShowModal();
    EXPECT_EQ(modal.chosenName, std::nullopt);
    EXPECT_EQ(Selected(modal.fileList()), "<none>");
}

} // namespace
} // namespace tarvisk::testing
