#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/io/DataDirectory.h"
#include "engine/io/TempDirectory.h"
#include "engine/scene/Node.h"
#include "engine/time/ManualClock.h"
#include "settings/Settings.h"
#include "support/FrameLoopDriver.h"
#include "ui/UIScaler.h"

namespace tarvisk {
namespace {

using engine::Vector2;
using testing::FrameLoopDriver;

class UIScalerTest : public ::testing::Test {
protected:
    engine::ManualClock clock;
    engine::Engine engine{clock, 1};
    engine::TempDirectory folder{"tarvisk-uiscaler-"};
    engine::DataDirectory data{folder.Path()};
    Settings settings{data};

    void SetUp() override { engine.controls().SetReferenceResolution({1280.0f, 800.0f}); }
    Vector2 Reference() { return engine.controls().referenceResolution(); }
};

TEST_F(UIScalerTest, EachLevelRaisesTheDesignedHeightByFivePercent) {
    UIScaler& scaler = engine.scene().CreateNode("Scaler").AddComponent<UIScaler>(engine.controls(), settings);
    struct Case {
        int level;
        float height;
    };
    for (const Case c : {Case{0, 800.0f}, Case{4, 960.0f}, Case{1, 840.0f}, Case{10, 1200.0f}}) {
        scaler.ScaleReload(c.level);
        EXPECT_FLOAT_EQ(Reference().x, 1280.0f) << c.level;
        EXPECT_FLOAT_EQ(Reference().y, c.height) << c.level;
    }
}

TEST_F(UIScalerTest, StartAppliesTheSettingsLevelAndLeavingPutsTheDesignBack) {
    settings.SetUiDownscaleLevel(4);
    engine::Node& node = engine.scene().CreateNode("Scaler");
    node.AddComponent<UIScaler>(engine.controls(), settings);
    FrameLoopDriver::RunFrames(engine.loop(), clock, 1, 0.02);
    EXPECT_FLOAT_EQ(Reference().y, 960.0f);

    node.Destroy();
    FrameLoopDriver::RunFrames(engine.loop(), clock, 1, 0.02);
    EXPECT_FLOAT_EQ(Reference().y, 800.0f);
    // The next screen's scaler starts from the design, not from the scaled size.
    engine.scene().CreateNode("Next").AddComponent<UIScaler>(engine.controls(), settings);
    FrameLoopDriver::RunFrames(engine.loop(), clock, 1, 0.02);
    EXPECT_FLOAT_EQ(Reference().y, 960.0f);
}

}  // namespace
}  // namespace tarvisk
