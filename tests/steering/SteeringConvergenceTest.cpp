#include "SteeringFixture.h"

#include "guidance/Utils.h"

#include <cmath>
#include <string>
#include <vector>

namespace tarvisk {
namespace {

using testing::SteeringFixture;

struct ConvergenceCase {
    std::string name;
    float lineHeading; // degrees clockwise from north
    float sideOffset;  // metres to the right of the line at the start
    std::int32_t factor;
    float convergedWithin; // metres of travel until the error stays below 0.1 m
};
void PrintTo(const ConvergenceCase& c, std::ostream* out) { *out << c.name; }

class SteeringConvergence : public SteeringFixture, public ::testing::WithParamInterface<ConvergenceCase> {};

// The tractor as a kinematic bicycle: the back axle is the pivot, the front wheels take the angle the
// controller sends (positive to the left), 10 samples a second at 9 km/h.
TEST_P(SteeringConvergence, CrossTrackErrorDiesOutWithoutGrowingOscillation) {
    const ConvergenceCase& c = GetParam();
    settings.SetSteerAheadFactor(c.factor);
    Frame();

    const double h = c.lineHeading * Utils::DegToRad;
    const double dirX = std::sin(h), dirZ = std::cos(h);
    const double rightX = dirZ, rightZ = -dirX;
    steering->SetHardwareAvailable(true);
    ASSERT_EQ(steering->SteeringStart(Snapshot({{static_cast<float>(-50 * dirX), 0, static_cast<float>(-50 * dirZ)},
                                                {static_cast<float>(500 * dirX), 0, static_cast<float>(500 * dirZ)}})),
              SteeringState::active);

    const double wheelBase = settings.WheelBase();
    const double speed = 2.5, sampleTime = 0.1;
    const int substeps = 10;
    double x = c.sideOffset * rightX, z = c.sideOffset * rightZ, heading = c.lineHeading;
    double travelled = 0.0;
    // Signed error to the right of the line, one per sample.
    std::vector<double> errors;
    std::vector<double> travel;

    for (int sample = 0; travelled < 200.0; ++sample) {
        Place(static_cast<float>(x), static_cast<float>(z), static_cast<float>(heading),
              static_cast<float>(sampleTime));
        steering->Steer();
        ASSERT_EQ(motor.AngleCount(), static_cast<std::size_t>(sample + 1));
        const double wheel = motor.Angles().back().angle * Utils::DegToRad;
        for (int i = 0; i < substeps; ++i) {
            const double dt = sampleTime / substeps;
            const double psi = heading * Utils::DegToRad;
            x += speed * std::sin(psi) * dt;
            z += speed * std::cos(psi) * dt;
            heading -= speed / wheelBase * std::tan(wheel) * dt * Utils::RadToDeg;
        }
        travelled += speed * sampleTime;
        errors.push_back(x * rightX + z * rightZ);
        travel.push_back(travelled);
    }

    // Below 0.1 m within the distance, and it stays there.
    for (std::size_t i = 0; i < errors.size(); ++i) {
        if (travel[i] >= c.convergedWithin) {
            EXPECT_LT(std::fabs(errors[i]), 0.1) << "after " << travel[i] << " m";
        }
    }
    EXPECT_LT(std::fabs(errors.back()), 0.01);

    // Overshoot to the other side stays small, and the swings never grow.
    const double sign = c.sideOffset > 0 ? 1.0 : -1.0;
    double overshoot = 0.0;
    for (double e : errors) overshoot = std::max(overshoot, -sign * e);
    EXPECT_LT(overshoot, 0.1);
    double lastPeak = std::fabs(c.sideOffset);
    for (std::size_t i = 1; i + 1 < errors.size(); ++i) {
        const double e = std::fabs(errors[i]);
        if (e >= std::fabs(errors[i - 1]) && e >= std::fabs(errors[i + 1]) && e > 1e-4) {
            EXPECT_LE(e, lastPeak + 1e-4) << "swing growing after " << travel[i] << " m";
            lastPeak = e;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Steering, SteeringConvergence,
                         ::testing::Values(ConvergenceCase{"RightOfNorthLine", 0.0f, 1.0f, 10, 25.0f},
                                           ConvergenceCase{"LeftOfNorthLine", 0.0f, -1.0f, 10, 25.0f},
                                           ConvergenceCase{"LeftOfDiagonal", 45.0f, -1.0f, 10, 25.0f},
                                           ConvergenceCase{"RightOfSouthWestLine", 225.0f, 1.0f, 10, 25.0f},
                                           ConvergenceCase{"ShortLookahead", 0.0f, 1.0f, 0, 12.0f},
                                           ConvergenceCase{"LongLookahead", 90.0f, 1.0f, 20, 35.0f}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace tarvisk
