/*
 * Reads the store's folder tree into rows and handles clicks, search and selection on them.
 * itemsList owns the rows, each folder followed by its content, while rootItems and each row's
 * children point into it to form the tree. A click is passed to the handlers first and changes the
 * selection and folder state afterwards. A handler may reload the list, which destroys the rows,
 * so code that calls handlers compares generation before and after and stops when it has changed.
 */
#include "storage/panels/FileList.h"

#include "engine/controls/Button.h"
#include "engine/controls/Image.h"
#include "engine/controls/InputField.h"
#include "engine/controls/Panel.h"
#include "engine/controls/ScrollList.h"
#include "engine/controls/Text.h"
#include "settings/LangResolver.h"
#include "settings/Settings.h"
#include "storage/CultureDateFormat.h"
#include "storage/WorkStorage.h"

#include <algorithm>

namespace tarvisk {

namespace {

// Lower case for ASCII and the Latin letters of U+00C0 … U+017F (Polish names among them); other
// characters and malformed bytes stay as they are.
char32_t LowerLatin(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c + 32;
    // U+00D7 is the multiplication sign, which sits among the capitals but has no lower case.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    if (c < 0x100 || c > 0x17F) return c;
    // The lower case of U+0178 lies outside this block, so the pairing below does not fit it.
    if (c == 0x178) return 0xFF;
    // Capital and small letters alternate here, but which of them is even changes along the block:
    // U+0104 (even) becomes U+0105, while U+0141 (odd) becomes U+0142.
    const bool evenUpper = (c <= 0x137) || (c >= 0x14A && c <= 0x177);
    const bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if ((evenUpper && c % 2 == 0) || (oddUpper && c % 2 == 1)) return c + 1;
    return c;
}

// The result has as many bytes as the input, since each one-byte or two-byte character is replaced
// by one of the same length.
std::string Fold(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        if (b0 < 0x80) {
            out += static_cast<char>(LowerLatin(b0));
            ++i;
            continue;
        }
        // Only two-byte sequences can hold the letters folded here.
        if ((b0 & 0xE0) == 0xC0 && i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) {
            // For the bytes C5 81 this gives 5 × 64 + 1 = U+0141; folded to U+0142 it is written
            // back as C5 82.
            char32_t c = (static_cast<char32_t>(b0 & 0x1F) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3F);
            c = LowerLatin(c);
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
            i += 2;
            continue;
        }
        // Longer sequences and malformed bytes pass through one byte at a time.
        out += text[i];
        ++i;
    }
    return out;
}

// Folders before files; folders by name (ignoring case, then exactly), files newest first.
bool ListedBefore(const WorkFileInfo& a, const WorkFileInfo& b) {
    if (a.isDirectory != b.isDirectory) return a.isDirectory;
    if (a.isDirectory) {
        // The exact names break a tie between names that differ only in case, so their order does
        // not depend on the file system.
        const std::string fa = Fold(a.name), fb = Fold(b.name);
        return fa != fb ? fa < fb : a.name < b.name;
    }
    // Equal times count as equal here, and the stable sort then keeps the store's order: works
    // before damaged copies.
    return a.writeTimestamp > b.writeTimestamp;
}

bool Shows(FileType type, const WorkFileInfo& info) {
    switch (type) {
        case FileType::file: return !info.isDirectory;
        case FileType::directory: return info.isDirectory;
        case FileType::both: return true;
    }
    return true;
}

} // namespace

FileList::FileList(engine::Control& parent, const WorkStorage& storage, const Settings& settings)
    : storage(storage), settings(settings) {
    root = &parent.Add<engine::Panel>(rootName);
    searchField = &root->Add<engine::InputField>("SearchInput");
    LangResolver::AddLabel(*searchField, "Placeholder", "file_list_search", "Search...");
    searchField->onValueChanged.AddListener([this](const std::string& text) { OnSearchTextChanged(text); });
    list = &root->Add<engine::ScrollList>("List");
    errorOutline = &root->Add<engine::Image>("ErrorOutline");
    errorOutline->SetRaycastTarget(false);
    errorOutline->SetVisible(false);
}

