#pragma once

#include <string>
#include <vector>

namespace tarvisk {

namespace engine {
class Button;
class Control;
class Panel;
}  // namespace engine

// The attributes of the imported object chosen in the import panel, one row per attribute in the file's
// order. Controls, under the parent given (the canvas), hidden until shown:
//   "AttributeList" (Panel) with "TitleText", "List" (ScrollList) whose "Content" holds the rows
//     "AttributeListItem", "AttributeListItem_1", … (Panel: "KeyText", "ValueText"; data, not
//     translated), and "CloseButton" (Button, "Label").
// Main loop.
class AttributeList {
public:
    static constexpr const char* rootName = "AttributeList";
    static constexpr const char* templateName = "AttributeListItem";

    // parent must outlive the list.
    explicit AttributeList(engine::Control& parent);
    ~AttributeList();
    AttributeList(const AttributeList&) = delete;
    AttributeList& operator=(const AttributeList&) = delete;

    void Show();
    void Hide();
    bool IsShown() const;
    void AddNewItem(const std::string& key, const std::string& value);
    void Clear();
    engine::Panel& CreateItem(const std::string& key, const std::string& value);
    // The rows as (key, value), in order.
    std::vector<std::pair<std::string, std::string>> Rows() const;
    // Takes the controls down (the screen goes).
    void Destroy();

    engine::Panel* root = nullptr;
    engine::Control* contentParent = nullptr;
    engine::Button* closeButton = nullptr;
    std::vector<engine::Panel*> listItems;
};

}  // namespace tarvisk
