/*
 * Checks the distance read-out, first on its own and then fed by live guidance lines. The
 * parameterised cases hand ShowDistance a finished average and read back the text, its colour and
 * both indicator rows, with no vehicle involved. The fixture-based test sets the meter's
 * pathManager instead, and frames on the manual clock carry the vehicle's distance through the
 * manager into the meter. There a line is selected and settled before Show, because the reading
 * comes from the followed line.
 */
#include "PathManagerFixture.h"

#include "engine/controls/Image.h"
#include "engine/controls/Text.h"
#include "guidance/Utils.h"
#include "guidance/panels/DistanceMeter.h"

#include <string>

namespace tarvisk::testing {
namespace {

struct MeterCase {
    float distance;  // averaged, negative: the line lies to the right
    const char* text;
    int litLeft;
    int litRight;
};

class DistanceMeterShowTest : public ::testing::TestWithParam<MeterCase> {
protected:
    // Stays above eng, which is built from it: members are constructed in the order they are
    // declared.
    engine::ManualClock clock;
    engine::Engine eng{clock, 1};
};

TEST_P(DistanceMeterShowTest, TextAndIndicators) {
    const MeterCase& c = GetParam();
    auto& meter = eng.scene().CreateNode("Meter").AddComponent<DistanceMeter>(eng.controls().root());
    meter.ShowDistance(c.distance, false);
    EXPECT_EQ(meter.distanceText->text(), c.text) << c.distance;
    const auto lit = [](const auto& side) {
        int count = 0;
        // The count stops at the first hidden indicator, and the second loop demands that all
        // after it are hidden too, so a lit one behind a gap fails.
        for (int i = 0; i < DistanceMeter::indicatorCount; ++i) {
            if (!side[i]->IsVisible()) break;
            ++count;
        }
        for (int i = count; i < DistanceMeter::indicatorCount; ++i) EXPECT_FALSE(side[i]->IsVisible()) << "a gap";
        return count;
    };
    EXPECT_EQ(lit(meter.leftSide), c.litLeft) << c.distance;
    EXPECT_EQ(lit(meter.rightSide), c.litRight) << c.distance;
    EXPECT_EQ(meter.distanceText->color(), engine::Color::white());
}

// Below 10 m the digits are cut, not rounded: 0.379 gives 37 cm and -9.999 gives 9.99 m, whereas
// 12.7 rounds to ~13. The sign only picks the side that lights up.
INSTANTIATE_TEST_SUITE_P(Cases, DistanceMeterShowTest,
                         ::testing::Values(MeterCase{0.379f, "37\r\ncm", 2, 0}, MeterCase{3.456f, "3.45\r\nm", 5, 0},
                                           MeterCase{12.7f, "~13\r\nm", 5, 0}, MeterCase{-0.05f, "5\r\ncm", 0, 1},
                                           MeterCase{1.5f, "1.50\r\nm", 4, 0}, MeterCase{-1.0f, "1.00\r\nm", 0, 3},
                                           MeterCase{0.999f, "99\r\ncm", 3, 0}, MeterCase{-9.999f, "9.99\r\nm", 0, 5},
                                           MeterCase{0.01f, "1\r\ncm", 1, 0}, MeterCase{0.005f, "0\r\ncm", 0, 0},
                                           MeterCase{-2.0f, "2.00\r\nm", 0, 4}));

TEST(DistanceMeterColour, TheAutoSteerColourWhileEngaged) {
    engine::ManualClock clock;
    engine::Engine eng{clock, 1};
    auto& meter = eng.scene().CreateNode("Meter").AddComponent<DistanceMeter>(eng.controls().root());
    meter.ShowDistance(0.2f, true);
    EXPECT_EQ(meter.distanceText->color(), Utils::lineAutoSteerColor);
}

class DistanceMeterTest : public PathManagerFixture {};

TEST_F(DistanceMeterTest, ReadsTheFollowedLineEveryTenthOfASecondWithAFreshAverageEachTimeShown) {
    auto& meter = eng.scene().CreateNode("Meter", &manager->node())
                      .AddComponent<DistanceMeter>(eng.controls().root());
    meter.pathManager = manager;
    SelectNorthLine();
    Place(0.5f, 10.0f);
    Settle();
    ASSERT_NE(manager->GetClosestPath(), nullptr);

    meter.Show();
    EXPECT_TRUE(meter.root->IsVisible());
    EXPECT_EQ(meter.distanceText->text(), "");
    for (int i = 0; i < 6; ++i) Frame();  // 0.12 s
    EXPECT_EQ(meter.distanceText->text(), "50\r\ncm") << "the line lies 0.5 m to the left";
    EXPECT_TRUE(meter.leftSide[1]->IsVisible());
    EXPECT_EQ(meter.lineNumberText->text(), "#0");

    meter.Hide();
    Place(1.5f, 10.0f);
    Settle();
    meter.Show();
    for (int i = 0; i < 6; ++i) Frame();
    EXPECT_EQ(meter.distanceText->text(), "1.50\r\nm") << "no reading from before it was hidden";
}

}  // namespace
}  // namespace tarvisk::testing
