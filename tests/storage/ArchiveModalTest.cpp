#include "DialogFixture.h"
#include "StorageTestWorks.h"

#include "storage/panels/ArchiveModal.h"

namespace tarvisk::testing {
namespace {

WorkData ReportedWork() {
    WorkData work;
    SerializableCultivationObject first, second;
    first.totalArea = 12000.0f;
    second.totalArea = 4660.0f;
    work.cultivationList = std::vector<SerializableCultivationObject>{first, second};
    SerializableAreaObject north, south;
    north.name = "north";
    north.area2DValue = 50000.0f;
    south.name = "south";
    south.area2DValue = 2500.0f;
    work.areaObjectList = std::vector<SerializableAreaObject>{north, south};
    work.frameVersion = 1;
    return work;
}

class ArchiveModalTest : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        modal.goToWorkScreen = [this] { ++workScreens; };
        ASSERT_TRUE(store.Save("fields/north", ReportedWork()));
        MakeWork("empty");
        modal.Open();
    }
    void ClickRow(const std::string& subPath) { ASSERT_TRUE(modal.fileList().FindItem(subPath)->button->Press()); }
    bool Enabled(const std::string& path) { return eng.controls().Get(path).AcceptsUserInput(); }

    ArchiveModal& modal = AddDialog<ArchiveModal>(canvas, store, settings);
    int workScreens = 0;
};

TEST_F(ArchiveModalTest, AChosenWorkThatReadsShowsItsAreaAndBoundaries) {
    EXPECT_FALSE(Enabled("Canvas/ArchiveModal/RenameButton"));
    EXPECT_FALSE(Enabled("Canvas/ArchiveModal/RemoveButton"));
    EXPECT_FALSE(Shown("Canvas/ArchiveModal/AcceptButton"));

    ClickRow("fields");
    EXPECT_TRUE(Enabled("Canvas/ArchiveModal/RenameButton"));
    EXPECT_TRUE(Enabled("Canvas/ArchiveModal/RemoveButton"));
    EXPECT_FALSE(Shown("Canvas/ArchiveModal/ReportPanel"));

    ClickRow("fields/north.twd");
    ASSERT_TRUE(Shown("Canvas/ArchiveModal/ReportPanel"));
    EXPECT_EQ(TextOf("Canvas/ArchiveModal/ReportPanel/AreaText"), "1.666 ha");
    EXPECT_EQ(TextOf("Canvas/ArchiveModal/ReportPanel/BoundariesText"),
              "- north:   5.000 ha,\r\n- south:   0.250 ha,\r\n");

    // A work made without a template is an empty file: nothing to report.
    ClickRow("empty.twd");
    EXPECT_FALSE(Shown("Canvas/ArchiveModal/ReportPanel"));

    ClickRow("fields/north.twd");
    ASSERT_TRUE(Press("Canvas/ArchiveModal/ArchiveButton"));
    EXPECT_EQ(workScreens, 1);
    EXPECT_TRUE(settings.ArchiveMode());
    EXPECT_EQ(settings.WorkFileName(), "fields/north.twd");
}

TEST_F(ArchiveModalTest, RemovingAsksWithTheSubPathFirst) {
    ClickRow("fields");
    ClickRow("fields/north.twd");
    ASSERT_TRUE(Press("Canvas/ArchiveModal/RemoveButton"));
    ASSERT_TRUE(Shown("Canvas/ArchiveModal/RemovePanel"));
    EXPECT_EQ(TextOf("Canvas/ArchiveModal/RemovePanel/PathText"), "fields/north.twd");
    ASSERT_TRUE(Press("Canvas/ArchiveModal/RemovePanel/NoButton"));
    EXPECT_TRUE(store.FileExists("fields/north"));

    ASSERT_TRUE(Press("Canvas/ArchiveModal/RemoveButton"));
    ASSERT_TRUE(Press("Canvas/ArchiveModal/RemovePanel/YesButton"));
    EXPECT_FALSE(store.FileExists("fields/north"));
    EXPECT_EQ(SubPaths(modal.fileList()), (std::vector<std::string>{"fields", "empty.twd"}));
    EXPECT_FALSE(Shown("Canvas/ArchiveModal/RemovePanel"));
    EXPECT_FALSE(Shown("Canvas/ArchiveModal/ReportPanel"));
    EXPECT_FALSE(Enabled("Canvas/ArchiveModal/RemoveButton"));
    EXPECT_EQ(modal.selectedItem, nullptr);
}

