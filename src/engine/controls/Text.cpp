#include "engine/controls/Text.h"

namespace tarvisk::engine {

Text::Text(std::string name, std::string text)
    : Control(ControlKind::Text, std::move(name), false), text_(std::move(text)) {}

void Text::SetText(std::string text) {
    if (text_ == text) return;
    text_ = std::move(text);
    NotifyChanged();
}

void Text::SetColor(Color color) {
    if (color_.r == color.r && color_.g == color.g && color_.b == color.b && color_.a == color.a) return;
    color_ = color;
    NotifyChanged();
}

void Text::SetFontSize(float fontSize) {
    if (fontSize_ == fontSize) return;
    fontSize_ = fontSize;
    NotifyChanged();
}

void Text::SetLangIdentifier(std::string identifier) {
    if (langIdentifier_ == identifier) return;
    langIdentifier_ = std::move(identifier);
    NotifyChanged();
}

}  // namespace tarvisk::engine
