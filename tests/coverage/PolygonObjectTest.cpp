/*
 * Builds a polygon with a hole inside a running engine, probes its surface with vertical physics
 * rays, and then exercises its colour, click and destroy calls. The fixture owns the clock and the
 * engine, and one frame runs after the polygon is set and again after it is destroyed, so the rays
 * and the child count are read once the loop has handled the change.
 */
#include <gtest/gtest.h>

#include "coverage/PolygonObject.h"
#include "engine/Engine.h"
#include "engine/log/Log.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Node.h"
#include "engine/time/ManualClock.h"
#include "mapview/IGeometryClickHandler.h"
#include "support/FrameLoopDriver.h"

#include <vector>

namespace tarvisk::testing {
namespace {

using engine::Vector3;

struct Recorder : IGeometryClickHandler {
    std::vector<IGeometryObject*> clicks;
    void HandleGeometryObjectClick(IGeometryObject& obj) override { clicks.push_back(&obj); }
};

class PolygonObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetConsoleEnabled(false);
        root = &eng.scene().CreateNode("Root");
    }
    // The console switch is static and outlives the fixture, so it is turned on again for tests
    // that run later in the same process.
    void TearDown() override { engine::Log::SetConsoleEnabled(true); }
    void Frame() { FrameLoopDriver::RunFrames(eng.loop(), clock, 1, 0.02); }
    // What a vertical ray at (x, z) meets: the polygon's surface and its tag.
    std::vector<std::string> TagsAt(float x, float z) {
        std::vector<std::string> tags;
        for (const auto& hit : eng.physics().RaycastAll(engine::Ray({x, 10.0f, z}, Vector3::down()), 100.0f,
                                                        engine::PhysicsWorld::DefaultRaycastLayers))
            if (hit.collider) tags.push_back(hit.collider->tag());
        return tags;
    }

    // Declared before the engine, which is built from it: members are constructed in this order
    // and destroyed in reverse.
    engine::ManualClock clock;
    engine::Engine eng{clock, 1};
    engine::Node* root = nullptr;
};

// The outline with its hole, as the ground's rays meet it: inside, in the hole, outside.
TEST_F(PolygonObjectTest, AnImportedPolygonIsAnUntaggedSurfaceWithItsHolesOpen) {
    PolygonObject* polygon = PolygonObject::Init(*root);
    ASSERT_NE(polygon, nullptr);
    // Both rings repeat their first point as the last one, and the hole winds the opposite way to
    // the outline.
    const std::vector<std::vector<Vector3>> rings{{{0, 0, 0}, {20, 0, 0}, {20, 0, 20}, {0, 0, 20}, {0, 0, 0}},
                                                  {{8, 0, 8}, {8, 0, 12}, {12, 0, 12}, {12, 0, 8}, {8, 0, 8}}};
    ASSERT_TRUE(polygon->SetPolygon(rings));
    Frame();
    struct Case {
        float x, z;
        std::size_t hits;
    };
    // The hole spans 8 to 12 on both axes, so (10, 10) meets nothing, while (18, 15) lies between
    // hole and outline and (25, 5) is past the edge at 20.
    for (const Case& c : {Case{2, 2, 1}, Case{18, 15, 1}, Case{10, 10, 0}, Case{25, 5, 0}}) {
        const auto tags = TagsAt(c.x, c.z);
        EXPECT_EQ(tags.size(), c.hits) << c.x << ", " << c.z;
        for (const auto& tag : tags) EXPECT_TRUE(tag.empty() || tag == "Untagged") << tag;
    }
    polygon->SetColor({0.2f, 0.4f, 0.6f, 0.4f});
    EXPECT_FLOAT_EQ(polygon->GetColor().b, 0.6f);

    Recorder recorder;
    polygon->SetClickHandler(&recorder);
    polygon->OnGeometryObjectClick();
    ASSERT_EQ(recorder.clicks.size(), 1u);
    EXPECT_EQ(recorder.clicks[0], polygon);

    polygon->Destroy();
    Frame();
    EXPECT_TRUE(TagsAt(2, 2).empty());
    EXPECT_EQ(root->childCount(), 0);
}

}  // namespace
}  // namespace tarvisk::testing
