#pragma once

#include <string>

namespace tarvisk {

namespace engine {
class Button;
class Control;
}  // namespace engine

// A button with two looks: active, it stands enlarged with its shadow shown and its cover hidden;
// inactive, at scale 1 with the cover shown and no shadow.
//
// Controls, as BuildControls makes them (or the screen's own, given to the constructor):
//   <name> (Button)        enlarged by resizeScale while active (Control scale)
//     "Shadow" (Image)     shadow, shown while active
//     "Cover" (Image)      cover, shown while inactive
// The controls must outlive this object. Main loop.
class SelectableButton {
public:
    static constexpr float resizeScale = 1.3f;

    static engine::Button& BuildControls(engine::Control& parent, std::string name);

    // Takes the children "Shadow" and "Cover" of `button` when it has them.
    explicit SelectableButton(engine::Control& button);
    // `shadow` and `cover` may be null.
    SelectableButton(engine::Control& button, engine::Control* shadow, engine::Control* cover);

    void SetActive(bool state);
    bool IsActive() const { return active; }

    engine::Control& button;
    engine::Control* shadow;
    engine::Control* cover;
    bool active = false;
};

}  // namespace tarvisk
