#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "coverage/panels/SectionConfig.h"
#include "engine/controls/ControlTree.h"
#include "engine/controls/InputField.h"
#include "engine/controls/Panel.h"
#include "engine/controls/Text.h"

namespace tarvisk {
namespace {

using namespace engine;

class SectionConfigRow : public ::testing::Test {
protected:
    SectionConfigRow() : list(tree.root().Add<Panel>("Sections")) {}
    ControlTree tree;
    Panel& list;
};

TEST_F(SectionConfigRow, IsBuiltFromALabelAndAnInput) {
    SectionConfig row = SectionConfig::Init(list);
    ASSERT_NE(row.row, nullptr);
    EXPECT_EQ(row.row->parent(), &list);
    EXPECT_EQ(tree.Find<Text>("Canvas/Sections/SectionConfig/Text"), row.text);
    EXPECT_EQ(tree.Find<InputField>("Canvas/Sections/SectionConfig/InputField"), row.input);
    EXPECT_EQ(row.input->contentType(), InputField::ContentType::Decimal);
    row.SetTitle("1: ");
    EXPECT_EQ(row.Title(), "1: ");
    EXPECT_EQ(row.text->text(), "1: ");
}

TEST_F(SectionConfigRow, RowsUnderOneParentGetTheirOwnPaths) {
    std::vector<SectionConfig> rows;
    for (int i = 0; i < 3; ++i) rows.push_back(SectionConfig::Init(list));
    EXPECT_EQ(rows[0].row->Path(), "Canvas/Sections/SectionConfig");
    EXPECT_EQ(rows[1].row->Path(), "Canvas/Sections/SectionConfig1");
    EXPECT_EQ(rows[2].row->Path(), "Canvas/Sections/SectionConfig2");
    rows[1].Destroy();
    EXPECT_EQ(rows[1].row, nullptr);
    EXPECT_EQ(list.ChildCount(), 2);
    EXPECT_EQ(SectionConfig::Init(list).row->name(), "SectionConfig1");
}

TEST_F(SectionConfigRow, ValueParsesTheInputOrGivesMinusOne) {
    struct {
        const char* text;
        float value;
    } cases[] = {{"0.75", 0.75f}, {"3", 3.0f}, {"12.125", 12.125f}, {"-2", -2.0f}, {"0", 0.0f},
                 {"", -1.0f},     {"abc", -1.0f}, {"1.5x", -1.0f},  {" 1", -1.0f}, {"1,5", -1.0f},
                 {"inf", -1.0f},  {"nan", -1.0f}, {"-", -1.0f},     {".", -1.0f}};
    SectionConfig row = SectionConfig::Init(list);
    for (const auto& c : cases) {
        row.input->SetText(c.text);
        EXPECT_EQ(row.Value(), c.value) << '"' << c.text << '"';
    }
}

TEST_F(SectionConfigRow, ValueIsWrittenSoThatItReadsBack) {
    SectionConfig row = SectionConfig::Init(list);
    struct {
        float value;
        const char* text;
    } cases[] = {{0.75f, "0.75"}, {3.0f, "3"}, {0.1f, "0.1"}, {2.3333333f, "2.3333333"}};
    for (const auto& c : cases) {
        row.SetValue(c.value);
        EXPECT_EQ(row.input->text(), c.text);
        EXPECT_EQ(row.Value(), c.value);
    }
}

TEST_F(SectionConfigRow, ListenersHearEveryChangeOfTheText) {
    SectionConfig row = SectionConfig::Init(list);
    std::vector<std::string> heard;
    row.AddListener([&](const std::string& t) { heard.push_back(t); });
    row.SetValue(1.5f);
    row.input->Type("1.5");  // no change
    row.input->Type("1.25");
    EXPECT_EQ(heard, (std::vector<std::string>{"1.5", "1.25"}));
}

}  // namespace
}  // namespace tarvisk
