/*
 * Shows key and value pairs as rows of a scroll list, on controls built once in the constructor.
 * listItems keeps the rows in the order added, for Rows to read back; it does not own them, so
 * Clear and Destroy empty it together with the controls. After Destroy the pointers are null, and
 * Show, Hide, AddNewItem and Clear have nothing to act on.
 */
#include "geo/panels/AttributeList.h"

#include "engine/controls/Button.h"
#include "engine/controls/Panel.h"
#include "engine/controls/ScrollList.h"
#include "engine/controls/Text.h"
#include "settings/LangResolver.h"
#include "ui/DialogControls.h"

namespace tarvisk {

AttributeList::AttributeList(engine::Control& parent) {
    root = &DialogControls::AddRoot(parent, rootName);
    LangResolver::AddLabel(*root, "TitleText", "geo_attributes_title", "Attributes");
    contentParent = &root->Add<engine::ScrollList>("List").content();
    closeButton = &DialogControls::AddButton(*root, "CloseButton", "close", "Close");
}

AttributeList::~AttributeList() = default;

void AttributeList::Destroy() {
    if (root) root->Destroy();
    root = nullptr;
    contentParent = nullptr;
    closeButton = nullptr;
    listItems.clear();
}

void AttributeList::Show() {
    if (root) root->SetVisible(true);
}

void AttributeList::Hide() {
    if (root) root->SetVisible(false);
}

bool AttributeList::IsShown() const { return root && root->IsVisible(); }

void AttributeList::AddNewItem(const std::string& key, const std::string& value) {
    // CreateItem uses contentParent unchecked, so the test has to come before it.
    if (contentParent) listItems.push_back(&CreateItem(key, value));
}

void AttributeList::Clear() {
    if (contentParent) contentParent->DestroyChildren();
    // The pointers would dangle once the rows are destroyed.
    listItems.clear();
}

engine::Panel& AttributeList::CreateItem(const std::string& key, const std::string& value) {
    std::string name = templateName;
    // Takes the first free name: with "AttributeListItem" and "AttributeListItem_1" present, the
    // next row is "AttributeListItem_2".
    for (int n = 1; contentParent->FindChild(name); ++n) name = std::string(templateName) + "_" + std::to_string(n);
    auto& row = contentParent->Add<engine::Panel>(name);
    row.Add<engine::Text>("KeyText").SetText(key);
    row.Add<engine::Text>("ValueText").SetText(value);
    return row;
}

std::vector<std::pair<std::string, std::string>> AttributeList::Rows() const {
    std::vector<std::pair<std::string, std::string>> rows;
    for (const engine::Panel* row : listItems)
        rows.emplace_back(row->Get<engine::Text>("KeyText").text(), row->Get<engine::Text>("ValueText").text());
    return rows;
}

}  // namespace tarvisk
