#include "DialogFixture.h"
#include "StorageTestWorks.h"

#include "engine/controls/Image.h"
#include "engine/controls/ScrollList.h"
#include "engine/log/LogCapture.h"

#include <functional>
#include <regex>

namespace tarvisk::testing {
namespace {

using engine::LogCapture;
using engine::LogLevel;

class RecordingHandler : public IFileListHandler {
public:
    explicit RecordingHandler(FileList& list) : list(list) {}
    void OnItemClicked(FileItem& item) override {
        clicked.push_back(item.subPath);
        const FileItem* selected = list.SelectedItem();
        selectedBefore.push_back(selected ? selected->subPath : "<none>");
        if (then) then();
    }
    void OnItemDoubleClicked(FileItem& item) override {
        const FileItem* selected = list.SelectedItem();
        doubleClicked.push_back(item.subPath + " chosen: " + (selected ? selected->subPath : "<none>"));
    }
    FileList& list;
    std::vector<std::string> clicked;
    std::vector<std::string> doubleClicked;
    std::vector<std::string> selectedBefore;
    std::function<void()> then;
};

class FileListTest : public DialogFixture {
protected:
    void MakeStore() {
        MakeWork("old", 5);
        MakeWork("new", 1);
        MakeWork("alpha/notes", 2);
        MakeWork("alpha/inner/deep", 3);
        MakeFolder("Beta");
        MakeFolder("zeta");
    }
    FileItem& Row(const std::string& subPath) {
        FileItem* item = list.FindItem(subPath);
        if (!item) throw std::out_of_range("no row " + subPath);
        return *item;
    }

