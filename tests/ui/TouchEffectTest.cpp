#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/controls/Button.h"
#include "engine/controls/Image.h"
#include "engine/controls/Panel.h"
#include "engine/controls/Toggle.h"
#include "engine/io/DataDirectory.h"
#include "engine/io/TempDirectory.h"
#include "engine/scene/Node.h"
#include "engine/time/ManualClock.h"
#include "settings/Settings.h"
#include "support/FakeSoundPlayer.h"
#include "support/FakeVibrator.h"
#include "support/FrameLoopDriver.h"
#include "ui/AppSound.h"
#include "ui/TouchEffect.h"

namespace tarvisk {
namespace {

using testing::FakeVibrator;
using testing::FrameLoopDriver;

class TouchEffectTest : public ::testing::Test {
protected:
    engine::ManualClock clock;
    engine::Engine engine{clock, 1};
    engine::TempDirectory folder{"tarvisk-toucheffect-"};
    engine::DataDirectory data{folder.Path()};
    Settings settings{data};
    testing::FakeSoundPlayer player;
    FakeVibrator vibrator;
    AppSound sound{&player, settings};

    void SetUp() override {
        engine.services.vibrator = &vibrator;
        engine.controls().SetScreen(1000.0f, 500.0f, 1.0f);
    }
    TouchEffect& Effect(engine::Control& control) {
        return engine.scene().CreateNode("Effect").AddComponent<TouchEffect>(control);
    }
    void Frame() { FrameLoopDriver::RunFrames(engine.loop(), clock, 1, 0.02); }
    // Feedback as vibrations and clicks heard.
    std::pair<std::size_t, std::size_t> Feedback() const { return {vibrator.vibrations.size(), player.plays.size()}; }
};

TEST_F(TouchEffectTest, AButtonGivesFeedbackOnPointerDownOnlyWhileItTakesPresses) {
    auto& panel = engine.controls().root().Add<engine::Panel>("Panel");
    auto& button = panel.Add<engine::Button>("Button");
    Effect(button);

    EXPECT_TRUE(button.PointerDown());
    ASSERT_EQ(vibrator.vibrations.size(), 1u);
    EXPECT_EQ(vibrator.vibrations[0], (FakeVibrator::Vibration{50, 100}));
    EXPECT_EQ(player.plays.size(), 1u);
    button.PointerUp();
    button.Press();
    EXPECT_EQ(Feedback(), std::make_pair(std::size_t{1}, std::size_t{1})) << "only the pointer down counts";

    panel.SetInteractable(false);
    EXPECT_TRUE(button.PointerDown());
    panel.SetInteractable(true);
    panel.SetVisible(false);
    EXPECT_FALSE(button.PointerDown()) << "a hidden button is not reached";
    EXPECT_EQ(Feedback(), std::make_pair(std::size_t{1}, std::size_t{1}));
}

TEST_F(TouchEffectTest, AnotherControlGivesFeedbackWhenAPressThisFrameHitsItOrItsInside) {
    auto& toggle = engine.controls().root().Add<engine::Toggle>("Toggle");
    toggle.SetRect({100.0f, 100.0f, 200.0f, 100.0f});  // canvas y down: screen y 300 … 400
    auto& mark = toggle.Add<engine::Image>("Checkmark");
    mark.SetRect({120.0f, 120.0f, 20.0f, 20.0f});
    Effect(toggle);
    Frame();

    struct Case {
        const char* name;
        engine::Vector2 screen;
        bool touchToo;
        std::size_t feedback;
    };
    const Case cases[] = {
        {"on the control", {150.0f, 350.0f}, false, 1},
        {"on a child", {130.0f, 370.0f}, false, 1},
        {"mouse and finger at once count once", {150.0f, 350.0f}, true, 1},
        {"outside", {50.0f, 350.0f}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = player.plays.size();
        engine.input().PointerDown(c.screen);
        if (c.touchToo) engine.input().TouchBegin(1, c.screen);
        Frame();
        Frame();  // held: no second feedback
        engine.input().PointerUp(c.screen);
        if (c.touchToo) engine.input().TouchEnd(1, c.screen);
        Frame();
        EXPECT_EQ(player.plays.size() - before, c.feedback);
        EXPECT_EQ(vibrator.vibrations.size(), player.plays.size());
    }
}

}  // namespace
}  // namespace tarvisk
