#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/controls/ControlTree.h"
#include "engine/controls/Dropdown.h"
#include "engine/controls/Image.h"
#include "engine/controls/InputField.h"
#include "engine/controls/ListenerList.h"
#include "engine/controls/Slider.h"
#include "engine/controls/Toggle.h"

namespace tarvisk::engine {
namespace {

TEST(ControlsValueTest, ToggleNotifiesOnlyOnRealChangesAndNotifyingSetters) {
    ControlTree tree;
    auto& toggle = tree.root().Add<Toggle>("Toggle");
    std::vector<bool> seen;
    toggle.onValueChanged.AddListener([&](bool on) { seen.push_back(on); });

    toggle.SetIsOnWithoutNotify(true);
    toggle.SetIsOn(true);  // already on
    toggle.SetIsOn(false);
    EXPECT_TRUE(toggle.Click());
    toggle.SetInteractable(false);
    EXPECT_FALSE(toggle.Click());
    toggle.SetIsOn(false);  // code may still change a disabled toggle

    EXPECT_EQ(seen, (std::vector<bool>{false, true, false}));
    EXPECT_FALSE(toggle.isOn());
}

TEST(ControlsValueTest, SliderClampsAndRoundsEveryStoredValue) {
    struct Case {
        float min, max;
        bool whole;
        float set, expected;
    };
    const Case cases[] = {
        {0, 1, false, 0.25f, 0.25f},
        {0, 1, false, -3, 0},
        {0, 1, false, 7, 1},
        {0, 10, true, 2.5f, 2},  // halves to even
        {0, 10, true, 3.5f, 4},
        {0, 10, true, 3.2f, 3},
        {0, 10, true, 12.7f, 10},
        {5, -5, false, 9, 5},  // reversed range still bounds
        {0, 1, false, NAN, 0},  // ignored, keeps the start value
    };
    for (const Case& c : cases) {
        Slider slider("S", c.min, c.max, c.whole);
        slider.SetValueWithoutNotify(0);
        slider.SetValue(c.set);
        EXPECT_FLOAT_EQ(slider.value(), c.expected) << c.min << ".." << c.max << " set " << c.set;
    }
}

TEST(ControlsValueTest, SliderRangeChangesReclampAndNotify) {
    ControlTree tree;
    auto& slider = tree.root().Add<Slider>("Volume", 0.0f, 10.0f);
    std::vector<float> seen;
    slider.onValueChanged.AddListener([&](float v) { seen.push_back(v); });

    slider.SetValueWithoutNotify(8.6f);
    slider.SetWholeNumbers(true);
    slider.SetMaxValue(5);
    slider.SetMinValue(0);  // unchanged, nothing happens
    slider.SetValue(5);     // same value
    EXPECT_TRUE(slider.Slide(1.4f));
    slider.SetVisible(false);
    EXPECT_FALSE(slider.Slide(3));

    EXPECT_EQ(seen, (std::vector<float>{9, 5, 1}));
}

TEST(ControlsValueTest, DropdownValueStaysWithinItsOptions) {
    ControlTree tree;
    auto& dd = tree.root().Add<Dropdown>("Config");
    std::vector<int> seen;
    dd.onValueChanged.AddListener([&](int v) { seen.push_back(v); });

    dd.SetValue(3);
    EXPECT_EQ(dd.value(), 0) << "no options: always 0";
    EXPECT_EQ(dd.SelectedText(), "");

    dd.AddOptions({"default", "sprayer", "seeder"});
    dd.SetValue(7);
    EXPECT_EQ(dd.value(), 2);
    dd.SetValue(-1);
    EXPECT_EQ(dd.value(), 0);
    dd.SetValueWithoutNotify(1);
    EXPECT_EQ(dd.SelectedText(), "sprayer");
    EXPECT_FALSE(dd.Choose(3)) << "the user cannot pick past the end";
    EXPECT_TRUE(dd.Choose(2));

    dd.ClearOptions();
    EXPECT_EQ(dd.value(), 0);
    EXPECT_TRUE(dd.options().empty());
    EXPECT_EQ(seen, (std::vector<int>{2, 0, 2}));
}

TEST(ControlsValueTest, InputFieldFiltersWhatTheUserTypes) {
    using CT = InputField::ContentType;
    struct Case {
        CT type;
        int limit;
        std::string typed, expected;
    };
    const Case cases[] = {
        {CT::Standard, 0, "ab c-1.2", "ab c-1.2"},
        {CT::Integer, 0, "-12a3", "-123"},
        {CT::Integer, 0, "1-2", "12"},
        {CT::Integer, 0, "1.5", "15"},
        {CT::Decimal, 0, "-1.2.3", "-1.23"},
        {CT::Decimal, 0, "1,5", "15"},
        {CT::Password, 0, "p@ss word", "p@ss word"},
        {CT::Standard, 3, "abcdef", "abc"},
        {CT::Standard, 3, "łąka", "łąk"},  // characters, not bytes
        {CT::Integer, 2, "-123", "-1"},
    };
    for (const Case& c : cases) {
        InputField field("F", c.type);
        field.SetCharacterLimit(c.limit);
        EXPECT_TRUE(field.Type(c.typed));
        EXPECT_EQ(field.text(), c.expected) << c.typed;
    }

    InputField coded("F", CT::Integer);
    coded.SetText("not a number");
    EXPECT_EQ(coded.text(), "not a number") << "code is trusted";
}

TEST(ControlsValueTest, InputFieldEventsAndSetters) {
    ControlTree tree;
    auto& field = tree.root().Add<InputField>("Sensitivity", InputField::ContentType::Integer);
    std::vector<std::string> changes, ends;
    field.onValueChanged.AddListener([&](std::string t) { changes.push_back(t); });
    // The screen writes a clamped value back without a second notice.
    field.onEndEdit.AddListener([&](std::string t) {
        ends.push_back(t);
        if (std::stoi(t) > 100) field.SetTextWithoutNotify("100");
    });

    field.Type("150");
    field.Type("150");  // same text, no notice
    field.EndEdit();
    field.SetText("7");
    field.SetInteractable(false);
    EXPECT_FALSE(field.Type("8"));
    EXPECT_FALSE(field.EndEdit());

    EXPECT_EQ(field.text(), "7");
    EXPECT_EQ(changes, (std::vector<std::string>{"150", "7"}));
    EXPECT_EQ(ends, std::vector<std::string>{"150"});
}

TEST(ControlsValueTest, ImageFillAmountIsClamped) {
    Image image("Loading");
    image.SetFillAmount(1.2f);
    EXPECT_EQ(image.fillAmount(), 1.0f);
    image.SetFillAmount(-0.5f);
    EXPECT_EQ(image.fillAmount(), 0.0f);
}

TEST(ControlsValueTest, ListenersMayRemoveThemselvesAndOthersDuringACall) {
    ListenerList<int> list;
    std::vector<std::string> calls;
    ListenerHandle self, other, added;
    self = list.AddListener([&](int) {
        calls.push_back("self");
        list.RemoveListener(self);
    });
    list.AddListener([&](int) {
        calls.push_back("remover");
        list.RemoveListener(other);
        added = list.AddListener([&](int) { calls.push_back("added"); });
    });
    other = list.AddListener([&](int) { calls.push_back("other"); });

    list.Invoke(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"self", "remover"}))
        << "a removed listener is skipped, an added one waits for the next call";

    calls.clear();
    list.Invoke(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"remover", "added"}));
    EXPECT_FALSE(list.RemoveListener(self)) << "already gone";
    EXPECT_TRUE(list.RemoveListener(added));
}

TEST(ControlsValueTest, HandlesOfOneListDoNotRemoveAnothersListeners) {
    ListenerList<> a, b;
    int calls = 0;
    ListenerHandle ha = a.AddListener([&] { ++calls; });
    b.AddListener([&] { ++calls; });
    EXPECT_FALSE(b.RemoveListener(ha));
    b.Invoke();
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace tarvisk::engine
