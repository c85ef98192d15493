#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/controls/Button.h"
#include "engine/controls/ControlTree.h"
#include "engine/controls/Image.h"
#include "engine/controls/Panel.h"
#include "engine/controls/ScrollList.h"
#include "engine/controls/Text.h"

namespace tarvisk::engine {
namespace {

TEST(ControlsTreeTest, PathsAreNamesFromTheRootAndFindResolvesThem) {
    ControlTree tree;
    auto& bar = tree.root().Add<Panel>("MainBar");
    auto& start = bar.Add<Button>("StartButton");
    auto& caption = start.Add<Text>("Caption", "Start");

    EXPECT_EQ(tree.root().Path(), "Canvas");
    EXPECT_EQ(caption.Path(), "Canvas/MainBar/StartButton/Caption");
    EXPECT_EQ(tree.Find("Canvas"), &tree.root());
    EXPECT_EQ(tree.Find(start.Path()), &start);
    EXPECT_EQ(tree.Find<Text>("Canvas/MainBar/StartButton/Caption"), &caption);
    EXPECT_EQ(bar.Find("StartButton/Caption"), &caption);
    EXPECT_EQ(bar.Find(""), &bar);
    EXPECT_EQ(&tree.Get<Button>("Canvas/MainBar/StartButton"), &start);

    for (const char* bad : {"MainBar", "Canvas/", "Canvas/MainBar/", "Canvas//MainBar", "CanvasX/MainBar",
                            "Canvas/MainBar/Missing", "/Canvas/MainBar"}) {
        EXPECT_EQ(tree.Find(bad), nullptr) << bad;
    }
    EXPECT_EQ(tree.Find<Text>("Canvas/MainBar/StartButton"), nullptr) << "wrong kind";
    EXPECT_THROW(tree.Get<Text>("Canvas/MainBar/StartButton"), std::out_of_range);
}

TEST(ControlsTreeTest, ChildNamesMustBeUsableAsPathParts) {
    ControlTree tree;
    tree.root().Add<Panel>("Panel");
    EXPECT_THROW(tree.root().Add<Button>("Panel"), std::invalid_argument);
    EXPECT_THROW(tree.root().Add<Button>(""), std::invalid_argument);
    EXPECT_THROW(tree.root().Add<Button>("a/b"), std::invalid_argument);
    EXPECT_EQ(tree.root().ChildCount(), 1);
}

TEST(ControlsTreeTest, PathsStayStableWhenSiblingsMoveOrGo) {
    ControlTree tree;
    auto& a = tree.root().Add<Text>("A");
    auto& b = tree.root().Add<Text>("B");
    auto& c = tree.root().Add<Text>("C");

    c.SetAsFirstSibling();
    EXPECT_EQ(c.GetSiblingIndex(), 0);
    EXPECT_EQ(a.GetSiblingIndex(), 1);
    a.Destroy();
    EXPECT_EQ(tree.Find("Canvas/B"), &b);
    EXPECT_EQ(b.Path(), "Canvas/B");
    EXPECT_EQ(tree.Find("Canvas/A"), nullptr);
    tree.root().Add<Text>("A");  // the name is free again
    EXPECT_EQ(tree.root().GetChild(2).name(), "A");

    b.SetSiblingIndex(99);
    EXPECT_EQ(b.GetSiblingIndex(), 2);
    EXPECT_THROW(tree.root().Destroy(), std::logic_error);
}

TEST(ControlsTreeTest, VisibilityAndInteractabilityFollowTheAncestors) {
    ControlTree tree;
    auto& panel = tree.root().Add<Panel>("Panel");
    auto& button = panel.Add<Button>("Button");
    int clicks = 0;
    button.onClick.AddListener([&] { ++clicks; });

    struct Case {
        bool panelVisible, panelInteractable, buttonVisible, buttonInteractable, fires;
    };
    const Case cases[] = {
        {true, true, true, true, true},
        {false, true, true, true, false},
        {true, false, true, true, false},
        {true, true, false, true, false},
        {true, true, true, false, false},
    };
    for (const Case& c : cases) {
        panel.SetVisible(c.panelVisible);
        panel.SetInteractable(c.panelInteractable);
        button.SetVisible(c.buttonVisible);
        button.SetInteractable(c.buttonInteractable);
        int before = clicks;
        EXPECT_EQ(button.Press(), c.fires);
        EXPECT_EQ(clicks - before, c.fires ? 1 : 0);
        EXPECT_EQ(button.IsVisible(), c.buttonVisible) << "own state is kept apart from the parent's";
        EXPECT_EQ(button.IsVisibleInHierarchy(), c.panelVisible && c.buttonVisible);
        EXPECT_EQ(button.IsInteractableInHierarchy(), c.panelInteractable && c.buttonInteractable);
    }
}

TEST(ControlsTreeTest, HitTestFindsTheTopmostVisibleGraphic) {
    ControlTree tree;
    tree.SetScreen(1000, 800, 1);
    auto& back = tree.root().Add<Image>("Back");
    back.SetRect({0, 0, 100, 100});
    auto& front = tree.root().Add<Image>("Front");
    front.SetRect({50, 50, 100, 100});
    auto& group = tree.root().Add<Panel>("Group");  // no graphic of its own
    group.SetRect({0, 0, 1000, 800});
    auto& label = back.Add<Text>("Label");
    label.SetRect({0, 0, 100, 100});
    auto& inner = back.Add<Button>("Inner");
    inner.SetRect({10, 10, 20, 20});

    EXPECT_EQ(tree.HitTest({75, 75}), &front) << "a later sibling lies on top";
    EXPECT_EQ(tree.HitTest({15, 15}), &inner) << "a child lies on top of its parent";
    EXPECT_EQ(tree.HitTest({40, 40}), &back) << "text is no raycast target";
    EXPECT_EQ(tree.HitTest({500, 500}), nullptr) << "neither the root nor a bare panel blocks taps";
    EXPECT_EQ(tree.HitTest({100, 20}), nullptr) << "right edge is outside";

    front.SetVisible(false);
    EXPECT_EQ(tree.HitTest({75, 75}), &back);
    back.SetVisible(false);
    EXPECT_EQ(tree.HitTest({15, 15}), nullptr) << "a hidden parent hides its children";
    EXPECT_FALSE(tree.IsPointerOverUI({15, 15}));

    group.SetRaycastTarget(true);
    EXPECT_EQ(tree.HitTest({500, 500}), &group);
    group.SetInteractable(false);
    EXPECT_TRUE(tree.IsPointerOverUI({500, 500})) << "a disabled graphic still blocks taps";
}

TEST(ControlsTreeTest, ScreenPointsMapToCanvasUnits) {
    ControlTree tree;
    tree.SetScreen(1600, 1000, 2);
    EXPECT_EQ(tree.root().rect(), Rect(0, 0, 800, 500));
    Vector2 canvas = tree.ScreenToCanvas({200, 900, 0});  // near the top-left corner
    EXPECT_FLOAT_EQ(canvas.x, 100);
    EXPECT_FLOAT_EQ(canvas.y, 50);
    Vector3 back = tree.CanvasToScreen(canvas);
    EXPECT_FLOAT_EQ(back.x, 200);
    EXPECT_FLOAT_EQ(back.y, 900);
}

TEST(ControlsTreeTest, ObserverSeesEveryStateChangeOnce) {
    ControlTree tree;
    std::vector<std::string> changed;
    std::vector<std::string> removed;
    tree.onChanged = [&](Control& c) { changed.push_back(c.Path()); };
    tree.onRemoved = [&](Control& c) { removed.push_back(c.Path()); };

    auto& panel = tree.root().Add<Panel>("Panel");
    auto& text = panel.Add<Text>("Text");
    EXPECT_EQ(changed, (std::vector<std::string>{"Canvas", "Canvas/Panel"}));

    changed.clear();
    std::uint64_t before = text.version();
    text.SetText("a");
    text.SetText("a");  // no change, no notice
    text.SetFontSize(20);
    text.SetRect({1, 2, 3, 4});
    text.SetVisible(false);
    EXPECT_EQ(text.version() - before, 4u);
    EXPECT_EQ(changed, std::vector<std::string>(4, "Canvas/Panel/Text"));

    changed.clear();
    panel.Destroy();
    EXPECT_EQ(removed, std::vector<std::string>{"Canvas/Panel"});
    EXPECT_EQ(changed, std::vector<std::string>{"Canvas"});
}

TEST(ControlsTreeTest, ScrollListRowsJoinTheTreeAndAreClippedToTheList) {
    ControlTree tree;
    int notices = 0;
    tree.onChanged = [&](Control&) { ++notices; };
    auto& list = tree.root().Add<ScrollList>("List");
    ASSERT_EQ(list.content().tree(), &tree) << "the content panel made in the constructor joined too";

    notices = 0;
    auto& row = list.content().Add<Image>("Row0");
    row.SetColor(Color::grey());
    EXPECT_EQ(notices, 2);
    EXPECT_EQ(row.Path(), "Canvas/List/Content/Row0");

    list.SetRect({0, 0, 100, 50});
    row.SetRect({0, 40, 100, 30});
    EXPECT_EQ(tree.HitTest({10, 45}), &row);
    EXPECT_EQ(tree.HitTest({10, 60}), nullptr) << "a row scrolled out of the viewport is not hit";

    list.SetScrollPosition(1.5f);
    EXPECT_EQ(list.scrollPosition(), 1.0f);
    list.content().DestroyChildren();
    EXPECT_EQ(list.content().ChildCount(), 0);
}

TEST(ControlsTreeTest, ButtonMayDestroyItsOwnWindowFromItsClick) {
    ControlTree tree;
    auto& window = tree.root().Add<Panel>("YesNoWindow");
    auto& yes = window.Add<Button>("Yes");
    int later = 0;
    yes.onClick.AddListener([&] { window.Destroy(); });
    yes.onClick.AddListener([&] { ++later; });

    EXPECT_TRUE(yes.Press());
    EXPECT_EQ(tree.Find("Canvas/YesNoWindow"), nullptr);
    EXPECT_EQ(later, 0) << "listeners of a destroyed control are not called";
}

}  // namespace
}  // namespace tarvisk::engine
