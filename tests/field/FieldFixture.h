/*
 * Sets up a small scene with its own engine and hand-driven clock and gives field tests the means
 * to probe it. Everything SetUp creates in the scene hangs under `root`, which TearDown destroys
 * in one go. Time moves only when a helper runs the loop. Fixtures derived from this one call its
 * SetUp first and then add their own nodes under `root`.
 */
#pragma once

#include <gtest/gtest.h>

#include "coverage/SectionObject.h"
#include "engine/Engine.h"
#include "engine/log/Log.h"
#include "engine/physics/MeshCollider.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Node.h"
#include "engine/time/ManualClock.h"
#include "field/ExcludeManager.h"
#include "field/ExcludedArea.h"
#include "field/PointsManager.h"
#include "field/StandbyBoundary.h"
#include "guidance/PathObject.h"
#include "mapview/UIMarkerManager.h"
#include "support/FrameLoopDriver.h"

#include <string>
#include <vector>

namespace tarvisk::testing {

// The field parts of a work screen on a test clock: the stand-by boundary, the screen labels under a
// camera looking straight down on the origin, the exclusion areas and the points.
class FieldFixture : public ::testing::Test {
protected:
    using Vector3 = engine::Vector3;
    using Ring = std::vector<Vector3>;

    void SetUp() override {
        // The console setting belongs to the whole process, not to this engine, so it is
        // remembered here and put back in TearDown.
        consoleWasEnabled = engine::Log::IsConsoleEnabled();
        engine::Log::SetConsoleEnabled(false);
        eng.controls().SetScreen(1280, 800, 1);
        // Templates are registered before the managers and lines of the tests can ask for them.
        PathObject::RegisterTemplate(eng.templates());
        ExcludedArea::RegisterTemplate(eng.templates());
        root = &eng.scene().CreateNode("WorkScreen");
        engine::Node& cameraNode = eng.scene().CreateNode("MainCamera", root);
        cameraNode.SetTag("MainCamera");
        // The height of 100 m matters to tests: a point that keeps its size on screen is scaled by
        // its distance from this camera.
        cameraNode.SetPosition({0, 100, 0});
        cameraNode.SetRotation(engine::Quaternion::Euler(90, 0, 0));
        camera = &cameraNode.AddComponent<engine::Camera>();
        StandbyBoundary::Create(eng.scene(), root);
        labels = &eng.scene().CreateNode("Labels", root).AddComponent<UIMarkerManager>(eng.controls().root());
        excludes = &eng.scene().CreateNode("ExcludeManager", root).AddComponent<ExcludeManager>();
        points = &eng.scene().CreateNode("PointsManager", root).AddComponent<PointsManager>();
        Frame();
    }
    void TearDown() override {
        // `root` is still null if SetUp stopped early, and a test may have destroyed it itself.
        // Destroying it here, not with the engine, means the members of derived fixtures that
        // nodes point to still exist.
        if (root && !root->destroyed()) root->DestroyImmediate();
        engine::Log::SetConsoleEnabled(consoleWasEnabled);
    }

    void Frame() { FrameLoopDriver::RunFrames(eng.loop(), clock, 1, 0.02); }

    // The tags a vertical ray at (x, z) meets, top down.
    std::vector<std::string> TagsAt(float x, float z) {
        std::vector<std::string> tags;
        // Starts at a height of 10 m and reaches 100 m down; a surface higher than that is not
        // seen.
        for (const auto& hit : eng.physics().RaycastAll(engine::Ray({x, 10.0f, z}, Vector3::down()), 100.0f,
                                                        engine::PhysicsWorld::DefaultRaycastLayers))
            if (hit.collider) tags.push_back(hit.collider->tag());
        return tags;
    }
    // One matching surface anywhere along the ray is enough, even if another lies above it.
    bool ExcludedAt(float x, float z) {
        for (const std::string& tag : TagsAt(x, z))
            if (tag == "ExcludedArea") return true;
        return false;
    }
    // A 2 m section at (x, z), evaluated by its own rays: whether it works there.
    bool SectionWorksAt(float x, float z) {
        // Makes a fresh section for each question, so no state carries over from an earlier place.
        engine::Node& implement = eng.scene().CreateNode("implement", root);
        implement.SetPosition({x, 0, z});
        SectionObject& s = SectionObject::Init(implement, 0, 2, 100, 1);
        // Runs several steps of 0.02 s, not just one frame, to give the section time to cast its
        // rays and settle its state.
        FrameLoopDriver::RunFor(eng.loop(), clock, 0.15, 0.02);
        // Read before the node is destroyed, because the section goes with it.
        const bool works = s.sectionState;
        implement.DestroyImmediate();
        return works;
    }

    // Four corners at height 0, starting at (x0, z0), without repeating the first at the end:
    // Square(10, 0, 5) covers x 10 to 15 and z 0 to 5.
    static Ring Square(float x0, float z0, float size) {
        return {{x0, 0, z0}, {x0 + size, 0, z0}, {x0 + size, 0, z0 + size}, {x0, 0, z0 + size}};
    }

    bool consoleWasEnabled = true;
    // Declared before `eng`, which is constructed with it; members are initialised in this order.
    engine::ManualClock clock;
    engine::Engine eng{clock, 1};
    // This pointer and those after it refer to objects in the scene; they are not owned here and
    // must not be used after TearDown.
    engine::Node* root = nullptr;
    engine::Camera* camera = nullptr;
    UIMarkerManager* labels = nullptr;
    ExcludeManager* excludes = nullptr;
    PointsManager* points = nullptr;
};

}  // namespace tarvisk::testing
