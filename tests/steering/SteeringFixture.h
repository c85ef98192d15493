#pragma once

#include <gtest/gtest.h>

#include "RecordingWheelMotor.h"
#include "engine/Engine.h"
#include "engine/controls/Button.h"
#include "engine/controls/Slider.h"
#include "engine/controls/Text.h"
#include "engine/io/DataDirectory.h"
#include "engine/io/TempDirectory.h"
#include "engine/log/Log.h"
#include "engine/scene/Node.h"
#include "engine/time/ManualClock.h"
#include "guidance/PathObject.h"
#include "settings/Settings.h"
#include "steering/Steering.h"
#include "vehicle/Vehicle.h"

#include <memory>
#include <vector>

namespace tarvisk::testing {

// A work screen's steering on a test clock: the controller on its node, a tractor whose real pose the
// test sets, the main bar's steering button and the two sliders with their labels, settings in a
// folder of their own, and a recorder in place of the motor link.
class SteeringFixture : public ::testing::Test {
protected:
    using Vector3 = engine::Vector3;

    static constexpr float frameStep = 1.0f / 30.0f;

    void SetUp() override {
        consoleWasEnabled = engine::Log::IsConsoleEnabled();
        engine::Log::SetConsoleEnabled(false);
        PathObject::RegisterTemplate(eng.templates());

        engine::Panel& bar = eng.controls().root();
        button = &bar.Add<engine::Button>("SteeringButton");
        aheadSlider = &bar.Add<engine::Slider>("AheadDistanceSlider", 0.0f, 20.0f);
        aggressivenessSlider = &bar.Add<engine::Slider>("AggressivenessSlider", 0.0f, 10.0f);
        aheadLabel = &bar.Add<engine::Text>("AheadDistanceValue");
        aggressivenessLabel = &bar.Add<engine::Text>("AggressivenessValue");

        engine::Node& vehicleNode = eng.scene().CreateNode("Vehicle");
        vehicle = &vehicleNode.AddComponent<Vehicle>(*settings.WorkConfiguration(), 0);

        engine::Node& steeringNode = eng.scene().CreateNode("Steering");
        steering = &steeringNode.AddComponent<Steering>();
        steering->backend = &motor;
        // The pursuit's own angles; the play's offset has tests of its own.
        steering->motorPlay = 0.0f;
        steering->vehicle = vehicle;
        steering->settings = &settings;
        steering->closestPathSource = [this] { return followedLine; };
        steering->ribbonButton = button;
        steering->featureDisabledIcon = "steer_disabled";
        steering->featureOnIcon = "steer_on";
        steering->featureOffIcon = "steer_off";
        steering->aheadDistanceSlider = aheadSlider;
        steering->aggressivenessSlider = aggressivenessSlider;
        steering->aheadDistTextValue = aheadLabel;
        steering->aggressivenessTextValue = aggressivenessLabel;
        steering->setLongPressEnabled = [this](bool enabled) { longPressCalls.push_back(enabled); };
    }

    void TearDown() override { engine::Log::SetConsoleEnabled(consoleWasEnabled); }

    void Frame() {
        clock.Advance(frameStep);
        eng.RunFrame();
    }

    // A position sample as the backend gives it: (east, north) on the ground.
    void Place(float east, float north, float heading, float deltaTime = 0.1f) {
        vehicle->SetRealPositionAndHeading({east, north, 0.0f}, heading, deltaTime);
    }

    static Steering::Path Snapshot(std::vector<Vector3> points) {
        return std::make_shared<const std::vector<Vector3>>(std::move(points));
    }
    // A straight line along +z through x = 0.
    static Steering::Path NorthLine() { return Snapshot({{0, 0, -500}, {0, 0, 500}}); }

    // The controller engaged on its own path, the motor freshly connected.
    void Engage() {
        steering->SetHardwareAvailable(true);
        ASSERT_EQ(steering->SteeringStart(NorthLine()), SteeringState::active);
    }

    bool consoleWasEnabled = true;
    engine::ManualClock clock;
    engine::Engine eng{clock, 0};
    engine::TempDirectory folder{"tarvisk-steering-"};
    engine::DataDirectory data{folder.Path()};
    Settings settings{data};
    RecordingWheelMotor motor;
    Vehicle* vehicle = nullptr;
    Steering* steering = nullptr;
    engine::Button* button = nullptr;
    engine::Slider* aheadSlider = nullptr;
    engine::Slider* aggressivenessSlider = nullptr;
    engine::Text* aheadLabel = nullptr;
    engine::Text* aggressivenessLabel = nullptr;
    std::vector<bool> longPressCalls;
    // What the guidance lines offer as the followed line; none by default.
    Steering::Path followedLine;
};

}  // namespace tarvisk::testing
