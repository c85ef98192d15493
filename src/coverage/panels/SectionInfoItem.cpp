#include "coverage/panels/SectionInfoItem.h"

#include "coverage/panels/ISectionInfo.h"
#include "engine/controls/Button.h"
#include "engine/controls/Image.h"
#include "engine/controls/Text.h"

namespace tarvisk {

std::unique_ptr<SectionInfoItem> SectionInfoItem::Init(engine::Control& parent, std::int32_t number,
                                                       ISectionInfo* handler) {
    std::unique_ptr<SectionInfoItem> item(new SectionInfoItem());
    item->tile = &parent.Add<engine::Button>(namePrefix + std::to_string(number));
    item->image = &item->tile->Add<engine::Image>("Image");
    item->labelText = &item->tile->Add<engine::Text>("Label");
    item->valueText = &item->tile->Add<engine::Text>("Value");
    item->tile->onClick.AddListener([raw = item.get()] { raw->ToggleState(); });
    item->SetId(number);
    item->SetHandler(handler);
    item->SetState(item->sectionState);
    return item;
}

SectionInfoItem::~SectionInfoItem() { Destroy(); }

void SectionInfoItem::SetId(std::int32_t id) {
    sectionId = id;
    labelText->SetText(std::to_string(id) + ":");
}

void SectionInfoItem::SetValue(std::int32_t newValue) { valueText->SetText(std::to_string(newValue) + "%"); }

void SectionInfoItem::SetState(bool state) {
    sectionState = state;
    image->SetColor(state ? colorActive : colorInactive);
}

void SectionInfoItem::ToggleState() {
    if (intefaceHandler) intefaceHandler->OnSectionActivationChange(sectionId, !sectionState);
}

void SectionInfoItem::Destroy() {
    if (!tile) return;
    engine::Button* gone = tile;
    tile = nullptr;
    image = nullptr;
    labelText = nullptr;
    valueText = nullptr;
    gone->Destroy();
}

}  // namespace tarvisk
