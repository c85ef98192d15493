#include "WorkScreenRig.h"

#include "coverage/Actuator.h"
#include "guidance/PathManager.h"
#include "hostsim/Scenario.h"
#include "steering/Steering.h"
#include "steering/SteeringState.h"
#include "turns/panels/AutoTurnPanel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>

namespace tarvisk::testing {
namespace {

using engine::Vector3;
using hostsim::Scenario;
using hostsim::SimDevice;

constexpr double pi = std::numbers::pi;

// A work line in doubles: a point on it and its unit direction; the signed distance of a point from
// line number `order` of the grid (`spacing` apart, positive numbers to the right) is positive to the
// left of that line.
struct TrueLine {
    double ax = 0.0, az = 0.0;
    double dx = 0.0, dz = 1.0;
    double Error(double x, double z, int order, double spacing) const {
        return dx * (z - az) - dz * (x - ax) + order * spacing;
    }
};

// Heading difference in degrees, folded into [0, 180].
double HeadingGap(double a, double b) {
    const double d = std::fmod(std::fabs(a - b), 360.0);
    return d > 180.0 ? 360.0 - d : d;
}

// The work screen against the simulator with the receiver's rtk-fixed errors and every lag on, on a
// fixed seed: the scripted driver heads north on level ground until the app steers.
class GuidanceLinesAgainstSimulator : public WorkScreenRig {
protected:
    void SetUp() override {
        scenario = Scenario::Default();
        scenario.speed = 8.0 / 3.6;
        scenario.gnss.sequence = {{"rtk-fixed", -1.0, "excellent"}};
        scenario.gnss.dropouts.clear();
        scenario.gnss.seed = 20270102;
        scenario.terrain = Scenario::Terrain{};
        scenario.route.waypoints = {{0.0, 0.0}, {0.0, 10000.0}};
        scenario.route.loop = false;
        settings.SetAntennaHeight(static_cast<float>(scenario.antenna.height));
        settings.SetAntennaOffset(static_cast<float>(scenario.antenna.offset));
        settings.SetImuRollOffset(static_cast<float>(scenario.imu.rollOffset));
    }

    Steering& Steer() const { return *screen->GetSteering(); }

    bool Ready() {
        return RunUntil(
            [&] {
                return screen->Status().Get().cultivationButtonState && Sim().gnss == SimDevice::Link::Connected &&
                       Steer().GetSteeringState() != SteeringState::disconnected;
            },
            10.0);
    }

    // One tick, then the guidance lines' and the turn panel's workers are waited for, so that their
    // results come in at the same frame on every run.
    void Frame() {
        Tick();
        Lines()->WaitForWorker();
        Turns()->WaitForWorker();
    }

    // Runs frames until `condition` holds or `seconds` have passed; whether it held.
    template <typename F>
    bool FramesUntil(F condition, double seconds) {
        const double end = clock.Now() + seconds;
        while (!condition()) {
            if (Failed() || clock.Now() >= end) return false;
            Frame();
        }
        return !Failed();
    }

    // Runs frames until the true pivot has driven `metres`, calling `each` with it after every frame.
    template <typename F>
    void DriveFor(double metres, F each) {
        auto p = Sim().truePose;
        double driven = 0.0;
        while (driven < metres && !Failed()) {
            Frame();
            const auto q = Sim().truePose;
            driven += std::hypot(q.x - p.x, q.z - p.z);
            p = q;
            each(q);
        }
    }
};

TEST_F(GuidanceLinesAgainstSimulator, AbLineFromPointsThenAUTurnToTheRightEndsOnLineOneHeadingBack) {
    ASSERT_TRUE(Launch());
    ASSERT_TRUE(Ready());
    RunFor(2.0);
    PathManager& lines = *Lines();
    AutoTurnPanel& turns = *Turns();
    const double spacing = screen->GetActuator()->GetOverlayedWorkingWidth();
    ASSERT_NEAR(spacing, 6.0, 1e-6);

    // A and B as typed into the line panel: 0.5 m to the right of the pivot, 80 m apart along the heading.
    const auto start = Sim().truePose;
    const double h = start.heading * pi / 180.0;
    TrueLine ref;
    ref.dx = std::sin(h);
    ref.dz = std::cos(h);
    ref.ax = start.x + 0.5 * ref.dz;
    ref.az = start.z - 0.5 * ref.dx;
    const std::array<Vector3, 2> ab{
        Vector3{static_cast<float>(ref.ax), 0.0f, static_cast<float>(ref.az)},
        Vector3{static_cast<float>(ref.ax + 80.0 * ref.dx), 0.0f, static_cast<float>(ref.az + 80.0 * ref.dz)}};
    ASSERT_EQ(lines.CreateReferenceLine(ab, "ref_line_1"), PathManager::LineError::none);
    lines.SelectReferenceLine(std::string("ref_line_1"));
    ASSERT_TRUE(FramesUntil([&] { return lines.GetClosestPath() != nullptr; }, 2.0));
    EXPECT_EQ(lines.GetClosestPathOrder(), std::optional<std::int32_t>(0));

    ASSERT_EQ(Steer().SteeringStart(nullptr), SteeringState::active);
    EXPECT_EQ(Steer().GetFollowedPath(), lines.GetClosestPath());

    // On line 0 well before the headland.
    double lineZeroMax = 0.0;
    DriveFor(20.0, [](const auto&) {});
    DriveFor(20.0, [&](const auto& q) {
        lineZeroMax = std::max(lineZeroMax, std::fabs(ref.Error(q.x, q.z, 0, spacing)));
    });
    ASSERT_FALSE(Failed());
    EXPECT_LT(lineZeroMax, 0.10);

    // The headland: a U-turn to the right, previewed, accepted.
    turns.OnRightClick();
    EXPECT_EQ(turns.parallelOrder, 1);
    ASSERT_TRUE(FramesUntil([&] { return turns.IsTurnReady(); }, 2.0));
    const auto target = turns.targetLine;
    ASSERT_TRUE(target);
    turns.OnAcceptClick();
    ASSERT_TRUE(FramesUntil([&] { return turns.IsTurnUnderWay(); }, 1.0));
    ASSERT_TRUE(FramesUntil([&] { return !turns.IsTurnUnderWay(); }, 60.0));
    ASSERT_EQ(Steer().GetSteeringState(), SteeringState::active);
    EXPECT_EQ(Steer().GetFollowedPath(), target) << "handed over to the target line";

    // After the hand-over: settling over 10 m, then on line 1 heading the other way.
    DriveFor(10.0, [](const auto&) {});
    double lineOneMax = 0.0, headingGapMax = 0.0;
    DriveFor(20.0, [&](const auto& q) {
        lineOneMax = std::max(lineOneMax, std::fabs(ref.Error(q.x, q.z, 1, spacing)));
        headingGapMax = std::max(headingGapMax, 180.0 - HeadingGap(q.heading, start.heading));
    });
    ASSERT_FALSE(Failed());
    EXPECT_LT(lineOneMax, 0.10);
    EXPECT_LT(headingGapMax, 5.0);
    EXPECT_EQ(lines.GetClosestPathOrder(), std::optional<std::int32_t>(1));
}

}  // namespace
}  // namespace tarvisk::testing