// Adding a handler twice has no effect, so each is told once per click. Only its address is kept:
// it must be removed before it is destroyed.
void FileList::AddHandler(IFileListHandler& handler) {
    if (std::find(handlerList.begin(), handlerList.end(), &handler) == handlerList.end())
        handlerList.push_back(&handler);
}

void FileList::RemoveHandler(IFileListHandler& handler) {
    handlerList.erase(std::remove(handlerList.begin(), handlerList.end(), &handler), handlerList.end());
}

void FileList::ReloadList(FileType showType) {
    // Raised before any row goes, so callers still working with an old row can tell that it is
    // gone.
    ++generation;
    showFilesType = showType;
    // The buttons' listeners hold row pointers, so the controls are destroyed before the rows.
    list->content().DestroyChildren();
    itemsList.clear();
    rootItems.clear();
    searchField->SetTextWithoutNotify({});
    SetMarked(false);
    Populate({}, 0, rootItems);
    list->SetScrollPosition(0.0f);
}

// Adds a folder's rows and, straight after each subfolder's row, that subfolder's content. `into`
// may be the children of a row; rows are allocated one by one, so the reference stays good while
// itemsList grows.
void FileList::Populate(std::string_view subPath, int level, std::vector<FileItem*>& into) {
    std::vector<WorkFileInfo> entries = storage.GetFiles(subPath);
    std::stable_sort(entries.begin(), entries.end(), ListedBefore);
    const std::string countryCode = settings.CountryCode();
    for (const WorkFileInfo& entry : entries) {
        if (!Shows(showFilesType, entry)) continue;
        std::string date =
            entry.isDirectory ? std::string() : CultureDateFormat::FormatLocal(countryCode, entry.writeTimestamp);
        auto item = std::make_unique<FileItem>(list->content(), "Item" + std::to_string(itemsList.size()), entry, level,
                                               std::move(date));
        FileItem* row = item.get();
        row->button->onClick.AddListener([this, row] { OnItemClicked(*row); });
        row->button->onDoubleClick.AddListener([this, row] { OnItemDoubleClicked(*row); });
        // Folders start closed, so only top-level rows are visible.
        row->SetShown(level == 0);
        itemsList.push_back(std::move(item));
        into.push_back(row);
        // A folder at maxLevel gets a row but no children, which bounds the recursion.
        if (entry.isDirectory && level < maxLevel) Populate(entry.subPath, level + 1, row->children);
    }
}

void FileList::OnItemClicked(FileItem& item) { Click(item, true); }

void FileList::OnItemDoubleClicked(FileItem& item) {
    const std::uint64_t before = generation;
    // A row that is not selected yet gets a full click first, so handlers know the choice before
    // they confirm it.
    if (!item.isActive) {
        Click(item, true);
        if (generation != before) return;
    }
    // The loop runs over a copy, so a handler may add or remove handlers during the call without
    // upsetting it.
    const std::vector<IFileListHandler*> handlers = handlerList;
    for (IFileListHandler* handler : handlers) {
        handler->OnItemDoubleClicked(item);
        if (generation != before) return;
    }
}

// Handlers run before the old selection is cleared, so SelectedItem still gives the earlier row
// during their call. With toggleOpenFolder false a closed folder is opened but an open one is not
// closed.
void FileList::Click(FileItem& item, bool toggleOpenFolder) {
    const std::uint64_t before = generation;
    const std::vector<IFileListHandler*> handlers = handlerList;
    for (IFileListHandler* handler : handlers) {
        handler->OnItemClicked(item);
        if (generation != before) return;
    }
    SetMarked(false);
    ClearSelection();
    if (item.isDirectory && (toggleOpenFolder || !item.isOpened)) {
        if (item.isOpened)
            Close(item);
        else
            Open(item);
    }
    item.SetActive(true);
}

void FileList::Open(FileItem& item) {
    item.SetOpened(true);
    for (FileItem* child : item.children) child->SetShown(true);
}

// Subfolders are closed as well, because Open shows only direct children: a reopened folder must
// not have a subfolder marked open whose rows are hidden.
void FileList::Close(FileItem& item) {
    item.SetOpened(false);
    for (FileItem* child : item.children) {
        if (child->isDirectory) Close(*child);
        child->SetShown(false);
    }
}

