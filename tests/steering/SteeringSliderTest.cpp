#include "SteeringFixture.h"

#include "engine/log/LogCapture.h"

#include <string>

namespace tarvisk {
namespace {

using engine::LogCapture;
using engine::LogLevel;
using testing::SteeringFixture;

struct SliderCase {
    std::string name;
    bool ahead; // the look-ahead slider, else the aggressiveness slider
    float slid;
    std::int32_t factor;
    std::string logLine;
};
void PrintTo(const SliderCase& c, std::ostream* out) { *out << c.name; }

class SteeringSliders : public SteeringFixture, public ::testing::WithParamInterface<SliderCase> {
protected:
    engine::Slider& SliderOf(const SliderCase& c) { return c.ahead ? *aheadSlider : *aggressivenessSlider; }
    engine::Text& LabelOf(const SliderCase& c) { return c.ahead ? *aheadLabel : *aggressivenessLabel; }
    static std::int32_t Stored(const Settings& s, const SliderCase& c) {
        return c.ahead ? s.SteerAheadFactor() : s.SteerAggressivenessFactor();
    }
    std::int32_t Factor(const SliderCase& c) const {
        return c.ahead ? steering->GetAheadDistanceFactor() : steering->GetAggressivenessFactor();
    }
};

TEST_P(SteeringSliders, StoredInTheWorkConfigurationAndSaved) {
    const SliderCase& c = GetParam();
    Frame();
    LogCapture log;
    ASSERT_TRUE(SliderOf(c).Slide(c.slid));

    EXPECT_EQ(Factor(c), c.factor);
    EXPECT_EQ(LabelOf(c).text(), std::to_string(c.factor));
    EXPECT_EQ(log.Count(LogLevel::Info, c.logLine), 1u);
    EXPECT_EQ(Stored(settings, c), c.factor);
    EXPECT_EQ(c.ahead ? settings.WorkConfiguration()->steerAheadFactor
                      : settings.WorkConfiguration()->steerAggressivenessFactor,
              c.factor);

    // The settings file holds it.
    Settings reread{data};
    ASSERT_TRUE(reread.Load());
    EXPECT_EQ(Stored(reread, c), c.factor);
}

INSTANTIATE_TEST_SUITE_P(
    Steering, SteeringSliders,
    ::testing::Values(SliderCase{"Ahead", true, 12.0f, 12, "Ahead distance factor changed: 12"},
                      SliderCase{"AheadHalfRoundsToEven", true, 6.5f, 6, "Ahead distance factor changed: 6.5"},
                      SliderCase{"AheadHalfRoundsUp", true, 7.5f, 8, "Ahead distance factor changed: 7.5"},
                      SliderCase{"Aggressiveness", false, 3.0f, 3, "Aggressiveness factor changed: 3"},
                      SliderCase{"AggressivenessTop", false, 10.0f, 10, "Aggressiveness factor changed: 10"}),
    [](const auto& info) { return info.param.name; });

using SteeringSliderTest = SteeringFixture;

// Start-up shows the stored factors: no driver change, so nothing is logged or saved.
TEST_F(SteeringSliderTest, StartTakesBothFactorsFromTheActiveConfiguration) {
    settings.SetSteerAheadFactor(6);
    settings.SetSteerAggressivenessFactor(3);
    LogCapture log;
    Frame();
    EXPECT_EQ(steering->GetAheadDistanceFactor(), 6);
    EXPECT_EQ(steering->GetAggressivenessFactor(), 3);
    EXPECT_EQ(aheadSlider->value(), 6.0f);
    EXPECT_EQ(aggressivenessSlider->value(), 3.0f);
    EXPECT_EQ(aheadLabel->text(), "6");
    EXPECT_EQ(aggressivenessLabel->text(), "3");
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_FALSE(std::filesystem::exists(settings.MainPath()));
}

// The factors take effect on the next angle: the look-ahead distance and the aggressiveness sent.
TEST_F(SteeringSliderTest, FactorsReachThePursuitAndTheMotor) {
    Frame();
    Engage();
    Place(1.0f, 0.0f, 0.0f);
    aheadSlider->Slide(10.0f);
    aggressivenessSlider->Slide(5.0f);
    steering->Steer();
    ASSERT_EQ(motor.AngleCount(), 1u);
    EXPECT_EQ(motor.Angles()[0].aggressiveness, 5);
    // 7 m around the front axle, 1 m beside the line.
    EXPECT_NEAR(steering->GetAheadPointPosition().z, 2.5f + std::sqrt(48.0f), 1e-3f);
}

}  // namespace
}  // namespace tarvisk
