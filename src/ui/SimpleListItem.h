#pragma once

#include "engine/math/Color.h"
#include "ui/Guid.h"

#include <memory>
#include <optional>
#include <string>

namespace tarvisk {

namespace engine {
class Button;
class Control;
class Image;
class Panel;
class Text;
}  // namespace engine

class ISimpleListItemHandler;

// One row of a list, made from the template "SimpleListItem" at the end of its parent's children:
//   "SimpleListItem" (Button; "SimpleListItem_1", "SimpleListItem_2", … when taken) the row; a press
//                                 runs ItemClicked
//     "Background" (Image)        itemBackground: inactiveColor, or activeColor while selected
//     "ContentHolder" (Panel)     contentHolder, shifted right by indent · marginIndent
//       "FrontIconText" (Text)    an icon-font glyph before the text, hidden when none
//       "ItemText" (Text)         the row's text (a name, not translated)
//       "Icon" (Image)            the first mark (pinned)
//       "Icon2" (Image)           the second mark
// A new row is unselected and unmarked. On a row of a list without a second icon the second mark is
// never shown; its state is still kept. Main loop.
class SimpleListItem {
public:
    static constexpr const char* templateName = "SimpleListItem";
    static constexpr float marginIndent = 40.0f;

    SimpleListItem();
    ~SimpleListItem();
    SimpleListItem(const SimpleListItem&) = delete;
    SimpleListItem& operator=(const SimpleListItem&) = delete;

    // Makes the row's controls under `parent`, which owns them; `icon2` empty: no second icon.
    void Init(engine::Control& parent, const std::string& icon, const std::string& icon2);
    void SetDetails(ISimpleListItemHandler* handler, const std::string& name);
    void SetLeftMargin(int indentLevel);
    // A glyph, or none to hide the front icon.
    void SetFrontIconText(const std::optional<std::string>& text);
    // Does nothing on a row that is not selectable.
    void SetSelectionState(bool state);
    void SetIconVisible(bool state);
    void SetIcon2Visible(bool state);
    void SetClickable(bool state) { isClickable = state; }
    void SetSelectable(bool state) { isSelectable = state; }

    const Guid& GetGuid() const { return guid; }
    const std::string& GetText() const { return text; }
    bool GetSelectionState() const { return selection; }
    bool GetIconVisible() const { return iconVisible; }
    bool GetIcon2Visible() const { return icon2Visible; }

    // The row's button: tells the owner when the row is clickable. The owner may destroy the row
    // meanwhile; nothing of it is touched afterwards.
    void ItemClicked();

    engine::Button* root = nullptr;
    engine::Text* itemText = nullptr;
    engine::Text* frontIconText = nullptr;
    engine::Image* itemIcon = nullptr;
    engine::Image* itemIcon2 = nullptr;
    engine::Image* itemBackground = nullptr;
    engine::Panel* contentHolder = nullptr;
    ISimpleListItemHandler* itemHandler = nullptr;

    engine::Color inactiveColor = engine::Color::white();
    engine::Color activeColor = engine::Color::grey();
    bool selection = false;
    bool iconVisible = false;
    bool icon2Visible = false;
    bool isClickable = true;
    bool isSelectable = true;
    bool hasIcon2 = false;
    const Guid guid;
    std::string text;

private:
    // Lets the button's listener tell that this row is gone while its controls live on.
    std::shared_ptr<int> alive = std::make_shared<int>(0);
};

}  // namespace tarvisk
