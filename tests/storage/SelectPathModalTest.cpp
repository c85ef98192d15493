#include "DialogFixture.h"

#include "engine/controls/Panel.h"
#include "storage/panels/NewWorkModal.h"
#include "engine/controls/Toggle.h"
#include "storage/panels/SelectPathModal.h"

namespace tarvisk::testing {
namespace {

class SelectPathModalTest : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        picker.newWorkModal = &modal;
        MakeWork("fields/2024/north");
        MakeFolder("fields/2023");
        MakeFolder("meadows");
    }
    bool AddEnabled() {
        return eng.controls().Get("Canvas/SelectPathModal/CreateDirPanel/AddButton").AcceptsUserInput();
    }
    bool NameRefused() { return Shown("Canvas/SelectPathModal/CreateDirPanel/NameInput/ErrorOutline"); }

    NewWorkModal& modal = AddDialog<NewWorkModal>(canvas, store, settings);
    SelectPathModal& picker = AddDialog<SelectPathModal>(canvas, store, settings);
};

TEST_F(SelectPathModalTest, OpensOnFoldersOnlyAndSelectsTheGivenFolderOnTheNextFrame) {
    EXPECT_FALSE(picker.IsShown());
    picker.ShowCreateDirPanel();
    picker.InitModal("fields/2024");

    EXPECT_TRUE(picker.IsShown());
    EXPECT_FALSE(Shown("Canvas/SelectPathModal/CreateDirPanel"));
    EXPECT_EQ(SubPaths(picker.fileList()),
              (std::vector<std::string>{"fields", "fields/2023", "fields/2024", "meadows"}));
    EXPECT_EQ(TextOf("Canvas/SelectPathModal/PathText"), "Root folder");
    EXPECT_EQ(Selected(picker.fileList()), "<none>");

    Frame();
    EXPECT_EQ(Selected(picker.fileList()), "fields/2024");
    EXPECT_TRUE(picker.fileList().FindItem("fields/2024")->IsShown());
    EXPECT_EQ(picker.currPath, "fields/2024");
    EXPECT_EQ(TextOf("Canvas/SelectPathModal/PathText"), "fields/2024");
}

TEST_F(SelectPathModalTest, ANewFolderNeedsAFreePlainNameAndBecomesTheChosenFolder) {
    picker.InitModal("fields");
    Frame();
    ASSERT_TRUE(Press("Canvas/SelectPathModal/CreateDirButton"));
    EXPECT_TRUE(Shown("Canvas/SelectPathModal/CreateDirPanel"));
    EXPECT_FALSE(AddEnabled());
    EXPECT_FALSE(NameRefused());

    const struct {
        const char* name;
        bool accepted;
    } cases[] = {{"2024", false}, {"meadows", true}, {"2025", true}, {"a/b", false}, {"", false}, {"2025", true}};
    for (const auto& c : cases) {
        ASSERT_TRUE(Type("Canvas/SelectPathModal/CreateDirPanel/NameInput", c.name));
        EXPECT_EQ(AddEnabled(), c.accepted) << c.name;
        EXPECT_EQ(NameRefused(), !c.accepted) << c.name;
    }

    ASSERT_TRUE(Press("Canvas/SelectPathModal/CreateDirPanel/AddButton"));
    EXPECT_TRUE(store.DirectoryExists("fields/2025"));
    EXPECT_FALSE(Shown("Canvas/SelectPathModal/CreateDirPanel"));
    EXPECT_EQ(picker.currPath, "fields/2025");
    EXPECT_EQ(Selected(picker.fileList()), "fields/2025");

    // Opening the panel again starts from an empty name.
    picker.ShowCreateDirPanel();
    EXPECT_EQ(picker.nameInput->text(), "");
    EXPECT_FALSE(AddEnabled());
}

TEST_F(SelectPathModalTest, ARefusedFolderNameSaysWhy) {
    picker.InitModal("fields");
    Frame();
    ASSERT_TRUE(Press("Canvas/SelectPathModal/CreateDirButton"));
    EXPECT_EQ(TextOf("Canvas/SelectPathModal/CreateDirPanel/NameReasonText"), "");
    const struct {
        std::string name;
        const char* reason;
    } cases[] = {
        {"2024", "A folder with this name already exists"},
        {"", "Enter a name"},
        {"..", "A name cannot be \".\" or \"..\""},
        {std::string(WorkStorage::maxNameLength + 1, 'd'), "The name is too long; shorten it"},
        {std::string(WorkStorage::maxNameLength, 'd'), ""},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Type("Canvas/SelectPathModal/CreateDirPanel/NameInput", c.name));
        EXPECT_EQ(TextOf("Canvas/SelectPathModal/CreateDirPanel/NameReasonText"), c.reason) << c.name;
        EXPECT_EQ(AddEnabled(), *c.reason == '\0') << c.name;
    }
}

TEST_F(SelectPathModalTest, ANewFolderShowsInTheNewWorkDialogAtOnceAndADoubleClickChoosesAFolder) {
    modal.selectPathModal = &picker;
    modal.ShowModal();
    modal.templateToggle->SetIsOn(true);
    ASSERT_TRUE(modal.fileList().FindItem("fields")->button->Press());
    ASSERT_TRUE(modal.fileList().FindItem("fields/2024")->button->Press());
    ASSERT_TRUE(modal.fileList().FindItem("fields/2024/north.twd")->button->Press());
    ASSERT_EQ(modal.templateFileSubPath, "fields/2024/north.twd");

    ASSERT_TRUE(Press("Canvas/NewWorkModal/SelectPathButton"));
    Frame();
    ASSERT_TRUE(Press("Canvas/SelectPathModal/CreateDirButton"));
    ASSERT_TRUE(Type("Canvas/SelectPathModal/CreateDirPanel/NameInput", "spring"));
    ASSERT_TRUE(Press("Canvas/SelectPathModal/CreateDirPanel/AddButton"));
    // In both lists at once, the template still chosen in the dialog's.
    ASSERT_NE(picker.fileList().FindItem("spring"), nullptr);
    EXPECT_TRUE(picker.fileList().FindItem("spring")->IsShown());
    ASSERT_NE(modal.fileList().FindItem("spring"), nullptr);
    EXPECT_TRUE(modal.fileList().FindItem("spring")->IsShown());
    EXPECT_EQ(modal.templateFileSubPath, "fields/2024/north.twd");
    EXPECT_EQ(Selected(modal.fileList()), "fields/2024/north.twd");

    // A double click on a folder row chooses it and goes back to the new-work dialog.
    ASSERT_TRUE(picker.fileList().FindItem("meadows")->button->DoubleClick());
    EXPECT_FALSE(picker.IsShown());
    EXPECT_EQ(modal.fileSavePath, "meadows");
}

TEST_F(SelectPathModalTest, AcceptHandsTheFolderToTheNewWorkDialogAndCloseChangesNothing) {
    modal.ShowModal();
    picker.InitModal("");
    Frame();
    ASSERT_TRUE(picker.fileList().FindItem("meadows")->button->Press());
    ASSERT_TRUE(Press("Canvas/SelectPathModal/CloseButton"));
    EXPECT_FALSE(picker.IsShown());
    EXPECT_EQ(modal.fileSavePath, "");

    picker.InitModal("");
    Frame();
    ASSERT_TRUE(picker.fileList().FindItem("meadows")->button->Press());
    ASSERT_TRUE(Press("Canvas/SelectPathModal/AcceptButton"));
    EXPECT_FALSE(picker.IsShown());
    EXPECT_EQ(modal.fileSavePath, "meadows");
}

} // namespace
} // namespace tarvisk::testing
