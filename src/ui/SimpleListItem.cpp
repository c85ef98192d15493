#include "ui/SimpleListItem.h"

#include "engine/controls/Button.h"
#include "engine/controls/Image.h"
#include "engine/controls/Panel.h"
#include "engine/controls/Text.h"
#include "ui/ControlNames.h"
#include "ui/ISimpleListItemHandler.h"

namespace tarvisk {

SimpleListItem::SimpleListItem() : guid(Guid::NewGuid()) {}

SimpleListItem::~SimpleListItem() = default;

void SimpleListItem::Init(engine::Control& parent, const std::string& icon, const std::string& icon2) {
    root = &parent.Add<engine::Button>(ControlNames::FreeChildName(parent, templateName));
    itemBackground = &root->Add<engine::Image>("Background");
    contentHolder = &root->Add<engine::Panel>("ContentHolder");
    frontIconText = &contentHolder->Add<engine::Text>("FrontIconText");
    itemText = &contentHolder->Add<engine::Text>("ItemText");
    itemIcon = &contentHolder->Add<engine::Image>("Icon", icon);
    itemIcon2 = &contentHolder->Add<engine::Image>("Icon2", icon2);
    hasIcon2 = !icon2.empty();
    frontIconText->SetVisible(false);
    itemIcon->SetVisible(false);
    itemIcon2->SetVisible(false);
    itemBackground->SetColor(inactiveColor);
    root->onClick.AddListener([this, token = std::weak_ptr<int>(alive)] {
        if (!token.expired()) ItemClicked();
    });
}

void SimpleListItem::SetDetails(ISimpleListItemHandler* handler, const std::string& name) {
    itemHandler = handler;
    text = name;
    if (itemText) itemText->SetText(name);
}

void SimpleListItem::SetLeftMargin(int indentLevel) {
    if (contentHolder) contentHolder->SetLocalPosition({static_cast<float>(indentLevel) * marginIndent, 0.0f});
}

void SimpleListItem::SetFrontIconText(const std::optional<std::string>& glyph) {
    if (!frontIconText) return;
    if (glyph) frontIconText->SetText(*glyph);
    frontIconText->SetVisible(glyph.has_value());
}

void SimpleListItem::SetSelectionState(bool state) {
    if (!isSelectable) return;
    if (itemBackground) itemBackground->SetColor(state ? activeColor : inactiveColor);
    selection = state;
}

void SimpleListItem::SetIconVisible(bool state) {
    iconVisible = state;
    if (itemIcon) itemIcon->SetVisible(state);
}

void SimpleListItem::SetIcon2Visible(bool state) {
    icon2Visible = state;
    if (itemIcon2) itemIcon2->SetVisible(state && hasIcon2);
}

void SimpleListItem::ItemClicked() {
    if (isClickable && itemHandler) itemHandler->OnItemClicked(*this);
}

}  // namespace tarvisk
