#pragma once

#include "ui/Guid.h"
#include "ui/ISimpleListItemHandler.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvisk {

namespace engine {
class Control;
}

class ISimpleListHandler;
class SimpleListItem;

// A selectable, indentable list of text rows with two mark icons per row; mark 0 means pinned (the item
// stays shown when its panel closes).
//
// Controls: the rows, each a SimpleListItem subtree (see there), as the children of `content` in
// insertion order. `content` is the screen's (usually a ScrollList's "Content") and must outlive the
// list; the list adds and removes its children only.
//
// Texts are compared exactly (ordinal, case-sensitive). A handler may change or clear the list inside
// OnItemClicked. Main loop.
class SimpleList : public ISimpleListItemHandler {
public:
    struct ListEntry {
        std::string text;
        std::int32_t indent = 0;  // nesting level
    };

    // `itemIcon2` empty: the rows have no second mark icon.
    explicit SimpleList(engine::Control& content, std::string itemIcon = {}, std::string itemIcon2 = {});
    ~SimpleList() override;
    SimpleList(const SimpleList&) = delete;
    SimpleList& operator=(const SimpleList&) = delete;

    void ReloadList(const std::vector<std::string>& names);
    void ClearList();
    void AddToList(const std::vector<std::string>& names);
    Guid AddToList(const ListEntry& entry);
    std::vector<Guid> AddToList(const std::vector<ListEntry>& entrys);
    void SetHandler(ISimpleListHandler* listHandler) { handler = listHandler; }

    // From a row: selects it by its guid.
    void OnItemClicked(SimpleListItem& item) override;
    // Every other row is unselected and the matching rows' selection flips; then the handler hears of the
    // last matching row. The all-zero guid matches nothing, so it clears the selection.
    void SelectItem(const Guid& guid);
    void SelectItem(const std::string& name);

    SimpleListItem* FindItem(const Guid& guid) const;
    void SetItemVisability(const Guid& guid, bool visability);
    // A glyph, or none to hide the front icon.
    void SetItemFrontIcon(const Guid& guid, const std::optional<std::string>& text);

    // Icon index 0 is the first mark; any other index the second.
    void MarkAll(int iconIndex);
    void UnmarkAll(int iconIndex);
    void MarkItem(const std::string& name, int iconIndex);
    void UnmarkItem(const std::string& name, int iconIndex);
    void MarkItem(const Guid& guid, int iconIndex, bool iconState);
    void SetProperties(const std::string& name, bool clickable, bool selectable);
    void SetIndent(const std::string& name, int level);
    // The mark of the first row with that text; false when there is none.
    bool IsItemMarked(const std::string& name, int iconIndex) const;

    // The first selected row's text, or none; its guid, or the all-zero guid.
    std::optional<std::string> GetSelectedItem() const;
    Guid GetSelectedItemGuid() const;
    // Texts of the rows whose first mark is shown, in order.
    std::vector<std::string> GetMarkedItems() const;

    engine::Control& content;
    std::string itemIcon;
    std::string itemIcon2;
    ISimpleListHandler* handler = nullptr;
    std::vector<std::unique_ptr<SimpleListItem>> itemsList;

private:
    SimpleListItem& NewRow(const std::string& text, int indent);
    template <class Match>
    void Select(Match matches);
    static void SetMark(SimpleListItem& row, int iconIndex, bool state);
    static bool GetMark(const SimpleListItem& row, int iconIndex);
};

}  // namespace tarvisk
