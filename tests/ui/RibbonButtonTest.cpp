#include <gtest/gtest.h>

#include "engine/controls/Button.h"
#include "engine/controls/ControlTree.h"
#include "engine/controls/Image.h"
#include "engine/controls/Panel.h"
#include "ui/RibbonButton.h"

namespace tarvisk {
namespace {

using engine::Button;
using engine::Panel;

TEST(RibbonButtonTest, ActiveRaisesTheItemAndInactivePutsItBackAtTheOrigin) {
    engine::ControlTree tree;
    Button& item = tree.root().Add<Button>("RefLineButton");
    item.SetLocalPosition({12.0f, 4.0f});
    RibbonButton ribbon(item);

    ribbon.SetActive();
    EXPECT_TRUE(ribbon.IsActive());
    EXPECT_EQ(item.localPosition().x, 12.0f);
    EXPECT_EQ(item.localPosition().y, -RibbonButton::activeHeight);

    ribbon.SetInactive();
    EXPECT_FALSE(ribbon.IsActive());
    EXPECT_EQ(item.localPosition().x, 0.0f);
    EXPECT_EQ(item.localPosition().y, 0.0f);
}

TEST(RibbonButtonTest, ActsOnTheItemsButtonFoundOnceAndKept) {
    engine::ControlTree tree;
    Panel& item = tree.root().Add<Panel>("PointsRibbon");
    item.Add<engine::Image>("Frame");
    Panel& inner = item.Add<Panel>("Inner");
    Button& button = inner.Add<Button>("Button");
    RibbonButton ribbon(item);

    ASSERT_EQ(ribbon.GetButton(), &button);
    ribbon.SetSprite("points_active");
    ribbon.SetVisible(false);
    ribbon.SetInteractable(false);
    EXPECT_EQ(button.sprite(), "points_active");
    EXPECT_FALSE(button.IsVisible());
    EXPECT_FALSE(button.IsInteractable());
    EXPECT_TRUE(item.IsVisible());

    // A button added before it is looked up again does not replace the kept one.
    Button& earlier = item.Add<Button>("Another");
    earlier.SetAsFirstSibling();
    EXPECT_EQ(ribbon.GetButton(), &button);
}

TEST(RibbonButtonTest, AnItemWithoutAButtonIgnoresTheButtonSetters) {
    engine::ControlTree tree;
    Panel& item = tree.root().Add<Panel>("Empty");
    RibbonButton ribbon(item);
    EXPECT_EQ(ribbon.GetButton(), nullptr);
    ribbon.SetVisible(false);
    ribbon.SetInteractable(false);
    ribbon.SetSprite("x");
    EXPECT_TRUE(item.IsVisible());
    EXPECT_TRUE(item.IsInteractable());
}

}  // namespace
}  // namespace tarvisk
