#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/controls/Button.h"
#include "engine/controls/Panel.h"
#include "engine/scene/Node.h"
#include "engine/time/ManualClock.h"
#include "support/FrameLoopDriver.h"
#include "ui/UIElementDragger.h"

namespace tarvisk {
namespace {

using engine::Vector2;
using testing::FrameLoopDriver;

TEST(UIElementDraggerTest, TheElementFollowsThePointerWithTheGrabOffsetUntilReleased) {
    engine::ManualClock clock;
    engine::Engine engine{clock, 1};
    engine.controls().SetScreen(1000.0f, 500.0f, 2.0f);  // canvas 500 × 250, y down
    auto& window = engine.controls().root().Add<engine::Panel>("Window");
    auto& handle = window.Add<engine::Button>("TitleBar");
    window.SetLocalPosition({10.0f, 20.0f});
    auto& dragger = engine.scene().CreateNode("Dragger").AddComponent<UIElementDragger>(handle, window);
    auto frame = [&] { FrameLoopDriver::RunFrames(engine.loop(), clock, 1, 0.02); };
    frame();

    engine.input().PointerDown({100.0f, 400.0f});  // canvas (50, 50)
    handle.PointerDown();
    frame();
    EXPECT_TRUE(dragger.dragging);
    EXPECT_FLOAT_EQ(dragger.xOffset, 40.0f);
    EXPECT_FLOAT_EQ(dragger.yOffset, 30.0f);
    EXPECT_EQ(window.localPosition(), Vector2(10.0f, 20.0f)) << "grabbing does not move it";

    engine.input().PointerMove({300.0f, 300.0f});  // canvas (150, 100)
    frame();
    EXPECT_EQ(window.localPosition(), Vector2(110.0f, 70.0f));

    handle.PointerUp();
    engine.input().PointerUp({300.0f, 300.0f});
    engine.input().PointerMove({0.0f, 0.0f});
    frame();
    EXPECT_FALSE(dragger.dragging);
    EXPECT_EQ(window.localPosition(), Vector2(110.0f, 70.0f));

    // A finger drags the same way.
    engine.input().TouchBegin(3, {300.0f, 300.0f});
    handle.PointerDown();
    frame();
    engine.input().TouchMove(3, {320.0f, 280.0f});  // canvas +10, +10
    frame();
    EXPECT_EQ(window.localPosition(), Vector2(120.0f, 80.0f));
}

}  // namespace
}  // namespace tarvisk
