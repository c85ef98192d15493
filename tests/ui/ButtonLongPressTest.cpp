#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/controls/Button.h"
#include "engine/scene/Node.h"
#include "engine/time/ManualClock.h"
#include "support/FrameLoopDriver.h"
#include "ui/ButtonLongPress.h"

#include <string>
#include <vector>

namespace tarvisk {
namespace {

using testing::FrameLoopDriver;

class ButtonLongPressTest : public ::testing::Test {
protected:
    engine::ManualClock clock;
    engine::Engine engine{clock, 1};
    engine::Button& button = engine.controls().root().Add<engine::Button>("SteeringButton");
    ButtonLongPress* press = nullptr;
    std::vector<std::string> calls;

    void SetUp() override {
        press = &engine.scene().CreateNode("LongPress").AddComponent<ButtonLongPress>(button);
        press->onClick = [this] { calls.push_back("click"); };
        press->onLongPress = [this] { calls.push_back("long"); };
        Wait(0.0);
    }
    void Wait(double seconds) { FrameLoopDriver::RunFor(engine.loop(), clock, seconds, 0.05); }
};

TEST_F(ButtonLongPressTest, TellsAClickFromALongPressAndSlidingOffGivesNeither) {
    struct Step {
        char event;  // 'd' down, 'u' up, 'x' exit, 'w' wait
        double seconds = 0.0;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"short press clicks", {{'d'}, {'w', 0.5}, {'u'}}, {"click"}},
        {"held past the hold time long-presses only", {{'d'}, {'w', 1.2}, {'u'}}, {"long"}},
        {"the long press comes while still held", {{'d'}, {'w', 1.2}}, {"long"}},
        {"slid off early gives neither", {{'d'}, {'w', 0.5}, {'x'}, {'w', 1.0}, {'u'}}, {}},
        {"slid off after the long press", {{'d'}, {'w', 1.2}, {'x'}, {'u'}}, {"long"}},
        {"a new press starts the hold time again", {{'d'}, {'w', 0.8}, {'u'}, {'d'}, {'w', 0.8}, {'u'}},
         {"click", "click"}},
        {"up without down does nothing", {{'u'}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        for (const Step& s : c.steps) {
            switch (s.event) {
            case 'd': button.PointerDown(); break;
            case 'u': button.PointerUp(); break;
            case 'x': button.PointerExit(); break;
            default: Wait(s.seconds);
            }
        }
        EXPECT_EQ(calls, c.expected);
        button.PointerUp();  // leave no press behind
        Wait(2.0);
    }
}

TEST_F(ButtonLongPressTest, APressOnAButtonThatTakesNoPressesDoesNothing) {
    button.SetInteractable(false);
    button.PointerDown();
    Wait(1.5);
    button.PointerUp();
    EXPECT_TRUE(calls.empty());
}

TEST_F(ButtonLongPressTest, TheHoldTimeIsTheScreensAndGoingAwayCancelsThePendingLongPress) {
    press->holdTime = 0.3;
    button.PointerDown();
    Wait(0.35);
    EXPECT_EQ(calls, std::vector<std::string>{"long"});

    calls.clear();
    button.PointerDown();
    press->node().Destroy();
    Wait(1.0);
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(engine.timers().HasAny(press));
}

}  // namespace
}  // namespace tarvisk