    FileList list{canvas, store, settings};
    RecordingHandler handler{list};
};

TEST_F(FileListTest, ListsFoldersByNameThenFilesNewestFirstWithEachFoldersContentBelowIt) {
    MakeStore();
    list.ReloadList(FileType::both);

    EXPECT_EQ(SubPaths(list), (std::vector<std::string>{"alpha", "alpha/inner", "alpha/inner/deep.twd",
                                                        "alpha/notes.twd", "Beta", "zeta", "new.twd", "old.twd"}));
    EXPECT_EQ(SubPaths(list, true), (std::vector<std::string>{"alpha", "Beta", "zeta", "new.twd", "old.twd"}));
    // Rows are the content's children in list order, each indented by its level.
    const engine::Panel& content = list.list->content();
    ASSERT_EQ(content.ChildCount(), 8);
    EXPECT_EQ(content.GetChild(2).name(), "Item2");
    EXPECT_EQ(Row("alpha/inner/deep.twd").row, &content.GetChild(2));
    EXPECT_EQ(Row("alpha/inner/deep.twd").level, 2);
    EXPECT_FLOAT_EQ(Row("alpha/inner/deep.twd").row->localPosition().x, 80.0f);
    EXPECT_FLOAT_EQ(Row("alpha/inner").row->localPosition().x, 40.0f);

    const FileItem& file = Row("alpha/notes.twd");
    EXPECT_EQ(file.nameText->text(), "notes");
    EXPECT_FALSE(file.dateText->text().empty());
    EXPECT_EQ(file.icon->sprite(), FileItem::fileSprite);
    const FileItem& folder = Row("alpha");
    EXPECT_EQ(folder.nameText->text(), "alpha");
    EXPECT_EQ(folder.dateText->text(), "");
    EXPECT_EQ(folder.icon->sprite(), FileItem::folderClosedSprite);
    EXPECT_EQ(folder.background->color(), FileItem::inactiveColor);
}

TEST_F(FileListTest, KeepsOnlyTheShownTypeAndDoesNotDescendIntoLeftOutFolders) {
    MakeStore();
    const struct {
        FileType type;
        std::vector<std::string> rows;
    } cases[] = {
        {FileType::file, {"new.twd", "old.twd"}},
        {FileType::directory, {"alpha", "alpha/inner", "Beta", "zeta"}},
    };
    for (const auto& c : cases) {
        list.ReloadList(c.type);
        EXPECT_EQ(SubPaths(list), c.rows) << static_cast<int>(c.type);
    }
}

TEST_F(FileListTest, AnEmptyStoreShowsAnEmptyListWithoutAnError) {
    LogCapture log;
    list.ReloadList(FileType::both);
    list.OnSearchTextChanged("x");
    list.SelectFileItem("x/y");
    EXPECT_TRUE(list.itemsList.empty());
    EXPECT_EQ(list.list->content().ChildCount(), 0);
    EXPECT_FLOAT_EQ(list.list->scrollPosition(), 0.0f);
    for (const auto& line : log.Lines()) EXPECT_EQ(line.level, LogLevel::Info) << line.text;
}

TEST_F(FileListTest, DatesFollowTheCultureOfTheUserInterface) {
    MakeWork("north");
    const struct {
        const char* countryCode;
        const char* pattern;
    } cases[] = {
        {"pl-PL", R"(\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d)"},
        {"en-US", R"(\d{1,2}/\d{1,2}/\d{4} \d{1,2}:\d\d:\d\d [AP]M)"},
    };
    for (const auto& c : cases) {
        settings.SetCountryCode(c.countryCode);
        list.ReloadList(FileType::both);
        const std::string date = Row("north.twd").dateText->text();
        EXPECT_TRUE(std::regex_match(date, std::regex(c.pattern))) << c.countryCode << ": " << date;
    }
}

TEST_F(FileListTest, AClickTellsTheHandlersFirstThenMovesTheSelectionAndTogglesAFolder) {
    MakeStore();
    list.ReloadList(FileType::both);
    list.AddHandler(handler);

    ASSERT_TRUE(Row("new.twd").button->Press());
    ASSERT_TRUE(Row("alpha").button->Press());
    EXPECT_EQ(handler.clicked, (std::vector<std::string>{"new.twd", "alpha"}));
    EXPECT_EQ(handler.selectedBefore, (std::vector<std::string>{"<none>", "new.twd"}));
    EXPECT_EQ(Selected(list), "alpha");
    EXPECT_EQ(Row("alpha").background->color(), FileItem::activeColor);
    EXPECT_EQ(Row("new.twd").background->color(), FileItem::inactiveColor);
    EXPECT_EQ(Row("alpha").icon->sprite(), FileItem::folderOpenedSprite);
    // Opening shows the folder's own rows, not those of its closed sub-folders.
    EXPECT_EQ(SubPaths(list, true), (std::vector<std::string>{"alpha", "alpha/inner", "alpha/notes.twd", "Beta", "zeta",
                                                              "new.twd", "old.twd"}));

    ASSERT_TRUE(Row("alpha/inner").button->Press());
    EXPECT_TRUE(Row("alpha/inner/deep.twd").IsShown());
    // Closing hides everything below and closes the open sub-folder too.
    ASSERT_TRUE(Row("alpha").button->Press());
    EXPECT_EQ(SubPaths(list, true), (std::vector<std::string>{"alpha", "Beta", "zeta", "new.twd", "old.twd"}));
    EXPECT_FALSE(Row("alpha/inner").isOpened);
    EXPECT_EQ(Selected(list), "alpha");

    // A handler may rebuild the list from inside the click.
    handler.then = [this] { list.ReloadList(FileType::both); };
    ASSERT_TRUE(Row("zeta").button->Press());
    EXPECT_EQ(Selected(list), "<none>");
    EXPECT_EQ(list.itemsList.size(), 8u);
}

TEST_F(FileListTest, ADoubleClickChoosesTheRowFirstThenTellsTheHandlers) {
    MakeStore();
    list.ReloadList(FileType::both);
    list.AddHandler(handler);

    // A double click alone (no click before it) is a click and then the double click.
    ASSERT_TRUE(Row("new.twd").button->DoubleClick());
    EXPECT_EQ(handler.clicked, (std::vector<std::string>{"new.twd"}));
    EXPECT_EQ(handler.doubleClicked, (std::vector<std::string>{"new.twd chosen: new.twd"}));
    // As a front end sends it: the click of the first press, then the double click, which does not
    // click again (a folder stays as the click left it).
    ASSERT_TRUE(Row("alpha").button->Press());
    ASSERT_TRUE(Row("alpha").button->DoubleClick());
    EXPECT_EQ(handler.clicked, (std::vector<std::string>{"new.twd", "alpha"}));
    EXPECT_EQ(handler.doubleClicked, (std::vector<std::string>{"new.twd chosen: new.twd", "alpha chosen: alpha"}));
    EXPECT_TRUE(Row("alpha").isOpened);
    // A hidden row takes no double click.
    EXPECT_FALSE(Row("alpha/inner/deep.twd").button->DoubleClick());
    EXPECT_EQ(handler.doubleClicked.size(), 2u);
}

TEST_F(FileListTest, DamagedCopiesAreListedAmongTheFilesWithTheirWholeName) {
    MakeWork("north", 2);
    WriteBytes(store.WorkFilePath("north").string() + ".damaged", {1, 2, 3});
    WriteBytes(store.WorkFilePath("north").string() + ".preframefix", {1});
    list.ReloadList(FileType::both);
    EXPECT_EQ(SubPaths(list), (std::vector<std::string>{"north.twd.damaged", "north.twd"}));
    const FileItem& copy = Row("north.twd.damaged");
    EXPECT_TRUE(copy.isDamagedCopy);
    EXPECT_FALSE(copy.IsWork());
    EXPECT_EQ(copy.nameText->text(), "north.twd.damaged");
    EXPECT_EQ(copy.icon->sprite(), FileItem::damagedSprite);
    EXPECT_FALSE(copy.dateText->text().empty());
    EXPECT_TRUE(Row("north.twd").IsWork());
    list.ReloadList(FileType::directory);
    EXPECT_TRUE(list.itemsList.empty());
}

TEST_F(FileListTest, SearchShowsMatchingRowsAndTheFoldersAboveThemIgnoringCase) {
    MakeStore();
    MakeWork("Łąka");
    list.ReloadList(FileType::both);

    const struct {
        const char* text;
        std::vector<std::string> shown;
    } cases[] = {
        // Only a file inside a closed folder matches: the folders above it are shown with it.
        {"DEEP", {"alpha", "alpha/inner", "alpha/inner/deep.twd"}},
        {"łĄKA", {"Łąka.twd"}},
        {"nothing", {}},
        {"", {"alpha", "Beta", "zeta", "Łąka.twd", "new.twd", "old.twd"}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Type("Canvas/FileList/SearchInput", c.text));
        EXPECT_EQ(SubPaths(list, true), c.shown) << c.text;
    }
    EXPECT_FALSE(Row("alpha").isOpened);

    ASSERT_TRUE(Type("Canvas/FileList/SearchInput", "deep"));
    list.ReloadList(FileType::both);
    EXPECT_EQ(list.searchField->text(), "");
    EXPECT_EQ(SubPaths(list, true).size(), 6u);
}

TEST_F(FileListTest, SelectingByPathOpensTheFoldersOnTheWayAndScrollsToTheRow) {
    MakeStore();
    list.ReloadList(FileType::both);
    list.AddHandler(handler);

    list.SelectFileItem("alpha/inner/deep.twd");
    EXPECT_EQ(handler.clicked,
              (std::vector<std::string>{"alpha", "alpha/inner", "alpha/inner/deep.twd", "alpha/inner/deep.twd"}));
    EXPECT_EQ(Selected(list), "alpha/inner/deep.twd");
    EXPECT_TRUE(Row("alpha").isOpened);
    EXPECT_TRUE(Row("alpha/inner").isOpened);
    // The third of eight shown rows.
    EXPECT_FLOAT_EQ(list.list->scrollPosition(), 2.0f / 7.0f);

    // Open folders stay open on the way; the work may be named without its extension.
    handler.clicked.clear();
    list.SelectFileItem("alpha/notes");
    EXPECT_EQ(handler.clicked, (std::vector<std::string>{"alpha", "alpha/notes.twd", "alpha/notes.twd"}));
    EXPECT_EQ(Selected(list), "alpha/notes.twd");
    EXPECT_TRUE(Row("alpha/notes.twd").IsShown());

    // The walk stops at the first part without a row; the last row found is selected.
    list.SelectFileItem("Beta/missing.twd");
    EXPECT_EQ(Selected(list), "Beta");
    EXPECT_GT(list.list->scrollPosition(), 0.0f);

    handler.clicked.clear();
    list.SelectFileItem("missing/deep.twd");
    EXPECT_TRUE(handler.clicked.empty());
    EXPECT_FLOAT_EQ(list.list->scrollPosition(), 0.0f);
}

} // namespace
} // namespace tarvisk::testing
