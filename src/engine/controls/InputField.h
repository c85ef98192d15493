#pragma once

#include <cstdint>
#include <string>

#include "engine/controls/Control.h"
#include "engine/controls/ListenerList.h"

namespace tarvisk::engine {

// An editable single-line text. Text set by code is stored as given; what the user types is filtered by
// the content type and cut to characterLimit (in characters, not bytes).
class InputField : public Control {
public:
    enum class ContentType : std::int32_t {
        Standard = 0,
        Integer = 1,   // digits, a leading minus
        Decimal = 2,   // digits, a leading minus, one decimal point
        Password = 3,  // any text, drawn masked
    };

    explicit InputField(std::string name, ContentType contentType = ContentType::Standard);

    const std::string& text() const { return text_; }
    // onValueChanged runs when the text actually changes.
    void SetText(std::string text);
    void SetTextWithoutNotify(std::string text);

    const std::string& placeholder() const { return placeholder_; }
    void SetPlaceholder(std::string placeholder);

    ContentType contentType() const { return contentType_; }
    void SetContentType(ContentType contentType);

    // 0 means no limit.
    int characterLimit() const { return characterLimit_; }
    void SetCharacterLimit(int characterLimit);

    // The user's edit: the field's whole new text, as the front end reports it. Ignored (false) while the
    // field does not accept user input.
    bool Type(const std::string& text);
    // The user leaves the field (confirm or focus lost): onEndEdit with the text.
    bool EndEdit();

    ListenerList<std::string> onValueChanged;
    ListenerList<std::string> onEndEdit;

private:
    bool Store(std::string text);
    std::string Filter(const std::string& typed) const;

    std::string text_;
    std::string placeholder_;
    ContentType contentType_;
    int characterLimit_ = 0;
};

}  // namespace tarvisk::engine
