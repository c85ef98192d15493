#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "coverage/Actuator.h"
#include "engine/Engine.h"
#include "engine/io/DataDirectory.h"
#include "engine/io/TempDirectory.h"
#include "engine/log/Log.h"
#include "engine/scene/Node.h"
#include "engine/time/ManualClock.h"
#include "guidance/PathManager.h"
#include "guidance/PathObject.h"
#include "mapview/UIMarkerManager.h"
#include "settings/Settings.h"
#include "vehicle/Vehicle.h"

namespace tarvisk::testing {

// The guidance lines of a work screen on a test clock: a tractor whose model pose the test puts
// where it wants (each placement is a jump, taken over on the next physics step), its implement of
// a spacing and side shift the test sets, the screen labels, and the manager itself.
class PathManagerFixture : public ::testing::Test {
protected:
    using Vector3 = engine::Vector3;
    using DirectionType = PathManager::DirectionType;

    static constexpr double frameStep = 0.02;

    void SetUp() override {
        consoleWasEnabled = engine::Log::IsConsoleEnabled();
        engine::Log::SetConsoleEnabled(false);
        PathObject::RegisterTemplate(eng.templates());
        engine::Node& root = eng.scene().CreateNode("WorkScreen");
        eng.scene().CreateNode("Labels", &root).AddComponent<UIMarkerManager>(eng.controls().root());
        vehicle = Vehicle::Create(root, settings);
        actuator = Actuator::Create(root, *vehicle, settings, [](const std::vector<std::int32_t>&) {});
        Frame();
        SetImplement(3.0f, 0.0f);
        manager = &eng.scene().CreateNode("PathManager", &root).AddComponent<PathManager>();
        manager->vehicle = vehicle;
        manager->actuator = actuator;
    }
    void TearDown() override {
        if (engine::Node* root = eng.scene().Find("WorkScreen")) root->DestroyImmediate();
        engine::Log::SetConsoleEnabled(consoleWasEnabled);
    }

    void SetImplement(float spacing, float sideShift) {
        settings.SetOverlayWidth(0.0f);
        actuator->workingWidth = spacing;
        actuator->workingSideShift = sideShift;
    }

    void Frame() {
        clock.Advance(frameStep);
        eng.RunFrame();
    }
    // The pivot (back axle) at (east, north), heading in degrees clockwise from north.
    void Place(float east, float north, float heading = 0.0f) {
        vehicle->SetRealPositionAndHeading({east, north, 0.0f}, heading, 0.0f);
        Frame();
    }
    // Frames until the worker has built what the vehicle's place asks for, and the result is in use.
    void Settle() {
        for (int i = 0; i < 4; ++i) {
            Frame();
            manager->WaitForWorker();
        }
        Frame();
    }

    // A straight line from (0, 0, 0) to (0, 0, 100), selected.
    void SelectNorthLine(const std::string& name = "north") {
        const std::vector<Vector3> ab{{0, 0, 0}, {0, 0, 100}};
        ASSERT_EQ(manager->CreateReferenceLine(ab, name), PathManager::LineError::none);
        manager->SelectReferenceLine(name);
    }

    // The x of a line along z (all its points share it, to the centimetre of the grid).
    static float LineX(const std::vector<Vector3>& points) {
        float sum = 0.0f;
        for (const Vector3& p : points) sum += p.x;
        return sum / static_cast<float>(points.size());
    }

    bool consoleWasEnabled = true;
    engine::ManualClock clock;
    engine::Engine eng{clock, 1};
    engine::TempDirectory folder{"tarvisk-paths-"};
    engine::DataDirectory data{folder.Path()};
    Settings settings{data};
    Vehicle* vehicle = nullptr;
    Actuator* actuator = nullptr;
    PathManager* manager = nullptr;
};

}  // namespace tarvisk::testing