void FileList::OnSearchTextChanged(const std::string& text) {
    // Clearing the search closes every folder, whatever was open before it, and leaves the
    // selection alone.
    if (text.empty()) {
        for (FileItem* item : rootItems) {
            if (item->isDirectory) Close(*item);
            item->SetShown(true);
        }
        return;
    }
    const std::string folded = Fold(text);
    for (FileItem* item : rootItems) ApplySearch(*item, folded);
}

bool FileList::ApplySearch(FileItem& item, const std::string& foldedText) {
    bool descendantShown = false;
    // The recursive call stands first in the "or" so that it runs for every child; the other way
    // round, children after the first match would keep their old state.
    for (FileItem* child : item.children) descendantShown = ApplySearch(*child, foldedText) || descendantShown;
    // The whole sub-path is searched, so "farm" finds Farm/North.twd through its folder's name
    // too, and a matching folder with content is shown open.
    const bool shown = descendantShown || Fold(item.subPath).find(foldedText) != std::string::npos;
    item.SetShown(shown);
    if (item.isDirectory) item.SetOpened(descendantShown);
    return shown;
}

// Clicks its way down the path: for Farm/South it clicks the row Farm, then Farm/South. It stops
// at the first part without a row and keeps the last one found; empty parts are skipped.
void FileList::SelectFileItem(std::string_view path) {
    const std::uint64_t before = generation;
    FileItem* last = nullptr;
    std::string prefix;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (part.empty()) continue;
        prefix = prefix.empty() ? std::string(part) : prefix + "/" + std::string(part);
        FileItem* row = FindRow(prefix);
        if (!row) break;
        // A folder on the way that is open already stays open, so the next part's row stays shown.
        Click(*row, false);
        if (generation != before) return;
        last = row;
    }
    if (last) {
        // This second click toggles, so a folder at the end of the path is left selected but
        // closed.
        OnItemClicked(*last);
        if (generation != before) return;
    }
    ScrollTo(last);
}

FileItem* FileList::FindItem(std::string_view subPath) const {
    for (const auto& item : itemsList)
        if (item->subPath == subPath) return item.get();
    return nullptr;
}

// An exact match goes first, so a folder North is preferred to a work North.twd.
FileItem* FileList::FindRow(const std::string& subPath) const {
    if (FileItem* item = FindItem(subPath)) return item;
    // A work file named without its extension, which the store lists in whatever case it has.
    const std::size_t length = subPath.size() + WorkStorage::extension.size();
    // Farm/North has 10 bytes, so only files with 14 are compared; this finds Farm/North.TWD and
    // passes over its damaged copies, whose names are longer.
    for (const auto& item : itemsList) {
        if (item->isDirectory || item->subPath.size() != length || !item->subPath.starts_with(subPath)) continue;
        if (Fold(std::string_view(item->subPath).substr(subPath.size())) == WorkStorage::extension) return item.get();
    }
    return nullptr;
}

// Click clears all rows before it marks one, so the first active row is the only one.
FileItem* FileList::SelectedItem() const {
    for (const auto& item : itemsList)
        if (item->isActive) return item.get();
    return nullptr;
}

void FileList::ClearSelection() {
    for (const auto& item : itemsList) item->SetActive(false);
}

void FileList::SetMarked(bool marked) { errorOutline->SetVisible(marked); }

bool FileList::IsMarked() const { return errorOutline->IsVisible(); }

void FileList::ScrollTo(const FileItem* item) {
    // Rows are laid out by the front end: the row's share of the shown rows brings it into view
    // whatever the row height.
    std::vector<const FileItem*> shown;
    for (const auto& row : itemsList)
        if (row->IsShown()) shown.push_back(row.get());
    const auto at = std::find(shown.begin(), shown.end(), item);
    // With fewer than two rows shown the division below would be by zero; a null or hidden item
    // scrolls to the top.
    if (!item || at == shown.end() || shown.size() < 2) {
        list->SetScrollPosition(0.0f);
        return;
    }
    // The first shown row gives 0 and the last gives 1; the third of five gives 2 / 4 = 0.5.
    list->SetScrollPosition(static_cast<float>(at - shown.begin()) / static_cast<float>(shown.size() - 1));
}

} // namespace tarvisk
