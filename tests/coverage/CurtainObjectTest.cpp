#include <gtest/gtest.h>

#include "coverage/CurtainObject.h"
#include "engine/Engine.h"
#include "engine/scene/Node.h"
#include "engine/time/ManualClock.h"
#include "support/FrameLoopDriver.h"

namespace tarvisk {
namespace {

using engine::Vector3;

TEST(CurtainObject, StandsAcrossTheImplementAndMovesWithTheLookAhead) {
    engine::ManualClock clock;
    engine::Engine engine(clock, 1);
    engine::Node& implement = engine.scene().CreateNode("Implement");
    CurtainObject* curtain = CurtainObject::Init(implement, 6, 0.5f);
    ASSERT_NE(curtain, nullptr);
    EXPECT_NEAR(curtain->node().localScale().x, 6.04f, 1e-6f);
    EXPECT_EQ(curtain->node().localScale().y, 0.4f);
    EXPECT_EQ(curtain->node().localScale().z, 0.12f);
    EXPECT_TRUE(curtain->node().localPosition().ExactlyEquals({0.5f, -0.08f, 0}));
    EXPECT_EQ(curtain->node().localRotation(), engine::Quaternion::identity());

    struct Case {
        float direction, ahead, z;
    };
    const Case cases[] = {{0, 2, 0}, {1, 2, 2}, {-1, 2, -2}, {-1, 0.5f, -0.5f}, {1, 0, 0}};
    for (const Case& c : cases) {
        curtain->movementDir = c.direction;
        curtain->aheadDistance = c.ahead;
        testing::FrameLoopDriver::RunFrames(engine.loop(), clock, 1, 0.02);
        EXPECT_TRUE(curtain->node().localPosition().ExactlyEquals({0.5f, -0.08f, c.z})) << c.direction << " " << c.ahead;
    }
}

}  // namespace
}  // namespace tarvisk
