/*
 * Builds the controls of one list row from a store entry and keeps their look in step with the
 * row's selected, opened and shown state, while the caller decides when that state changes.
 */
#include "storage/panels/FileItem.h"

#include "engine/controls/Button.h"
#include "engine/controls/Image.h"
#include "engine/controls/Panel.h"
#include "engine/controls/Text.h"

namespace tarvisk {

FileItem::FileItem(engine::Panel& content, std::string rowName, const WorkFileInfo& info, int level, std::string date)
    : subPath(info.subPath), name(info.name), date(std::move(date)), isDirectory(info.isDirectory),
      isDamagedCopy(info.isDamagedCopy), level(level) {
    row = &content.Add<engine::Panel>(std::move(rowName));
    // A row at level 2 is shifted by 80.
    row->SetLocalPosition({static_cast<float>(level) * marginIndent, 0.0f});
    background = &row->Add<engine::Image>("Background");
    background->SetColor(inactiveColor);
    background->SetRaycastTarget(false);
    button = &row->Add<engine::Button>("Button");
    icon = &row->Add<engine::Image>("Icon", isDirectory ? folderClosedSprite : isDamagedCopy ? damagedSprite : fileSprite);
    icon->SetRaycastTarget(false);
    nameText = &row->Add<engine::Text>("Name", name);
    // The parameter of the same name has been moved from, so the text is read from the member.
    dateText = &row->Add<engine::Text>("Date", this->date);
}

void FileItem::SetActive(bool active) {
    isActive = active;
    background->SetColor(active ? activeColor : inactiveColor);
}

void FileItem::SetOpened(bool opened) {
    isOpened = opened;
    // Only a folder changes its icon; a file keeps the sprite picked at construction.
    if (isDirectory) icon->SetSprite(opened ? folderOpenedSprite : folderClosedSprite);
}

void FileItem::SetShown(bool shown) { row->SetVisible(shown); }

bool FileItem::IsShown() const { return row->IsVisible(); }

} // namespace tarvisk
