#include "ui/SimpleList.h"

#include "engine/controls/Button.h"
#include "engine/controls/Control.h"
#include "ui/ISimpleListHandler.h"
#include "ui/SimpleListItem.h"

namespace tarvisk {

SimpleList::SimpleList(engine::Control& content, std::string itemIcon, std::string itemIcon2)
    : content(content), itemIcon(std::move(itemIcon)), itemIcon2(std::move(itemIcon2)) {}

SimpleList::~SimpleList() = default;

void SimpleList::ReloadList(const std::vector<std::string>& names) {
    ClearList();
    AddToList(names);
}

void SimpleList::ClearList() {
    content.DestroyChildren();
    itemsList.clear();
}

SimpleListItem& SimpleList::NewRow(const std::string& text, int indent) {
    auto row = std::make_unique<SimpleListItem>();
    row->Init(content, itemIcon, itemIcon2);
    row->SetDetails(this, text);
    row->SetLeftMargin(indent);
    itemsList.push_back(std::move(row));
    return *itemsList.back();
}

void SimpleList::AddToList(const std::vector<std::string>& names) {
    for (const std::string& name : names) NewRow(name, 0);
}

Guid SimpleList::AddToList(const ListEntry& entry) { return NewRow(entry.text, entry.indent).GetGuid(); }

std::vector<Guid> SimpleList::AddToList(const std::vector<ListEntry>& entrys) {
    std::vector<Guid> guids;
    guids.reserve(entrys.size());
    for (const ListEntry& entry : entrys) guids.push_back(AddToList(entry));
    return guids;
}

void SimpleList::OnItemClicked(SimpleListItem& item) { SelectItem(item.GetGuid()); }

template <class Match>
void SimpleList::Select(Match matches) {
    SimpleListItem* matched = nullptr;
    for (auto& row : itemsList) {
        if (matches(*row)) {
            row->SetSelectionState(!row->GetSelectionState());
            matched = row.get();
        } else {
            row->SetSelectionState(false);
        }
    }
    // Last: the handler may rebuild the list.
    if (matched && handler) handler->OnItemClicked(*this, *matched);
}

void SimpleList::SelectItem(const Guid& guid) {
    Select([&](const SimpleListItem& row) { return row.GetGuid() == guid; });
}

void SimpleList::SelectItem(const std::string& name) {
    Select([&](const SimpleListItem& row) { return row.GetText() == name; });
}

SimpleListItem* SimpleList::FindItem(const Guid& guid) const {
    for (const auto& row : itemsList)
        if (row->GetGuid() == guid) return row.get();
    return nullptr;
}

void SimpleList::SetItemVisability(const Guid& guid, bool visability) {
    if (SimpleListItem* row = FindItem(guid); row && row->root) row->root->SetVisible(visability);
}

void SimpleList::SetItemFrontIcon(const Guid& guid, const std::optional<std::string>& text) {
    if (SimpleListItem* row = FindItem(guid)) row->SetFrontIconText(text);
}

void SimpleList::SetMark(SimpleListItem& row, int iconIndex, bool state) {
    if (iconIndex == 0)
        row.SetIconVisible(state);
    else
        row.SetIcon2Visible(state);
}

bool SimpleList::GetMark(const SimpleListItem& row, int iconIndex) {
    return iconIndex == 0 ? row.GetIconVisible() : row.GetIcon2Visible();
}

void SimpleList::MarkAll(int iconIndex) {
    for (auto& row : itemsList) SetMark(*row, iconIndex, true);
}

void SimpleList::UnmarkAll(int iconIndex) {
    for (auto& row : itemsList) SetMark(*row, iconIndex, false);
}

void SimpleList::MarkItem(const std::string& name, int iconIndex) {
    for (auto& row : itemsList)
        if (row->GetText() == name) SetMark(*row, iconIndex, true);
}

void SimpleList::UnmarkItem(const std::string& name, int iconIndex) {
    for (auto& row : itemsList)
        if (row->GetText() == name) SetMark(*row, iconIndex, false);
}

void SimpleList::MarkItem(const Guid& guid, int iconIndex, bool iconState) {
    if (SimpleListItem* row = FindItem(guid)) SetMark(*row, iconIndex, iconState);
}

void SimpleList::SetProperties(const std::string& name, bool clickable, bool selectable) {
    for (auto& row : itemsList) {
        if (row->GetText() != name) continue;
        row->SetClickable(clickable);
        row->SetSelectable(selectable);
    }
}

void SimpleList::SetIndent(const std::string& name, int level) {
    for (auto& row : itemsList)
        if (row->GetText() == name) row->SetLeftMargin(level);
}

bool SimpleList::IsItemMarked(const std::string& name, int iconIndex) const {
    for (const auto& row : itemsList)
        if (row->GetText() == name) return GetMark(*row, iconIndex);
    return false;
}

std::optional<std::string> SimpleList::GetSelectedItem() const {
    for (const auto& row : itemsList)
        if (row->GetSelectionState()) return row->GetText();
    return std::nullopt;
}

Guid SimpleList::GetSelectedItemGuid() const {
    for (const auto& row : itemsList)
        if (row->GetSelectionState()) return row->GetGuid();
    return Guid::Empty();
}

std::vector<std::string> SimpleList::GetMarkedItems() const {
    std::vector<std::string> marked;
    for (const auto& row : itemsList)
        if (row->GetIconVisible()) marked.push_back(row->GetText());
    return marked;
}

}  // namespace tarvisk
