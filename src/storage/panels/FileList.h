#pragma once

#include "storage/panels/FileItem.h"
#include "storage/FileType.h"
#include "storage/IFileListHandler.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tarvisk {

namespace engine {
class Control;
class Image;
class InputField;
class Panel;
class ScrollList;
class Text;
} // namespace engine

class Settings;
class WorkStorage;

// The tree-shaped list of the work store that the work dialogs share: folders first (by name), then
// files (newest first), each folder's content below it, indented by level and hidden until the folder
// is opened. Dates are shown in the form of the user-interface culture (Settings::CountryCode).
//
// Controls, under the parent given:
//   "FileList" (Panel) with
//     "SearchInput" (InputField) with "Placeholder" (Text, file_list_search),
//     "List" (ScrollList) whose "Content" holds the rows "Item0", "Item1", … in list order (depth
//       first: a folder's rows follow it); each row is described in FileItem.h,
//     "ErrorOutline" (Image, shown while the list is marked: a dialog needs a choice from it).
//
// Clicks: every handler hears of the click first; then the selection moves to the clicked row and a
// folder opens or closes (closing also closes its open sub-folders). Selecting by path opens the
// folders on the way without closing one that is open already. A double click on a row that is not
// chosen yet clicks it first; then every handler hears of the double click.
// Damaged copies kept beside works are listed among the files (FileItem::isDamagedCopy).
class FileList {
public:
    static constexpr const char* rootName = "FileList";
    // Folders nested deeper than this are not listed (a link back into the store would never end).
    static constexpr int maxLevel = 64;

    FileList(engine::Control& parent, const WorkStorage& storage, const Settings& settings);
    FileList(const FileList&) = delete;
    FileList& operator=(const FileList&) = delete;

    FileType showFilesType = FileType::both;
    // Every row, every level, in list order.
    std::vector<std::unique_ptr<FileItem>> itemsList;
    std::vector<IFileListHandler*> handlerList;

    void AddHandler(IFileListHandler& handler);
    void RemoveHandler(IFileListHandler& handler);

    // Rebuilds the rows from the store (only the root's rows shown), clears the search and the mark.
    void ReloadList(FileType showType);
    // A click on the row, as from its button.
    void OnItemClicked(FileItem& item);
    // A double click on the row, as from its button.
    void OnItemDoubleClicked(FileItem& item);
    // Empty: the root rows only; otherwise the rows whose sub-path contains the text ignoring case and
    // the folders above them.
    void OnSearchTextChanged(const std::string& text);
    // Clicks the rows of the path's "/"-separated prefixes down to the first that has none, then the
    // last one found again, and scrolls to it (to the top when none was found). A file's part may
    // leave out the ".twd" extension.
    void SelectFileItem(std::string_view path);

    FileItem* FindItem(std::string_view subPath) const;
    FileItem* SelectedItem() const;
    void ClearSelection();
    // Shows the error outline (a choice is missing); any click or reload clears it.
    void SetMarked(bool marked);
    bool IsMarked() const;

    engine::Panel* root = nullptr;
    engine::InputField* searchField = nullptr;
    engine::ScrollList* list = nullptr;
    engine::Image* errorOutline = nullptr;

private:
    void Populate(std::string_view subPath, int level, std::vector<FileItem*>& into);
    void Click(FileItem& item, bool toggleOpenFolder);
    void Open(FileItem& item);
    void Close(FileItem& item);
    bool ApplySearch(FileItem& item, const std::string& foldedText);
    FileItem* FindRow(const std::string& subPath) const;
    void ScrollTo(const FileItem* item);

    const WorkStorage& storage;
    const Settings& settings;
    std::vector<FileItem*> rootItems;
    // Raised by every reload, so a click whose handler reloaded the list leaves the new rows alone.
    std::uint64_t generation = 0;
};

} // namespace tarvisk
