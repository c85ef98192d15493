#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "guidance/GeometryExpect.h"
#include "guidance/Utils.h"

namespace tarvisk {
namespace {

using engine::Color;
using engine::Vector3;
using testing::Near;

TEST(UtilsAngles, AngleDistanceIsWithinHalfATurn) {
    struct Case {
        float a, b, expected;
    };
    const Case cases[] = {{350, 10, 20}, {10, 190, 180}, {10, 350, 20}, {0, 0, 0},
                          {-10, 10, 20}, {720, 0, 0},    {0, 540, 180}, {-170, 170, 20}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(Utils::AngleDistance(c.a, c.b), c.expected) << c.a << " " << c.b;
}

TEST(UtilsAngles, DampClosesTheGapByTheSmoothingShare) {
    EXPECT_FLOAT_EQ(Utils::Damp(0, 100, 0.25f, 1), 75);
    EXPECT_FLOAT_EQ(Utils::Damp(0, 100, 0.25f, 0.5f), 50);
    EXPECT_FLOAT_EQ(Utils::Damp(0, 100, 0.25f, 0), 0);
    EXPECT_FLOAT_EQ(Utils::Damp(0, 100, 0, 0.1f), 100);
    EXPECT_FLOAT_EQ(Utils::Damp(0, 100, 2, 1), 0);  // the parameter is clamped, no overshoot backwards
    // Two half steps land where one whole step does: independent of the frame rate.
    EXPECT_FLOAT_EQ(Utils::Damp(Utils::Damp(0, 100, 0.25f, 0.5f), 100, 0.25f, 0.5f), 75);
}

TEST(UtilsAngles, DampAngleTakesTheShortWayAndDoesNotWrap) {
    EXPECT_FLOAT_EQ(Utils::DampAngle(350, 10, 0.25f, 1), 365);
    EXPECT_FLOAT_EQ(Utils::DampAngle(10, 350, 0.25f, 1), -5);
    EXPECT_FLOAT_EQ(Utils::DampAngle(170, 190, 0.25f, 1), 185);
    EXPECT_FLOAT_EQ(Utils::DampAngle(-720, 90, 0, 1), -630);
}

TEST(UtilsAngles, SmoothApproachFollowsAMovingTargetWithAFixedLag) {
    // A target moving 2 m/s along x, chased at speed 10: the lag settles at 2 / 10 m.
    auto chase = [](float dt, int frames) {
        Vector3 position{0, 0, 0}, pastTarget{0, 0, 0};
        for (int i = 1; i <= frames; ++i) {
            Vector3 target{2.0f * dt * i, 0, 0};
            position = Utils::SmoothApproach(position, pastTarget, target, 10, dt);
            pastTarget = target;
        }
        return position;
    };
    EXPECT_TRUE(Near(chase(0.02f, 150), {6.0f - 0.2f, 0, 0}, 1e-3f));
    EXPECT_TRUE(Near(chase(0.1f, 30), chase(0.05f, 60), 1e-4f));
    // A still target is approached exponentially.
    EXPECT_TRUE(Near(Utils::SmoothApproach({0, 0, 0}, {10, 1, 0}, {10, 1, 0}, 10, 0.1f),
                     Vector3(10, 1, 0) * (1 - std::exp(-1.0f)), 1e-5f));
    // No time passed: no movement.
    EXPECT_TRUE(Near(Utils::SmoothApproach({1, 2, 3}, {4, 5, 6}, {7, 8, 9}, 10, 0), {1, 2, 3}, 0));
}

TEST(UtilsValues, GenerateNameTakesTheFirstFreeNumber) {
    EXPECT_EQ(Utils::GenerateName("N", std::vector<std::string>{"N1", "N2"}), "N3");
    EXPECT_EQ(Utils::GenerateName("N", {}), "N1");
    EXPECT_EQ(Utils::GenerateName("N", std::vector<std::string>{"N"}), "N1");
    EXPECT_EQ(Utils::GenerateName("area_#", std::vector<std::string>{"area_#2", "area_#1", "area_#4"}), "area_#3");
    EXPECT_EQ(Utils::GenerateName("n", std::vector<std::string>{"N1"}), "n1");
}

TEST(UtilsValues, GenerateColorSpreadsHuesOverTheUpperHalf) {
    const Color first = Utils::GenerateColor(0);  // hue 0.5
    EXPECT_TRUE(first == Color(0.0f, 0.2f, 0.2f, 0.4f));
    const Color second = Utils::GenerateColor(1);  // hue 0.809017
    EXPECT_TRUE(second == Color(0.2f * 0.854102f, 0.0f, 0.2f, 0.4f)) << second.r;
    for (int i = 0; i < 50; ++i) {
        const Color c = Utils::GenerateColor(i);
        EXPECT_EQ(c.a, 0.4f);
        EXPECT_FLOAT_EQ(std::max({c.r, c.g, c.b}), 0.2f) << i;
        EXPECT_EQ(std::min({c.r, c.g, c.b}), 0.0f) << i;
        EXPECT_LE(c.g, c.b + 1e-6f) << i;  // hues 0.5 … 1: cyan, blue, magenta; never towards yellow
    }
}

TEST(UtilsValues, VersionToValue) {
    struct Case {
        const char* text;
        std::int64_t value;
    };
    const Case cases[] = {
        {"1.4.12", 1004012}, {"2.0", 2000},     {"1.4.12-rc", 0},  {"1.2.3", 1002003},
        {"1..2", 0},         {" ", 0},          {"", 0},           {"1.", 0},
        {" 1 . 2 ", 1002},   {"1-2", 1002},     {"+1.+2", 1002},    {"7", 7},
        {"2147483647", 2147483647}, {"2147483648", 0}, {"1.-2", 0}, {"1.2a", 0},
        {"1.+", 0},          {"0x10", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Utils::VersionToValue(c.text), c.value) << "'" << c.text << "'";
}

TEST(UtilsValues, BitsAreTakenModulo32) {
    EXPECT_TRUE(Utils::IsBitSet(0b100, 2));
    EXPECT_FALSE(Utils::IsBitSet(0b100, 1));
    EXPECT_TRUE(Utils::IsBitSet(0b10, 33));
    EXPECT_TRUE(Utils::IsBitSet(INT32_MIN, 31));
    EXPECT_TRUE(Utils::IsBitSet(INT32_MIN, -1));
    EXPECT_EQ(Utils::ClearBit(0b111, 1), 0b101);
    EXPECT_EQ(Utils::ClearBit(0b111, 33), 0b101);
    EXPECT_EQ(Utils::ClearBit(-1, 31), INT32_MAX);
    EXPECT_EQ(Utils::ClearBit(0b100, 0), 0b100);
}

TEST(UtilsValues, ItemsEqualComparesSetsOfEqualLength) {
    const std::vector<int> a{1, 1, 2}, b{1, 2, 2}, c{1, 2}, d{1, 2, 3}, e{2, 1};
    EXPECT_TRUE(Utils::ItemsEqual(a, b));
    EXPECT_FALSE(Utils::ItemsEqual(c, d));
    EXPECT_TRUE(Utils::ItemsEqual(c, e));
    EXPECT_FALSE(Utils::ItemsEqual(a, d));
    EXPECT_TRUE(Utils::ItemsEqual<int>(nullptr, nullptr));
    EXPECT_FALSE(Utils::ItemsEqual<int>(&a, nullptr));
    EXPECT_FALSE(Utils::ItemsEqual<int>(nullptr, &a));
    EXPECT_TRUE(Utils::ItemsEqual(&a, &b));
    const std::vector<std::string> names{"x", "y"}, reversed{"y", "x"}, other{"x", "z"};
    EXPECT_TRUE(Utils::ItemsEqual(names, reversed));
    EXPECT_FALSE(Utils::ItemsEqual(names, other));
}

TEST(UtilsValues, HashStringIsUppercaseSha256) {
    // Published test vectors of the digest.
    EXPECT_EQ(Utils::GetHashString(""), "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855");
    EXPECT_EQ(Utils::GetHashString("abc"), "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
    EXPECT_EQ(Utils::GetHashString("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248D6A61D20638B8E5C026930C3E6039A33CE45964FF2167F6ECEDD419DB06C1");
    EXPECT_EQ(Utils::GetHashString(std::string(1000000, 'a')),
              "CDC76E5C9914FB9281A1C7E284D73E67F1809A48A497200E046D39CCC7112CD0");
}

}  // namespace
}  // namespace tarvisk
