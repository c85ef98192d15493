#include <gtest/gtest.h>

#include "engine/controls/Button.h"
#include "engine/controls/ControlTree.h"
#include "ui/SelectableButton.h"

namespace tarvisk {
namespace {

TEST(SelectableButtonTest, ActiveEnlargesAndSwapsCoverForShadow) {
    engine::ControlTree tree;
    engine::Button& button = SelectableButton::BuildControls(tree.root(), "ModeButton");
    SelectableButton selectable(button);
    engine::Control& shadow = button.Get("Shadow");
    engine::Control& cover = button.Get("Cover");
    ASSERT_EQ(selectable.shadow, &shadow);
    ASSERT_EQ(selectable.cover, &cover);
    EXPECT_FALSE(shadow.IsVisible());
    EXPECT_TRUE(cover.IsVisible());

    for (bool state : {true, false, true}) {
        selectable.SetActive(state);
        const float scale = state ? 1.3f : 1.0f;
        EXPECT_FLOAT_EQ(button.localScale().x, scale);
        EXPECT_FLOAT_EQ(button.localScale().y, scale);
        EXPECT_EQ(shadow.IsVisible(), state);
        EXPECT_EQ(cover.IsVisible(), !state);
        EXPECT_EQ(selectable.IsActive(), state);
    }

    SelectableButton bare(tree.root().Add<engine::Button>("Bare"), nullptr, nullptr);
    bare.SetActive(true);  // without decorations only the scale changes
    EXPECT_FLOAT_EQ(bare.button.localScale().x, 1.3f);
}

}  // namespace
}  // namespace tarvisk
