#include "DialogFixture.h"
#include "StorageTestWorks.h"

#include "engine/controls/Text.h"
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

TEST_F(NewWorkModalTest, ARefusedNameSaysWhyAndCannotBeCreated) {
    MakeWork("fields/north");
    modal.ShowModal();
    std::string tooLongPolish;
    for (int i = 0; i < 120; ++i) tooLongPolish += "ł"; // 240 bytes
    const struct {
        const char* folder;
        std::string name;
        const char* reason; // the built-in text shown beside the field; "" when accepted
        const char* identifier;
    } cases[] = {
        {"", "", "Enter a name", "name_problem_empty"},
        {"", ".TWD", "Enter a name", "name_problem_empty"},
        {"", "north", "", ""},
        {"fields", "north", "A work with this name already exists", "new_work_name_taken"},
        {"fields", "NORTH2", "", ""},
        {"", "fields/north", "A name cannot contain \"/\" or \"\\\"", "name_problem_separator"},
        {"", "a\\b", "A name cannot contain \"/\" or \"\\\"", "name_problem_separator"},
        {"", "..", "A name cannot be \".\" or \"..\"", "name_problem_dots"},
        {"", ".", "A name cannot be \".\" or \"..\"", "name_problem_dots"},
        // Every file that goes with a work still fits the file system's 255 bytes.
        {"", std::string(239, 'x'), "", ""},
        {"", std::string(239, 'x') + ".twd", "", ""},
        {"", std::string(240, 'x'), "The name is too long; shorten it", "name_problem_too_long"},
        {"fields", tooLongPolish, "The name is too long; shorten it", "name_problem_too_long"},
        {"", "fields", "", ""},
    };
    for (const auto& c : cases) {
        const std::string what = std::string(c.folder) + " / " + c.name.substr(0, 20) + " (" + std::to_string(c.name.size()) + ")";
        modal.SetSavePath(c.folder);
        SetName(c.name);
        const bool refused = *c.reason != '\0';
        EXPECT_EQ(NameRefused(), refused) << what;
        EXPECT_EQ(TextOf("Canvas/NewWorkModal/NameReasonText"), c.reason) << what;
        EXPECT_EQ(eng.controls().Get<engine::Text>("Canvas/NewWorkModal/NameReasonText").langIdentifier(), c.identifier) << what;
        EXPECT_EQ(modal.acceptButton->IsInteractable(), !refused) << what;
        EXPECT_EQ(store.CheckNewWorkName(c.folder, c.name) != WorkStorage::NameProblem::none, refused) << what;
    }

    // The create button takes no press while the name is refused, and an accept from elsewhere
    // still checks the name.
    modal.SetSavePath("fields");
    SetName("north");
    EXPECT_FALSE(Press("Canvas/NewWorkModal/AcceptButton"));
    SetName("");
    modal.OnAcceptClick();
    EXPECT_EQ(workScreens, 0);
    EXPECT_TRUE(modal.IsShown());

    // A name the store can keep is created, with its pre-migration copy and damaged copy possible.
    const std::string longest(239, 'y');
    modal.SetSavePath("");
    SetName(longest);
    Accept();
    EXPECT_EQ(workScreens, 1);
    ASSERT_TRUE(store.FileExists(longest));
    ASSERT_TRUE(store.Save(longest, SampleWork()));
    EXPECT_TRUE(store.BackupBeforeMigration(longest));
    EXPECT_TRUE(store.KeepDamagedCopy(longest));
    EXPECT_TRUE(store.KeepDamagedCopy(longest));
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

TEST_F(NewWorkModalTest, ADoubleClickOnATemplateWorkTakesItAndCreates) {
    MakeWork("fields/north");
    WriteBytes(store.WorkFilePath("fields/north"), {5, 6});
    modal.ShowModal();
    SetName("copy");
    ClickRow("fields");
    // Without the template option a work row chooses nothing, so nothing is made.
    ASSERT_TRUE(modal.fileList().FindItem("fields/north.twd")->button->DoubleClick());
    EXPECT_EQ(workScreens, 0);
    modal.templateToggle->SetIsOn(true);
    ASSERT_TRUE(modal.fileList().FindItem("fields/north.twd")->button->DoubleClick());
    EXPECT_EQ(workScreens, 1);
    EXPECT_EQ(ReadBytes(store.WorkFilePath("copy")), (std::vector<std::uint8_t>{5, 6}));
}

} // namespace
} // namespace tarvisk::testing
