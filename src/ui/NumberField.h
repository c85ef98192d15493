#pragma once

#include "engine/controls/ListenerList.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarvisk {

namespace engine {
class Control;
class Image;
class InputField;
class Text;
}  // namespace engine

// A field for one number the driver types: a width, a shift, an offset. It takes the decimal point and,
// where the interface language writes one, the decimal comma, so "4,5" is 4.5 and never 45. Anything
// else is refused with a message right after the field. Enter in the field raises onConfirm.
//
// Controls, added under the parent given in this order: the input `name` (free text: the field checks
// the whole text itself rather than dropping characters as they are typed) with the image
// "ErrorOutline" (shown while the text is refused), then the text `name` + "Error", the message,
// hidden unless the text is refused.
// Main loop.
class NumberField {
public:
    // What a number must also be to be taken.
    enum class Range : std::int32_t { any = 0, positive = 1, nonNegative = 2 };

    static constexpr const char* invalidIdentifier = "number_field_invalid";
    static constexpr const char* invalidText = "Enter a number, e.g. 4.5";
    static constexpr const char* positiveIdentifier = "number_field_positive";
    static constexpr const char* positiveText = "Enter a number greater than 0";
    static constexpr const char* nonNegativeIdentifier = "number_field_non_negative";
    static constexpr const char* nonNegativeText = "Enter a number of 0 or more";

    NumberField(engine::Control& parent, std::string name, Range range = Range::any);

    // The whole text as one number: blanks around it, a sign, digits with at most one decimal separator
    // (the point, and the comma when `decimalComma`), a digit at least. No exponent, no digit grouping;
    // a number too large for a float is refused.
    static std::optional<float> Parse(std::string_view text, bool decimalComma);
    // The same rules at double precision (a latitude kept as a float would be off by decimetres); only
    // a number too large for a double is refused.
    static std::optional<double> ParseDouble(std::string_view text, bool decimalComma);
    // The interface languages that write a decimal comma.
    static bool UsesDecimalComma(const std::string& language);
    // The value's shortest text, with the comma as decimal separator when `decimalComma`.
    static std::string Format(float value, bool decimalComma);

    // The language whose separator counts; empty means the run's translation (LangResolver::self), and
    // the point only when there is none.
    std::string language;
    bool DecimalComma() const;

    // Shows the value and clears any refusal.
    void SetValue(float value);
    // The typed value when it is taken; otherwise the refusal is shown and nothing is returned.
    std::optional<float> Accept();
    void ClearError();
    bool IsRefused() const;
    // Shows a refusal of the owner's own rule (a whole number, a bound another field sets) beside the field.
    void Refuse(const char* identifier, const char* builtInText);

    engine::ListenerList<> onConfirm;

    engine::InputField* input = nullptr;
    engine::Image* errorOutline = nullptr;
    engine::Text* errorText = nullptr;
    Range range;
};

}  // namespace tarvisk
