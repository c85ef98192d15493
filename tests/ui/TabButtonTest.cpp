#include <gtest/gtest.h>

#include "engine/controls/ControlTree.h"
#include "engine/controls/Image.h"
#include "ui/TabButton.h"

namespace tarvisk {
namespace {

void ExpectColor(engine::Color actual, engine::Color expected) {
    EXPECT_FLOAT_EQ(actual.r, expected.r);
    EXPECT_FLOAT_EQ(actual.g, expected.g);
    EXPECT_FLOAT_EQ(actual.b, expected.b);
    EXPECT_FLOAT_EQ(actual.a, expected.a);
}

TEST(TabButtonTest, PaintsTheBackgroundWithTheColourOfItsState) {
    engine::ControlTree tree;
    engine::Image& background = tree.root().Add<engine::Image>("VehicleTab");
    TabButton tab(background);

    tab.SetState(true);
    ExpectColor(background.color(), {0.7333333f, 0.7333333f, 0.7333333f, 1.0f});
    tab.SetState(false);
    ExpectColor(background.color(), {0.3396226f, 0.3396226f, 0.3396226f, 1.0f});

    tab.activeColor = engine::Color::green();
    tab.SetState(true);
    ExpectColor(background.color(), engine::Color::green());
}

}  // namespace
}  // namespace tarvisk
