#include "engine/controls/InputField.h"

namespace tarvisk::engine {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Keeps the first `limit` UTF-8 code points.
std::string CutToCharacters(const std::string& s, int limit) {
    int count = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        bool leadByte = (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80;
        if (leadByte && count++ == limit) return s.substr(0, i);
    }
    return s;
}

}  // namespace

InputField::InputField(std::string name, ContentType contentType)
    : Control(ControlKind::InputField, std::move(name), true), contentType_(contentType) {}

bool InputField::Store(std::string text) {
    if (text_ == text) return false;
    text_ = std::move(text);
    NotifyChanged();
    return true;
}

void InputField::SetText(std::string text) {
    if (Store(std::move(text))) onValueChanged.Invoke(text_);
}

void InputField::SetTextWithoutNotify(std::string text) { Store(std::move(text)); }

void InputField::SetPlaceholder(std::string placeholder) {
    if (placeholder_ == placeholder) return;
    placeholder_ = std::move(placeholder);
    NotifyChanged();
}

void InputField::SetContentType(ContentType contentType) {
    if (contentType_ == contentType) return;
    contentType_ = contentType;
    NotifyChanged();
}

void InputField::SetCharacterLimit(int characterLimit) {
    if (characterLimit < 0) characterLimit = 0;
    if (characterLimit_ == characterLimit) return;
    characterLimit_ = characterLimit;
    NotifyChanged();
}

std::string InputField::Filter(const std::string& typed) const {
    std::string out;
    if (contentType_ == ContentType::Integer || contentType_ == ContentType::Decimal) {
        bool point = false;
        for (char c : typed) {
            if (IsDigit(c)) {
                out += c;
            } else if (c == '-' && out.empty()) {
                out += c;
            } else if (c == '.' && contentType_ == ContentType::Decimal && !point) {
                point = true;
                out += c;
            }
        }
    } else {
        out = typed;
    }
    if (characterLimit_ > 0) out = CutToCharacters(out, characterLimit_);
    return out;
}

bool InputField::Type(const std::string& text) {
    if (!AcceptsUserInput()) return false;
    SetText(Filter(text));
    return true;
}

bool InputField::EndEdit() {
    if (!AcceptsUserInput()) return false;
    onEndEdit.Invoke(text_);
    return true;
}

}  // namespace tarvisk::engine
