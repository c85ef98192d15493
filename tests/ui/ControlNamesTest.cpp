#include <gtest/gtest.h>

#include "engine/controls/ControlTree.h"
#include "engine/controls/Panel.h"
#include "ui/ControlNames.h"

#include <string>
#include <vector>

namespace tarvisk::testing {
namespace {

// The children already there, and the name a new "Row" gets.
TEST(ControlNames, TheFirstFreeNameWhateverTheOtherChildrenAreCalled) {
    struct Case {
        std::vector<std::string> children;
        std::string free;
    };
    const std::vector<Case> cases{
        {{}, "Row"},
        {{"Row"}, "Row_1"},
        {{"Row", "Row_1", "Row_2"}, "Row_3"},
        {{"Row", "Row_2"}, "Row_1"},
        {{"Row_1"}, "Row"},
        {{"Row", "Row_01", "Row_0", "Row_1x", "Rows", "Other"}, "Row_1"},
        {{"Row", "Row_1", "Row_3", "Row_99999999999"}, "Row_2"},
    };
    for (const Case& c : cases) {
        engine::ControlTree tree;
        auto& parent = tree.root().Add<engine::Panel>("List");
        for (const std::string& name : c.children) parent.Add<engine::Panel>(name);
        EXPECT_EQ(ControlNames::FreeChildName(parent, "Row"), c.free) << c.children.size() << " children";
    }
}

// Thousands of rows added one after another, as a long list is filled: each gets the next number.
TEST(ControlNames, ALongListNumbersItsRowsInTurn) {
    engine::ControlTree tree;
    auto& parent = tree.root().Add<engine::Panel>("List");
    for (int i = 0; i < 5000; ++i) parent.Add<engine::Panel>(ControlNames::FreeChildName(parent, "Row"));
    EXPECT_EQ(parent.GetChild(0).name(), "Row");
    EXPECT_EQ(parent.GetChild(4999).name(), "Row_4999");
}

}  // namespace
}  // namespace tarvisk::testing
