#include <gtest/gtest.h>

#include "engine/controls/Button.h"
#include "engine/controls/ControlTree.h"
#include "engine/controls/Image.h"
#include "engine/controls/Panel.h"
#include "engine/controls/ScrollList.h"
#include "engine/controls/Text.h"
#include "ui/ISimpleListHandler.h"
#include "ui/SimpleList.h"
#include "ui/SimpleListItem.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace tarvisk {
namespace {

using engine::Color;
using Names = std::vector<std::string>;

struct RecordingHandler : ISimpleListHandler {
    struct Call {
        std::string text;
        bool selectedThen;
    };
    std::vector<Call> calls;
    std::function<void(SimpleList&)> then;

    void OnItemClicked(SimpleList& list, SimpleListItem& item) override {
        calls.push_back({item.GetText(), item.GetSelectionState()});
        if (then) then(list);
    }
};

class SimpleListTest : public ::testing::Test {
protected:
    engine::ControlTree tree;
    engine::ScrollList& scroll = tree.root().Add<engine::ScrollList>("AreaList");
    SimpleList list{scroll.content(), "pin", "eye"};
    RecordingHandler handler;

    void SetUp() override { list.SetHandler(&handler); }

    SimpleListItem& Row(int index) { return *list.itemsList.at(static_cast<std::size_t>(index)); }
    void Click(int index) { ASSERT_TRUE(Row(index).root->Press()); }
};

TEST_F(SimpleListTest, RowsAreControlSubtreesUnderTheContentInOrder) {
    const std::vector<Guid> guids = list.AddToList(std::vector<SimpleList::ListEntry>{{"field", 0}, {"north", 2}});
    list.AddToList(Names{"south"});

    ASSERT_EQ(scroll.content().ChildCount(), 3);
    EXPECT_EQ(Row(0).root->Path(), "Canvas/AreaList/Content/SimpleListItem");
    EXPECT_EQ(Row(1).root->name(), "SimpleListItem_1");
    EXPECT_EQ(Row(2).root->name(), "SimpleListItem_2");
    engine::Control& row1 = *Row(1).root;
    EXPECT_EQ(row1.Get<engine::Text>("ContentHolder/ItemText").text(), "north");
    EXPECT_EQ(row1.Get<engine::Image>("ContentHolder/Icon").sprite(), "pin");
    EXPECT_EQ(row1.Get<engine::Image>("ContentHolder/Icon2").sprite(), "eye");
    EXPECT_FALSE(row1.Get<engine::Text>("ContentHolder/FrontIconText").IsVisible());
    EXPECT_EQ(row1.Get<engine::Panel>("ContentHolder").localPosition().x, 80.0f);
    EXPECT_EQ(Row(2).contentHolder->localPosition().x, 0.0f);
    EXPECT_EQ(row1.Get<engine::Image>("Background").color(), Color::white());

    ASSERT_EQ(guids.size(), 2u);
    EXPECT_EQ(guids[0], Row(0).GetGuid());
    std::set<std::string> distinct;
    for (auto& row : list.itemsList) {
        EXPECT_FALSE(row->GetGuid().IsEmpty());
        EXPECT_FALSE(row->GetSelectionState());
        EXPECT_FALSE(row->GetIconVisible());
        distinct.insert(row->GetGuid().ToString());
    }
    EXPECT_EQ(distinct.size(), 3u);
    EXPECT_EQ(Row(0).GetGuid().ToString().size(), 36u);

    list.ReloadList({"only"});
    ASSERT_EQ(scroll.content().ChildCount(), 1);
    EXPECT_EQ(Row(0).root->name(), "SimpleListItem");
    EXPECT_EQ(list.FindItem(guids[0]), nullptr);
}

TEST_F(SimpleListTest, ClickingSelectsOneRowAndClickingItAgainUnselectsItWithTheHandlerToldBothTimes) {
    list.AddToList(Names{"a", "b"});
    Click(0);
    Click(1);
    EXPECT_FALSE(Row(0).GetSelectionState());
    EXPECT_TRUE(Row(1).GetSelectionState());
    EXPECT_EQ(Row(1).itemBackground->color(), Color::grey());
    EXPECT_EQ(Row(0).itemBackground->color(), Color::white());
    EXPECT_EQ(list.GetSelectedItem(), "b");

    Click(1);
    ASSERT_EQ(handler.calls.size(), 3u);
    EXPECT_EQ(handler.calls[2].text, "b");
    EXPECT_FALSE(handler.calls[2].selectedThen);
    EXPECT_EQ(list.GetSelectedItem(), std::nullopt);
}

TEST_F(SimpleListTest, RowPropertiesDecideWhatAClickDoes) {
    struct Case {
        const char* name;
        bool clickable, selectable;
        bool handlerCalled, selectedAfter;
    };
    const Case cases[] = {
        {"clickable and selectable", true, true, true, true},
        {"not selectable keeps its colour and state but tells the handler", true, false, true, false},
        {"not clickable never reaches the list", false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        handler.calls.clear();
        list.ReloadList({"row"});
        list.SetProperties("row", c.clickable, c.selectable);
        Click(0);
        EXPECT_EQ(handler.calls.size(), c.handlerCalled ? 1u : 0u);
        EXPECT_EQ(Row(0).GetSelectionState(), c.selectedAfter);
        EXPECT_EQ(Row(0).itemBackground->color(), c.selectedAfter ? Color::grey() : Color::white());
    }
}

TEST_F(SimpleListTest, TheAllZeroGuidSelectsNothingAndClearsTheSelection) {
    list.AddToList(Names{"a", "b"});
    EXPECT_EQ(list.GetSelectedItemGuid(), Guid::Empty());
    list.SelectItem(list.GetSelectedItemGuid());
    EXPECT_EQ(list.GetSelectedItem(), std::nullopt);
    EXPECT_TRUE(handler.calls.empty());

    list.SelectItem(std::string("b"));
    EXPECT_EQ(list.GetSelectedItemGuid(), Row(1).GetGuid());
    list.SelectItem(Guid::Empty());
    EXPECT_EQ(list.GetSelectedItem(), std::nullopt);
    EXPECT_EQ(handler.calls.size(), 1u);
}

TEST_F(SimpleListTest, MarksGoToEveryRowOfTheTextAndAreReportedFromTheFirst) {
    list.AddToList(Names{"twin", "other", "twin"});
    list.MarkItem("twin", 0);
    EXPECT_TRUE(Row(0).GetIconVisible());
    EXPECT_TRUE(Row(2).GetIconVisible());
    EXPECT_FALSE(Row(1).GetIconVisible());
    EXPECT_TRUE(Row(2).itemIcon->IsVisible());
    EXPECT_EQ(list.GetMarkedItems(), (std::vector<std::string>{"twin", "twin"}));

    list.MarkItem(Row(0).GetGuid(), 0, false);
    EXPECT_FALSE(list.IsItemMarked("twin", 0)) << "the first row counts";
    list.MarkItem(Row(2).GetGuid(), 0, false);
    list.MarkItem(Row(0).GetGuid(), 0, true);
    EXPECT_TRUE(list.IsItemMarked("twin", 0));
    EXPECT_FALSE(list.IsItemMarked("missing", 0));
    EXPECT_FALSE(list.IsItemMarked("Twin", 0)) << "case-sensitive";

    list.MarkAll(7);  // any non-zero index is the second mark
    for (auto& row : list.itemsList) EXPECT_TRUE(row->GetIcon2Visible() && row->itemIcon2->IsVisible());
    list.UnmarkItem("other", 1);
    EXPECT_FALSE(list.IsItemMarked("other", 1));
    list.UnmarkAll(0);
    EXPECT_TRUE(list.GetMarkedItems().empty());
}

TEST_F(SimpleListTest, WithoutASecondIconTheSecondMarkIsNeverShown) {
    SimpleList single(tree.root().Add<engine::Panel>("Single"), "pin");
    single.AddToList(Names{"a"});
    single.MarkAll(1);
    EXPECT_TRUE(single.IsItemMarked("a", 1));
    EXPECT_FALSE(single.itemsList[0]->itemIcon2->IsVisible());
}

TEST_F(SimpleListTest, VisibilityFrontIconAndIndentByGuidOrText) {
    const Guid guid = list.AddToList(SimpleList::ListEntry{"a", 1});
    list.SetItemVisability(guid, false);
    EXPECT_FALSE(Row(0).root->IsVisible());
    list.SetItemFrontIcon(guid, "\uf041");
    EXPECT_TRUE(Row(0).frontIconText->IsVisible());
    EXPECT_EQ(Row(0).frontIconText->text(), "\uf041");
    list.SetItemFrontIcon(guid, std::nullopt);
    EXPECT_FALSE(Row(0).frontIconText->IsVisible());
    list.SetIndent("a", 3);
    EXPECT_EQ(Row(0).contentHolder->localPosition().x, 120.0f);
}

TEST_F(SimpleListTest, AHandlerMayClearTheListWhileARowIsBeingClicked) {
    list.AddToList(Names{"a", "b"});
    handler.then = [](SimpleList& l) { l.ReloadList({"c"}); };
    Click(0);
    ASSERT_EQ(list.itemsList.size(), 1u);
    EXPECT_EQ(Row(0).GetText(), "c");
    EXPECT_EQ(handler.calls.size(), 1u);
}

}  // namespace
}  // namespace tarvisk
