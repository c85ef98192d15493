/*
 * Checks a numeric text field at two levels. The static parsing and formatting calls are tested
 * alone, with a flag that picks the decimal comma or the period. Then a field built on a panel is
 * driven through typing, accepting and ending the edit, while the test watches the error text, the
 * outline and the confirm count.
 */
#include <gtest/gtest.h>

#include "engine/controls/Image.h"
#include "engine/controls/InputField.h"
#include "engine/controls/Panel.h"
#include "engine/controls/Text.h"
#include "ui/NumberField.h"

#include <optional>
#include <string>

namespace tarvisk {
namespace {

TEST(NumberFieldTest, TakesTheDecimalSeparatorsOfTheLanguageAndRefusesEverythingElse) {
    struct Case {
        const char* text;
        std::optional<float> polish;
        std::optional<float> english;
    };
    const std::nullopt_t refused = std::nullopt;
    // A period is accepted under both settings, a comma only under the Polish one, so "4,5" gives
    // 4.5 or a refusal. Outer spaces are tolerated but inner ones are not, and the last entry is
    // all digits yet too large for a float.
    const Case cases[] = {
        {"4,5", 4.5f, refused},     {"4.5", 4.5f, 4.5f},       {"-0,25", -0.25f, refused}, {"-0.25", -0.25f, -0.25f},
        {"4,5,6", refused, refused}, {"4.5,6", refused, refused}, {"abc", refused, refused}, {"", refused, refused},
        {"1e3", refused, refused},   {" 4.5 ", 4.5f, 4.5f},     {"+3", 3.0f, 3.0f},         {",5", 0.5f, refused},
        {"7.", 7.0f, 7.0f},          {"-", refused, refused},   {"2m", refused, refused},   {"1 000", refused, refused},
        {"inf", refused, refused},   {"0x10", refused, refused},
        {"1000000000000000000000000000000000000000", refused, refused},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NumberField::Parse(c.text, true), c.polish) << "pl '" << c.text << "'";
        EXPECT_EQ(NumberField::Parse(c.text, false), c.english) << "en '" << c.text << "'";
    }
}

TEST(NumberFieldTest, LanguagesAndShownValues) {
    EXPECT_TRUE(NumberField::UsesDecimalComma("pl-PL"));
    EXPECT_FALSE(NumberField::UsesDecimalComma("en-US"));
    // A language name that is not a culture code falls back to the period.
    EXPECT_FALSE(NumberField::UsesDecimalComma("English"));
    EXPECT_EQ(NumberField::Format(4.5f, true), "4,5");
    EXPECT_EQ(NumberField::Format(-0.25f, false), "-0.25");
    EXPECT_EQ(NumberField::Format(6.0f, true), "6");
}

TEST(NumberFieldTest, ARefusalShowsItsMessageUntilTheNextEdit) {
    engine::Panel panel("Panel");
    NumberField field(panel, "Width", NumberField::Range::positive);
    // Set before SetValue, because the expected "4,5" depends on it.
    field.language = "pl-PL";
    int confirms = 0;
    field.onConfirm.AddListener([&] { ++confirms; });
    auto& message = panel.Get<engine::Text>("WidthError");
    auto& outline = panel.Get<engine::Image>("Width/ErrorOutline");

    field.SetValue(4.5f);
    EXPECT_EQ(field.input->text(), "4,5");
    EXPECT_FALSE(message.IsVisible());
    struct Case {
        const char* text;
        const char* message;
    };
    // "-1,5" parses as -1.5 and then fails the range, so it gets the positive message, not the
    // invalid one; zero also counts as out of range.
    const Case refusals[] = {{"abc", NumberField::invalidIdentifier}, {"0", NumberField::positiveIdentifier},
                             {"-1,5", NumberField::positiveIdentifier}};
    for (const Case& c : refusals) {
        field.input->Type(c.text);
        EXPECT_EQ(field.Accept(), std::nullopt) << c.text;
        EXPECT_TRUE(message.IsVisible()) << c.text;
        EXPECT_TRUE(outline.IsVisible()) << c.text;
        EXPECT_EQ(message.langIdentifier(), c.message) << c.text;
    }
    // Typing alone clears the error, before any new Accept.
    field.input->Type("2,25");
    EXPECT_FALSE(message.IsVisible());
    EXPECT_FALSE(outline.IsVisible());
    ASSERT_TRUE(field.input->EndEdit());
    // The total is one, so the refused Accept calls above raised no confirm.
    EXPECT_EQ(confirms, 1);
    EXPECT_EQ(field.Accept(), 2.25f);
    // Typed text is kept as typed: a comma is not dropped on the way in.
    EXPECT_EQ(field.input->text(), "2,25");
}

}  // namespace
}  // namespace tarvisk
