#include <gtest/gtest.h>

#include <cstdint>

#include "guidance/PathManager.h"

namespace tarvisk {
namespace {

using Dir = PathManager::DirectionType;

struct NumberCase {
    float signedDistance;
    float offset;
    float sideShift;
    Dir direction;
    std::int32_t expected;
};

class LineNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(LineNumberTest, ComesFromTheSignedDistance) {
    const NumberCase& c = GetParam();
    EXPECT_EQ(PathManager::LineNumber(c.signedDistance, c.offset, c.sideShift, 3.0f, c.direction), c.expected)
        << "D " << c.signedDistance << ", offset " << c.offset << ", s " << c.sideShift;
}

INSTANTIATE_TEST_SUITE_P(
    Spacing3, LineNumberTest,
    ::testing::Values(
        // On the lines of a plain grid.
        NumberCase{0.0f, 0.0f, 0.0f, Dir::same, 0}, NumberCase{3.0f, 0.0f, 0.0f, Dir::same, 1},
        NumberCase{-3.0f, 0.0f, 0.0f, Dir::same, -1}, NumberCase{6.0f, 0.0f, 0.0f, Dir::same, 2},
        NumberCase{-6.0f, 0.0f, 0.0f, Dir::opposite, -2},
        // Between lines: the nearer one; halves go to the even number.
        NumberCase{4.4f, 0.0f, 0.0f, Dir::same, 1}, NumberCase{4.6f, 0.0f, 0.0f, Dir::same, 2},
        NumberCase{4.5f, 0.0f, 0.0f, Dir::same, 2}, NumberCase{7.5f, 0.0f, 0.0f, Dir::same, 2},
        // The side shift moves the tractor's line: line 1 at 2.5 and −1 at −3.5 in the line's direction,
        // at 3.5 and −2.5 against it.
        NumberCase{2.5f, 0.0f, 0.5f, Dir::same, 1}, NumberCase{-3.5f, 0.0f, 0.5f, Dir::same, -1},
        NumberCase{3.5f, 0.0f, 0.5f, Dir::opposite, 1}, NumberCase{-2.5f, 0.0f, 0.5f, Dir::opposite, -1},
        NumberCase{-0.5f, 0.0f, 0.5f, Dir::same, 0}, NumberCase{0.5f, 0.0f, 0.5f, Dir::opposite, 0},
        // A centred grid (offset 2.9): line −1 lies at −0.1, just left of the reference line. Drifting
        // across it keeps the number −1 (not +1), and line 0 is at 2.9.
        NumberCase{-0.1f, 2.9f, 0.0f, Dir::same, -1}, NumberCase{0.1f, 2.9f, 0.0f, Dir::same, -1},
        NumberCase{0.1f, 2.9f, 0.0f, Dir::opposite, -1}, NumberCase{2.9f, 2.9f, 0.0f, Dir::same, 0},
        NumberCase{-3.1f, 2.9f, 0.0f, Dir::same, -2}));

struct OffsetCase {
    float signedDistance;
    float sideShift;
    Dir direction;
    float expected;
};

class CenteringOffsetTest : public ::testing::TestWithParam<OffsetCase> {};

TEST_P(CenteringOffsetTest, CentresAStripUnderTheImplement) {
    const OffsetCase& c = GetParam();
    const float offset = PathManager::CenteringOffset(c.signedDistance, c.sideShift, 3.0f, c.direction);
    EXPECT_NEAR(offset, c.expected, 1e-5f) << "D " << c.signedDistance << ", s " << c.sideShift;
    // After the shift the implement's centre is on a strip centre, so the tractor is on a line.
    const float implement = c.signedDistance + (c.direction == Dir::same ? c.sideShift : -c.sideShift);
    const std::int32_t n = PathManager::LineNumber(c.signedDistance, offset, c.sideShift, 3.0f, c.direction);
    EXPECT_NEAR(PathManager::ParallelDistance(n, offset, c.sideShift, 3.0f, c.direction) +
                    (c.direction == Dir::same ? c.sideShift : -c.sideShift),
                implement, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Spacing3, CenteringOffsetTest,
                         ::testing::Values(OffsetCase{1.2f, 0.0f, Dir::same, 1.2f},
                                           OffsetCase{4.2f, 0.0f, Dir::same, 1.2f},
                                           OffsetCase{0.01f, 0.0f, Dir::same, 0.01f},
                                           OffsetCase{-1.2f, 0.0f, Dir::same, 1.8f},
                                           OffsetCase{1.2f, 0.5f, Dir::same, 1.7f},
                                           OffsetCase{1.2f, 0.5f, Dir::opposite, 0.7f},
                                           OffsetCase{-6.0f, 0.0f, Dir::opposite, 0.0f}));

TEST(ParallelDistanceTest, PlacesTheTractorSoThatTheImplementRunsOnTheStrip) {
    EXPECT_FLOAT_EQ(PathManager::ParallelDistance(1, 0.0f, 0.5f, 3.0f, Dir::same), 2.5f);
    EXPECT_FLOAT_EQ(PathManager::ParallelDistance(-1, 0.0f, 0.5f, 3.0f, Dir::same), -3.5f);
    EXPECT_FLOAT_EQ(PathManager::ParallelDistance(1, 0.0f, 0.5f, 3.0f, Dir::opposite), 3.5f);
    EXPECT_FLOAT_EQ(PathManager::ParallelDistance(-1, 0.0f, 0.5f, 3.0f, Dir::opposite), -2.5f);
    EXPECT_FLOAT_EQ(PathManager::ParallelDistance(2, 1.2f, 0.0f, 3.0f, Dir::same), 7.2f);
}

}  // namespace
}  // namespace tarvisk
