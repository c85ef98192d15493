#pragma once

#include "engine/math/Color.h"
#include "storage/WorkFileInfo.h"

#include <string>
#include <vector>

namespace tarvisk {

namespace engine {
class Button;
class Image;
class Panel;
class Text;
} // namespace engine

// One row of a FileList: a work file or a folder of the work store. The row's controls, under the
// list's content panel:
//   "<rowName>" (Panel, shifted right by level × marginIndent through its local position) with
//     "Background" (Image: inactiveColor, or activeColor while selected),
//     "Button" (Button: the row's tap area; a click chooses the row, a double click (Button::DoubleClick,
//       forwarded by the front end after the click of the first press) confirms the dialog's choice),
//     "Icon" (Image: fileSprite, damagedSprite, folderOpenedSprite or folderClosedSprite),
//     "Name" (Text: the file's name without extension, a damaged copy's whole file name, or the
//       folder's name),
//     "Date" (Text: the file's last write in the culture's form; empty for a folder).
// The images and texts take no taps, so a tap anywhere on the row reaches its button.
class FileItem {
public:
    static constexpr float marginIndent = 40.0f;
    static constexpr engine::Color inactiveColor = engine::Color::white();
    static constexpr engine::Color activeColor = engine::Color::grey();
    static constexpr const char* fileSprite = "file";
    static constexpr const char* damagedSprite = "file_damaged";
    static constexpr const char* folderOpenedSprite = "folder_opened";
    static constexpr const char* folderClosedSprite = "folder_closed";

    // Adds the row at the end of `content`. A new row is shown, inactive and, for a folder, closed.
    FileItem(engine::Panel& content, std::string rowName, const WorkFileInfo& info, int level, std::string date);
    FileItem(const FileItem&) = delete;
    FileItem& operator=(const FileItem&) = delete;

    std::string subPath; // as the store lists it; a file's carries its extension
    std::string name;
    std::string date;
    bool isDirectory = false;
    // A damaged copy kept beside a work (WorkFileInfo::isDamagedCopy): shown, never opened.
    bool isDamagedCopy = false;
    bool isOpened = false;
    bool isActive = false;
    int level = 0;
    std::vector<FileItem*> children; // a folder's content, owned by the list

    // A work that a dialog can open or take as a template.
    bool IsWork() const { return !isDirectory && !isDamagedCopy; }

    void SetActive(bool active);
    // A folder's icon; the list shows and hides the children.
    void SetOpened(bool opened);
    void SetShown(bool shown);
    bool IsShown() const;

    engine::Panel* row = nullptr;
    engine::Image* background = nullptr;
    engine::Button* button = nullptr;
    engine::Image* icon = nullptr;
    engine::Text* nameText = nullptr;
    engine::Text* dateText = nullptr;
};

} // namespace tarvisk
