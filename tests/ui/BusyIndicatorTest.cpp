#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/controls/Image.h"
#include "engine/controls/Text.h"
#include "engine/math/Mathf.h"
#include "engine/time/ManualClock.h"
#include "support/FrameLoopDriver.h"
#include "ui/BusyIndicator.h"

namespace tarvisk {
namespace {

using testing::FrameLoopDriver;

TEST(BusyIndicatorTest, SpinsClockwiseAt300DegreesASecondUntilDestroyed) {
    engine::ManualClock clock;
    engine::Engine engine{clock, 1};
    BusyIndicator& busy = BusyIndicator::Show(engine.scene(), engine.controls(), "saving_work");
    auto& image = engine.controls().Get<engine::Image>("Canvas/BusyIndicator/Indicator");
    EXPECT_EQ(engine.controls().Get<engine::Text>("Canvas/BusyIndicator/LangText").langIdentifier(), "saving_work");

    FrameLoopDriver::RunFrames(engine.loop(), clock, 1, 0.02);  // the first frame has no elapsed time
    const float start = image.rotation();
    FrameLoopDriver::RunFrames(engine.loop(), clock, 25, 0.02);  // 0.5 s
    EXPECT_NEAR(engine::Mathf::DeltaAngle(start, image.rotation()), -150.0f, 0.01f);
    EXPECT_GE(image.rotation(), 0.0f);
    EXPECT_LT(image.rotation(), 360.0f);

    busy.Destroy();
    EXPECT_EQ(engine.controls().Find("Canvas/BusyIndicator"), nullptr);
    FrameLoopDriver::RunFrames(engine.loop(), clock, 1, 0.02);
}

TEST(BusyIndicatorTest, OutlivesACanvasClearedByItsScreen) {
    engine::ManualClock clock;
    engine::Engine engine{clock, 1};
    BusyIndicator& busy = BusyIndicator::Show(engine.scene(), engine.controls(), "loading");
    engine.controls().root().DestroyChildren();
    FrameLoopDriver::RunFrames(engine.loop(), clock, 2, 0.02);
    busy.SetText("other");
    busy.Init("again");  // shows itself anew
    EXPECT_NE(engine.controls().Find("Canvas/BusyIndicator/Indicator"), nullptr);
    busy.Destroy();
    EXPECT_EQ(engine.controls().root().ChildCount(), 0);
}

}  // namespace
}  // namespace tarvisk
