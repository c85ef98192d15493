#pragma once

#include <string>

#include "engine/controls/Control.h"
#include "engine/math/Color.h"

namespace tarvisk::engine {

// A text label; it does not block taps unless the screen makes it a raycast target.
class Text : public Control {
public:
    static constexpr float kDefaultFontSize = 14.0f;

    explicit Text(std::string name, std::string text = {});

    const std::string& text() const { return text_; }
    void SetText(std::string text);

    Color color() const { return color_; }
    void SetColor(Color color);

    float fontSize() const { return fontSize_; }
    void SetFontSize(float fontSize);

    // The key of this label's translation; empty for a label that is not translated. Setting it changes
    // no text: the screen's language resolver writes the translation.
    const std::string& langIdentifier() const { return langIdentifier_; }
    void SetLangIdentifier(std::string identifier);

private:
    std::string text_;
    Color color_ = Color::black();
    float fontSize_ = kDefaultFontSize;
    std::string langIdentifier_;
};

}  // namespace tarvisk::engine