TEST_F(ArchiveModalTest, RenamingSelectsTheEntryUnderItsNewName) {
    const struct {
        std::vector<std::string> clicks;
        const char* newName;
        const char* selected;
    } cases[] = {
        {{"fields", "fields/north.twd"}, "south", "fields/south.twd"},
        {{"fields"}, "meadows", "meadows"},
    };
    for (const auto& c : cases) {
        modal.Open();
        for (const std::string& row : c.clicks) ClickRow(row);
        ASSERT_TRUE(Press("Canvas/ArchiveModal/RenameButton"));
        EXPECT_EQ(modal.renameInput->text(), modal.selectedItem->name);
        ASSERT_TRUE(Type("Canvas/ArchiveModal/RenamePanel/NameInput", ""));
        EXPECT_FALSE(Enabled("Canvas/ArchiveModal/RenamePanel/AcceptButton"));
        ASSERT_TRUE(Type("Canvas/ArchiveModal/RenamePanel/NameInput", c.newName));
        ASSERT_TRUE(Press("Canvas/ArchiveModal/RenamePanel/AcceptButton"));

        EXPECT_FALSE(Shown("Canvas/ArchiveModal/RenamePanel"));
        EXPECT_EQ(Selected(modal.fileList()), c.selected) << c.newName;
        EXPECT_TRUE(Enabled("Canvas/ArchiveModal/RenameButton"));
    }
    EXPECT_TRUE(store.FileExists("meadows/south"));
    EXPECT_FALSE(Shown("Canvas/ArchiveModal/ReportPanel"));
}

TEST_F(ArchiveModalTest, ARefusedNewNameSaysWhy) {
    MakeWork("fields/south");
    modal.Open();
    ClickRow("fields");
    ClickRow("fields/north.twd");
    ASSERT_TRUE(Press("Canvas/ArchiveModal/RenameButton"));
    const struct {
        std::string name;
        const char* reason;
    } cases[] = {
        {"north", ""}, // its own name: renaming changes nothing
        {"south", "A work with this name already exists"},
        {"", "Enter a name"},
        {"a/b", "A name cannot contain \"/\" or \"\\\""},
        {std::string(WorkStorage::maxNameLength + 1, 'x'), "The name is too long; shorten it"},
        {"east", ""},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Type("Canvas/ArchiveModal/RenamePanel/NameInput", c.name));
        EXPECT_EQ(TextOf("Canvas/ArchiveModal/RenamePanel/NameReasonText"), c.reason) << c.name;
        EXPECT_EQ(Enabled("Canvas/ArchiveModal/RenamePanel/AcceptButton"), *c.reason == '\0') << c.name;
    }
}

TEST_F(ArchiveModalTest, ADamagedCopyCanBeRemovedButIsRenamedOnlyWithItsWork) {
    WriteBytes(store.WorkFilePath("fields/north").string() + ".damaged", {1, 2});
    modal.Open();
    ClickRow("fields");
    ClickRow("fields/north.twd.damaged");
    EXPECT_FALSE(Enabled("Canvas/ArchiveModal/RenameButton"));
    EXPECT_TRUE(Enabled("Canvas/ArchiveModal/RemoveButton"));
    EXPECT_FALSE(Shown("Canvas/ArchiveModal/ReportPanel"));
    // Its work's rename takes it along.
    ClickRow("fields/north.twd");
    ASSERT_TRUE(Press("Canvas/ArchiveModal/RenameButton"));
    ASSERT_TRUE(Type("Canvas/ArchiveModal/RenamePanel/NameInput", "east"));
    ASSERT_TRUE(Press("Canvas/ArchiveModal/RenamePanel/AcceptButton"));
    EXPECT_EQ(SubPaths(modal.fileList()), (std::vector<std::string>{"fields", "fields/east.twd.damaged", "fields/east.twd", "empty.twd"}));

    ClickRow("fields/east.twd.damaged");
    ASSERT_TRUE(Press("Canvas/ArchiveModal/RemoveButton"));
    EXPECT_EQ(TextOf("Canvas/ArchiveModal/RemovePanel/PathText"), "fields/east.twd.damaged");
    ASSERT_TRUE(Press("Canvas/ArchiveModal/RemovePanel/YesButton"));
    EXPECT_EQ(SubPaths(modal.fileList()), (std::vector<std::string>{"fields", "fields/east.twd", "empty.twd"}));
    EXPECT_TRUE(store.FileExists("fields/east"));
}

TEST_F(ArchiveModalTest, ADoubleClickOnAWorkViewsIt) {
    settings.SetArchiveMode(false);
    ClickRow("fields");
    ASSERT_TRUE(modal.fileList().FindItem("fields/north.twd")->button->DoubleClick());
    EXPECT_EQ(workScreens, 1);
    EXPECT_TRUE(settings.ArchiveMode());
    EXPECT_EQ(settings.WorkFileName(), "fields/north.twd");
}

TEST_F(ArchiveModalTest, ComingBackFromAViewedWorkReopensTheDialogWithTheWorkSelected) {
    modal.HideModal();
    IArchiveDialog& dialog = modal;
    dialog.Open();
    dialog.SelectFileItem("fields/north.twd");
    EXPECT_TRUE(modal.IsShown());
    EXPECT_EQ(Selected(modal.fileList()), "fields/north.twd");
    EXPECT_TRUE(modal.fileList().FindItem("fields/north.twd")->IsShown());
    EXPECT_TRUE(Shown("Canvas/ArchiveModal/ReportPanel"));
}

} // namespace
} // namespace tarvisk::testing
