#pragma once

#include <functional>
#include <string>

namespace tarvisk {

namespace engine {
class Control;
class InputField;
class Panel;
class Text;
}  // namespace engine

// One row of the section widths on the settings screen: a title and a numeric input. A light handle on
// the row's controls, which the parent owns; it must not be used once the row or its parent is gone.
class SectionConfig {
public:
    // Builds the "SectionConfig" row under parent, keeping the row's own layout.
    static SectionConfig Init(engine::Control& parent);

    const std::string& Title() const;
    void SetTitle(std::string title);
    // The input as a number; −1 when it is not one.
    float Value() const;
    void SetValue(float value);
    // Called with the new text on every change of the input.
    void AddListener(std::function<void(const std::string&)> call);
    // Removes the row from its parent.
    void Destroy();

    engine::Panel* row = nullptr;
    engine::Text* text = nullptr;
    engine::InputField* input = nullptr;

    // The formatting and parsing Value uses: shortest text that reads back as the same float.
    static std::string Format(float value);
    static float Parse(const std::string& text);
};

}  // namespace tarvisk
