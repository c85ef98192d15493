#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/log/Log.h"
#include "engine/scene/Node.h"
#include "engine/time/ManualClock.h"
#include "steering/Steering.h"
#include "support/FrameLoopDriver.h"
#include "ui/IAutoTurnPanel.h"
#include "ui/KeyboardInterface.h"

#include <string>
#include <vector>

namespace tarvisk {
namespace {

using engine::KeyCode;
using testing::FrameLoopDriver;

struct RecordingTurnPanel : IAutoTurnPanel {
    std::vector<std::string> calls;
    bool ready = false;
    void OnLeftClick() override { calls.push_back("left"); }
    void OnRightClick() override { calls.push_back("right"); }
    void OnToggleDirection() override { calls.push_back("toggle"); }
    void OnCancelClick() override { calls.push_back("cancel"); }
    void OnAcceptClick() override { calls.push_back("accept"); }
    bool IsTurnReady() const override { return ready; }
};

class KeyboardInterfaceTest : public ::testing::Test {
protected:
    engine::ManualClock clock;
    engine::Engine engine{clock, 1};
    RecordingTurnPanel panel;
    Steering* steering = nullptr;
    KeyboardInterface* keys = nullptr;
    std::vector<std::string> calls;  // steering engagements asked for and back presses

    void SetUp() override {
        steering = &engine.scene().CreateNode("Steering").AddComponent<Steering>();
        // Engaging asks for the followed line; none keeps the controller inactive, ready for the next click.
        steering->closestPathSource = [this] {
            calls.push_back("steer");
            return Steering::Path{};
        };
        steering->SetHardwareAvailable(true);
        keys = &engine.scene().CreateNode("Keys").AddComponent<KeyboardInterface>();
        keys->steeringModule = steering;
        keys->autoTurnPanel = &panel;
        keys->backButton = [this] { calls.push_back("back"); };
        Frame();
    }
    void Frame() { FrameLoopDriver::RunFrames(engine.loop(), clock, 1, 0.02); }
    void Tap(KeyCode key) {
        engine.input().KeyDown(key);
        Frame();
        Frame();  // held: pressed only once
        engine.input().KeyUp(key);
        Frame();
    }
};

TEST_F(KeyboardInterfaceTest, EachKeyPressedInAFrameRunsItsAction) {
    struct Case {
        KeyCode key;
        bool turnReady;
        std::vector<std::string> panelCalls;
        std::vector<std::string> otherCalls;
    };
    const Case cases[] = {
        {KeyCode::LeftArrow, false, {"left"}, {}},
        {KeyCode::RightArrow, false, {"right"}, {}},
        {KeyCode::UpArrow, false, {"toggle"}, {}},
        {KeyCode::DownArrow, false, {"cancel"}, {}},
        {KeyCode::F1, true, {"accept"}, {}},
        {KeyCode::F1, false, {}, {"steer"}},
        {KeyCode::Escape, false, {}, {"back"}},
        {KeyCode::Return, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.key));
        panel.calls.clear();
        calls.clear();
        panel.ready = c.turnReady;
        Tap(c.key);
        EXPECT_EQ(panel.calls, c.panelCalls);
        EXPECT_EQ(calls, c.otherCalls);
    }
}

TEST_F(KeyboardInterfaceTest, WithoutATurnPanelTheArrowsDoNothingAndF1Steers) {
    keys->autoTurnPanel = nullptr;
    for (KeyCode key : {KeyCode::LeftArrow, KeyCode::RightArrow, KeyCode::UpArrow, KeyCode::DownArrow, KeyCode::F1})
        Tap(key);
    EXPECT_EQ(calls, std::vector<std::string>{"steer"});
    EXPECT_TRUE(panel.calls.empty());
}

}  // namespace
}  // namespace tarvisk
