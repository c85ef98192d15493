#include "ui/NumberField.h"

#include "engine/controls/Image.h"
#include "engine/controls/InputField.h"
#include "engine/controls/Text.h"
#include "settings/LangResolver.h"
#include "ui/DialogControls.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <system_error>

namespace tarvisk {

NumberField::NumberField(engine::Control& parent, std::string name, Range range) : range(range) {
    input = &parent.Add<engine::InputField>(name, engine::InputField::ContentType::Standard);
    errorOutline = &input->Add<engine::Image>("ErrorOutline");
    errorOutline->SetRaycastTarget(false);
    errorOutline->SetVisible(false);
    errorText = &LangResolver::AddLabel(parent, name + "Error", invalidIdentifier, invalidText);
    errorText->SetVisible(false);
    // A new edit takes the old refusal away; the check comes again on confirm.
    input->onValueChanged.AddListener([this](const std::string&) { ClearError(); });
    input->onEndEdit.AddListener([this](const std::string&) { onConfirm.Invoke(); });
}

std::optional<float> NumberField::Parse(std::string_view text, bool decimalComma) {
    const std::optional<double> value = ParseDouble(text, decimalComma);
    if (!value) return std::nullopt;
    const float result = static_cast<float>(*value);
    if (!std::isfinite(result)) return std::nullopt;
    return result;
}

std::optional<double> NumberField::ParseDouble(std::string_view text, bool decimalComma) {
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    std::string plain;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        if (text.front() == '-') plain += '-';
        text.remove_prefix(1);
    }
    bool separator = false;
    bool digit = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            digit = true;
            plain += c;
        } else if ((c == '.' || (c == ',' && decimalComma)) && !separator) {
            separator = true;
            plain += '.';
        } else {
            return std::nullopt;
        }
    }
    if (!digit) return std::nullopt;
    double value = 0.0;
    const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value, std::chars_format::fixed);
    if (ec != std::errc() || end != plain.data() + plain.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

bool NumberField::UsesDecimalComma(const std::string& language) { return language.rfind("pl", 0) == 0; }

std::string NumberField::Format(float value, bool decimalComma) {
    char text[64];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    std::string out = ec == std::errc() ? std::string(text, end) : std::string("0");
    if (decimalComma)
        for (char& c : out)
            if (c == '.') c = ',';
    return out;
}

bool NumberField::DecimalComma() const {
    if (!language.empty()) return UsesDecimalComma(language);
    return LangResolver::self && UsesDecimalComma(LangResolver::self->language());
}

void NumberField::SetValue(float value) {
    input->SetTextWithoutNotify(Format(value, DecimalComma()));
    ClearError();
}

std::optional<float> NumberField::Accept() {
    const std::optional<float> value = Parse(input->text(), DecimalComma());
    if (!value) {
        Refuse(invalidIdentifier, invalidText);
        return std::nullopt;
    }
    if (range == Range::positive && !(*value > 0.0f)) {
        Refuse(positiveIdentifier, positiveText);
        return std::nullopt;
    }
    if (range == Range::nonNegative && !(*value >= 0.0f)) {
        Refuse(nonNegativeIdentifier, nonNegativeText);
        return std::nullopt;
    }
    ClearError();
    return value;
}

void NumberField::Refuse(const char* identifier, const char* builtInText) {
    DialogControls::ShowTranslated(*errorText, identifier, builtInText);
    errorText->SetVisible(true);
    errorOutline->SetVisible(true);
}

void NumberField::ClearError() {
    errorText->SetVisible(false);
    errorOutline->SetVisible(false);
}

bool NumberField::IsRefused() const { return errorText->IsVisible(); }

}  // namespace tarvisk
