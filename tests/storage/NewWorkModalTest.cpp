#include "DialogFixture.h"
#include "StorageTestWorks.h"

#include "engine/controls/Toggle.h"
#include "storage/panels/NewWorkModal.h"
#include "storage/panels/SelectPathModal.h"

namespace tarvisk::testing {
namespace {

namespace fs = std::filesystem;

class NewWorkModalTest : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        modal.selectPathModal = &picker;
        picker.newWorkModal = &modal;
        modal.goToWorkScreen = [this] { ++workScreens; };
        settings.SetArchiveMode(true);
    }
    bool NameRefused() { return Shown("Canvas/NewWorkModal/NameInput/ErrorOutline"); }
    void SetName(const std::string& name) { ASSERT_TRUE(Type("Canvas/NewWorkModal/NameInput", name)); }
    void Accept() { ASSERT_TRUE(Press("Canvas/NewWorkModal/AcceptButton")); }
    void ClickRow(const std::string& subPath) { ASSERT_TRUE(modal.fileList().FindItem(subPath)->button->Press()); }

    NewWorkModal& modal = AddDialog<NewWorkModal>(canvas, store, settings);
    SelectPathModal& picker = AddDialog<SelectPathModal>(canvas, store, settings);
    int workScreens = 0;
};

TEST_F(NewWorkModalTest, ProposesTheDefaultNameOrItWithTheFirstFreeNumber) {
    const struct {
        std::vector<std::string> existing;
        const char* proposal;
    } cases[] = {
        {{}, "new_work_file"},
        {{"new_work_file", "new_work_file1"}, "new_work_file2"},
        // Only works in the root count.
        {{"new_work_file2", "fields/new_work_file"}, "new_work_file"},
    };
    for (const auto& c : cases) {
        for (const auto& entry : fs::directory_iterator(store.DataPath())) fs::remove_all(entry.path());
        for (const std::string& work : c.existing) MakeWork(work);
        modal.ShowModal();
        EXPECT_EQ(modal.nameInput->text(), c.proposal);
        EXPECT_FALSE(NameRefused());
    }
}

TEST_F(NewWorkModalTest, ShowingStartsAtTheRootWithoutTemplateOverFilesAndFolders) {
    EXPECT_FALSE(Shown("Canvas/NewWorkModal"));
    MakeWork("fields/north");
    MakeWork("south");
    modal.ShowModal();
    modal.templateToggle->SetIsOn(true);
    modal.SetSavePath("fields");
    modal.ShowModal();

    EXPECT_TRUE(Shown("Canvas/NewWorkModal"));
    EXPECT_EQ(modal.fileSavePath, "");
    EXPECT_EQ(TextOf("Canvas/NewWorkModal/PathText"), "Root folder");
    EXPECT_FALSE(modal.templateToggle->isOn());
    EXPECT_EQ(SubPaths(modal.fileList()), (std::vector<std::string>{"fields", "fields/north.twd", "south.twd"}));
}

TEST_F(NewWorkModalTest, RefusesAnEmptyNameAndOneTakenInTheChosenFolder) {
    MakeWork("fields/north");
    modal.ShowModal();
    const struct {
        const char* folder;
        const char* name;
        bool refused;
    } cases[] = {
        {"", "", true},         {"", "north", false},       {"fields", "north", true},
        {"fields", "NORTH2", false}, {"", "fields/north", true}, {"", "..", true},
    };
    for (const auto& c : cases) {
        modal.SetSavePath(c.folder);
        SetName(c.name);
        EXPECT_EQ(NameRefused(), c.refused) << c.folder << " / " << c.name;
    }

    modal.SetSavePath("fields");
    SetName("north");
    Accept();
    SetName("");
    Accept();
    EXPECT_EQ(workScreens, 0);
    EXPECT_TRUE(modal.IsShown());
}

TEST_F(NewWorkModalTest, AcceptCreatesAnEmptyWorkInTheChosenFolderAndOpensIt) {
    MakeFolder("fields");
    modal.ShowModal();
    ASSERT_TRUE(Press("Canvas/NewWorkModal/SelectPathButton"));
    EXPECT_TRUE(picker.IsShown());
    Frame();
    ASSERT_TRUE(picker.fileList().FindItem("fields")->button->Press());
    ASSERT_TRUE(Press("Canvas/SelectPathModal/AcceptButton"));
    EXPECT_EQ(modal.fileSavePath, "fields");
    EXPECT_EQ(TextOf("Canvas/NewWorkModal/PathText"), "fields");

    SetName("north");
    Accept();
    EXPECT_EQ(workScreens, 1);
    EXPECT_EQ(store.FileSize("fields/north"), 0u);
    EXPECT_FALSE(settings.ArchiveMode());
    EXPECT_EQ(settings.WorkFileName(), "fields/north");
    EXPECT_FALSE(modal.IsShown());
}

TEST_F(NewWorkModalTest, WithTheTemplateOptionAFileRowMustBeChosenAndIsCopied) {
    MakeWork("fields/north");
    const std::vector<std::uint8_t> content{1, 2, 3, 4};
    WriteBytes(store.WorkFilePath("fields/north"), content);
    modal.ShowModal();
    SetName("copy");
    ASSERT_TRUE(eng.controls().Get<engine::Toggle>("Canvas/NewWorkModal/TemplateToggle").Click());

    // No template chosen yet: the list is marked and nothing is made.
    Accept();
    EXPECT_TRUE(modal.fileList().IsMarked());
    ClickRow("fields");
    EXPECT_FALSE(modal.fileList().IsMarked());
    EXPECT_EQ(modal.templateFileSubPath, std::nullopt);
    Accept();
    EXPECT_EQ(workScreens, 0);
    EXPECT_FALSE(store.FileExists("copy"));

    // Switching the option off forgets the choice and the selection.
    ClickRow("fields/north.twd");
    EXPECT_EQ(modal.templateFileSubPath, "fields/north.twd");
    modal.templateToggle->SetIsOn(false);
    EXPECT_EQ(modal.templateFileSubPath, std::nullopt);
    EXPECT_EQ(Selected(modal.fileList()), "<none>");

    modal.templateToggle->SetIsOn(true);
    ClickRow("fields/north.twd");
    Accept();
    EXPECT_EQ(workScreens, 1);
    EXPECT_EQ(ReadBytes(store.WorkFilePath("copy")), content);
    EXPECT_EQ(settings.WorkFileName(), "copy");
}

} // namespace
} // namespace tarvisk::testing
