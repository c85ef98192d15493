#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "coverage/SectionObject.h"
#include "engine/Engine.h"
#include "engine/log/Log.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Node.h"
#include "engine/time/ManualClock.h"
#include "field/AreaOutline.h"
#include "field/FieldBoundary.h"
#include "field/StandbyBoundary.h"
#include "guidance/PathObject.h"
#include "support/FrameLoopDriver.h"

namespace tarvisk::testing {

// The field areas on a test clock, with the stand-by surface and a main camera, driven by hand: each
// recording step gives the implement's centre and edges directly.
class AreaField : public ::testing::Test {
protected:
    using Vector3 = engine::Vector3;
    static constexpr double frameStep = 0.02;

    void SetUp() override {
        consoleWasEnabled = engine::Log::IsConsoleEnabled();
        engine::Log::SetConsoleEnabled(false);
        PathObject::RegisterTemplate(eng.templates());
        mainBoundary = &StandbyBoundary::Create(eng.scene());
        cameraNode = &eng.scene().CreateNode("MainCamera");
        cameraNode->SetTag("MainCamera");
        cameraNode->AddComponent<engine::Camera>();
        cameraNode->SetPosition({0, 50, 0});
        areas = &eng.scene().CreateNode("AreaOutline").AddComponent<AreaOutline>();
        areas->mainBoundary = mainBoundary;
    }
    void TearDown() override { engine::Log::SetConsoleEnabled(consoleWasEnabled); }

    void Frame() {
        clock.Advance(frameStep);
        eng.RunFrame();
    }
    void RunFor(double seconds) {
        for (int i = 0; i < static_cast<int>(std::lround(seconds / frameStep)); ++i) Frame();
    }
    // The recorded edge at p: the implement's centre and both edges there.
    void Step(Vector3 p) {
        areas->RecordStep(p, p, p);
        Frame();
    }
    // Walks the closed ring of corners in steps of `step` metres, back to the first corner.
    void Drive(const std::vector<Vector3>& corners, float step = 0.25f) {
        for (std::size_t i = 0; i < corners.size(); ++i) {
            const Vector3 a = corners[i];
            const Vector3 b = corners[(i + 1) % corners.size()];
            const int n = static_cast<int>(std::ceil(Vector3::Distance(a, b) / step));
            for (int k = 1; k <= n; ++k) Step(a + (b - a) * (static_cast<float>(k) / static_cast<float>(n)));
        }
    }
    // A recording along `corners` with the left edge, paused (which computes the outline).
    void Record(const std::vector<Vector3>& corners) {
        areas->currSide = AreaOutline::SideType::leftSide;
        areas->StartComputation();
        Step(corners.front());
        Drive(corners);
        areas->PauseComputation();
    }
public:
    static std::vector<Vector3> Square(float x0, float z0, float size) {
        return {{x0, 0, z0}, {x0 + size, 0, z0}, {x0 + size, 0, z0 + size}, {x0, 0, z0 + size}};
    }

protected:
    // Whether a vertical ray at (x, z) meets a surface tagged "FieldBoundary".
    bool BoundaryAt(float x, float z) {
        for (const engine::RaycastHit& hit : eng.physics().RaycastAll(engine::Ray({x, 10, z}, Vector3::down())))
            if (hit.collider->tag() == "FieldBoundary") return true;
        return false;
    }
    // A 2 m section at `at`, evaluated once: whether it works.
    bool SectionOn(Vector3 at) {
        engine::Node& implement = eng.scene().CreateNode("implement");
        implement.SetPosition(at);
        SectionObject& s = SectionObject::Init(implement, 0, 2, 100, 1);
        FrameLoopDriver::RunFor(eng.loop(), clock, 0.15, 0.02);
        const bool on = s.GetSectionState();
        implement.DestroyImmediate();
        return on;
    }

    bool consoleWasEnabled = true;
    engine::ManualClock clock;
    engine::Engine eng{clock, 1};
    engine::Node* mainBoundary = nullptr;
    engine::Node* cameraNode = nullptr;
    AreaOutline* areas = nullptr;
};

}  // namespace tarvisk::testing
