#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "coverage/SectionObject.h"
#include "engine/Engine.h"
#include "engine/log/Log.h"
#include "engine/physics/MeshCollider.h"
#include "engine/scene/Mesh.h"
#include "engine/scene/Node.h"
#include "engine/time/ManualClock.h"
#include "settings/WorkConfiguration.h"
#include "vehicle/Vehicle.h"

namespace tarvisk {
namespace {

using namespace engine;

constexpr double kFrame = 0.02;
constexpr double kSampleInterval = 0.1;
constexpr float kBehind = 3.0f;  // the section behind the pivot

// A section 3 m behind the pivot of a vehicle driving north at a steady speed; its samples come every
// 0.1 s and measure the pivot as it was `lag` seconds before they come, as a receiver's do. The true
// place is the steady motion itself.
class SectionOnVehicle : public ::testing::Test {
protected:
    SectionOnVehicle() {
        consoleWasEnabled = Log::IsConsoleEnabled();
        Log::SetConsoleEnabled(false);
        vehicle = &engine.scene().CreateNode("Vehicle").AddComponent<Vehicle>(config, 0);
        Node& implement = engine.scene().CreateNode("implement", &vehicle->node());
        implement.SetLocalPositionAndRotation({0, 0.2f, -kBehind}, Quaternion::identity());
        section = &SectionObject::Init(implement, 0.0f, 2.0f, 100, 1);
        section->SetVehicle(vehicle);
        section->SetMovementDirection(1.0f);
    }
    ~SectionOnVehicle() override { Log::SetConsoleEnabled(consoleWasEnabled); }

    void Band(float z0, float z1) {
        auto mesh = std::make_shared<Mesh>();
        const float y = -0.05f;
        mesh->SetVertices({{-50, y, z0}, {-50, y, z1}, {50, y, z1}, {50, y, z0}});
        mesh->SetTriangles({0, 1, 2, 0, 2, 3});
        Node& n = engine.scene().CreateNode("FieldBoundary");
        n.SetTag("FieldBoundary");
        n.AddComponent<MeshCollider>(mesh);
    }
    double TruePivotZ(double t) const { return startZ + speed * t; }
    // One frame, with a sample every fifth.
    void Frame() {
        ++frame;
        now = frame * kFrame;
        clock.Set(now);
        if (frame % 5 == 0) {
            const float z = static_cast<float>(TruePivotZ(now - lag));
            vehicle->SetRealPositionAndHeading({0, z, 0}, 0.0f, static_cast<float>(kSampleInterval));
            section->SetAheadDistance(static_cast<float>(speed * lag));
        }
        engine.RunFrame();
    }
    // Frames until the section's state changes; the true place of its line then, or NaN.
    double DriveUntilSwitch(double seconds) {
        const bool before = section->GetSectionState();
        while (now < seconds) {
            Frame();
            if (section->GetSectionState() != before) return TruePivotZ(now) - kBehind;
        }
        return std::nan("");
    }

    bool consoleWasEnabled = true;
    ManualClock clock;
    Engine engine{clock, 1};
    WorkConfiguration config;
    Vehicle* vehicle = nullptr;
    SectionObject* section = nullptr;
    double speed = 0, lag = 0, startZ = -20, now = 0;
    int frame = 0;
};

struct EdgeCase {
    const char* name;
    double speedKmh;
    double lag;
    bool entering;  // into the band: on at its near edge; else off at its far edge
};
void PrintTo(const EdgeCase& c, std::ostream* out) { *out << c.name; }

class SectionEdgeCases : public SectionOnVehicle, public ::testing::WithParamInterface<EdgeCase> {};

// The section switches where its line truly crosses the edge, to within half a frame of travel and the
// search's resolution, whatever the speed, the position's lag or the 0.1 s round.
TEST_P(SectionEdgeCases, SwitchesAtTheEdgeAtTheFrameNearestTheCrossing) {
    const EdgeCase& c = GetParam();
    speed = c.speedKmh / 3.6;
    lag = c.lag;
    constexpr float edge = 10.0f;
    if (c.entering)
        Band(edge, 500);
    else
        Band(-500, edge);
    // Settle on the first side: on inside the band, off before it.
    while (frame < 10) Frame();
    ASSERT_EQ(section->GetSectionState(), !c.entering);
    const double at = DriveUntilSwitch((edge - startZ + 20) / speed);
    ASSERT_FALSE(std::isnan(at)) << "never switched";
    EXPECT_EQ(section->GetSectionState(), c.entering);
    const double tolerance = speed * kFrame / 2 + SectionObject::CrossingResolution + 0.015;
    EXPECT_NEAR(at, edge, tolerance) << "the 0.1 s round alone would be up to " << speed * 0.1 << " m late";
}

INSTANTIATE_TEST_SUITE_P(Section, SectionEdgeCases,
                         ::testing::Values(EdgeCase{"Entering25kmh", 25, 0.1, true},
                                           EdgeCase{"Leaving25kmh", 25, 0.1, false},
                                           EdgeCase{"Entering8kmh", 8, 0.1, true},
                                           EdgeCase{"Leaving40kmhLongLag", 40, 0.3, false},
                                           EdgeCase{"EnteringNoLag", 12, 0.0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The line lies where the real pose puts the section, not where the drawn vehicle carries it: the
// drawn vehicle's offset turned onto the real heading, then the ahead distance and the travel since
// the sample along the section's real forward.
TEST_F(SectionOnVehicle, TheLineIsPlacedFromTheRealPose) {
    // Two samples 0.1 s apart heading east at 5 m/s; the drawn vehicle has not moved yet.
    clock.Set(1.0);
    vehicle->SetRealPositionAndHeading({0, 0, 0}, 90.0f, 0.0f);
    clock.Set(1.1);
    vehicle->SetRealPositionAndHeading({0.5f, 0, 0}, 90.0f, 0.1f);
    section->SetAheadDistance(0.7f);
    ASSERT_EQ(vehicle->node().position(), Vector3(0, 0, 0));
    const SectionObject::Placement p = section->GetPlacement(1.14);
    // 3 m behind the pivot heading east: 3 m west of it; then 0.71 m and 5 m/s × 0.04 s east.
    EXPECT_NEAR(p.centre.x, 0.5f - kBehind + 0.71f + 0.2f, 1e-4f);
    EXPECT_NEAR(p.centre.z, 0.0f, 1e-4f);
    EXPECT_NEAR(p.forward.x, 1.0f, 1e-5f);
    EXPECT_NEAR(p.right.z, -1.0f, 1e-5f);
    EXPECT_NEAR(p.speed, 5.0f, 1e-3f);

    // Without a sample the drawn pose places it, as without a vehicle.
    section->SetVehicle(nullptr);
    const SectionObject::Placement drawn = section->GetPlacement(1.14);
    EXPECT_NEAR(drawn.centre.z, -kBehind + 0.71f, 1e-4f);
    EXPECT_EQ(drawn.speed, 0.0f);
}

}  // namespace
}  // namespace tarvisk
