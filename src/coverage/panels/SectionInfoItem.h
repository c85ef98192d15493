#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/math/Color.h"

namespace tarvisk {

namespace engine {
class Button;
class Control;
class Image;
class Text;
}  // namespace engine

class ISectionInfo;

// One tile of the section panel: the section's number, the share of its look-ahead line over workable
// ground and its on/off state by colour. Touching the tile asks the handler to switch the section by
// hand to the opposite of what the tile shows.
//
// Controls, under the parent given: the button "Item<number>" (the tile) with the image "Image" (its
// background, coloured by the state) and the texts "Label" ("3:") and "Value" ("57%"). Main loop.
class SectionInfoItem {
public:
    static constexpr engine::Color colorActive{0.0f, 0.0f, 1.0f, 0.4f};
    static constexpr engine::Color colorInactive{1.0f, 0.0f, 0.0f, 0.4f};
    static constexpr const char* namePrefix = "Item";

    // The tile of section `number` under `parent`, which must outlive it.
    static std::unique_ptr<SectionInfoItem> Init(engine::Control& parent, std::int32_t number, ISectionInfo* handler);
    ~SectionInfoItem();
    SectionInfoItem(const SectionInfoItem&) = delete;
    SectionInfoItem& operator=(const SectionInfoItem&) = delete;

    void SetId(std::int32_t id);
    // The value shown, followed by "%".
    void SetValue(std::int32_t newValue);
    void SetState(bool state);
    // What touching the tile does: the handler, if any, gets the opposite of the shown state.
    void ToggleState();
    void SetHandler(ISectionInfo* handler) { intefaceHandler = handler; }
    // Removes the tile's controls.
    void Destroy();

    engine::Button* tile = nullptr;
    engine::Image* image = nullptr;
    engine::Text* labelText = nullptr;
    engine::Text* valueText = nullptr;
    std::int32_t sectionId = 0;
    ISectionInfo* intefaceHandler = nullptr;
    bool sectionState = true;

private:
    SectionInfoItem() = default;
};

}  // namespace tarvisk
