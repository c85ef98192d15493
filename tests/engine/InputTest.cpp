#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/input/Input.h"

namespace tarvisk::engine {
namespace {

struct ButtonFrame {
    bool down, held, up;
};

ButtonFrame Primary(const Input& input) {
    return {input.GetMouseButtonDown(0), input.GetMouseButton(0), input.GetMouseButtonUp(0)};
}

void ExpectButton(const Input& input, ButtonFrame expected, const char* frame) {
    ButtonFrame got = Primary(input);
    EXPECT_EQ(got.down, expected.down) << frame;
    EXPECT_EQ(got.held, expected.held) << frame;
    EXPECT_EQ(got.up, expected.up) << frame;
}

TEST(InputTest, PressAndReleaseAreLatchedForOneFrameEach) {
    Input input;
    input.PointerDown({10, 20});
    ExpectButton(input, {false, false, false}, "nothing before the first frame");

    input.BeginFrame();
    ExpectButton(input, {true, true, false}, "press frame");
    EXPECT_FLOAT_EQ(input.mousePosition().x, 10);
    EXPECT_FLOAT_EQ(input.mousePosition().y, 20);

    input.BeginFrame();
    ExpectButton(input, {false, true, false}, "held");

    input.PointerMove({30, 40});
    input.PointerUp({35, 45});
    input.BeginFrame();
    ExpectButton(input, {false, false, true}, "release frame");
    EXPECT_FLOAT_EQ(input.mousePosition().x, 35);

    input.BeginFrame();
    ExpectButton(input, {false, false, false}, "after");
}

TEST(InputTest, ClicksFasterThanTheFrameRateAreNotLost) {
    Input input;
    input.PointerDown({1, 1});
    input.PointerUp({2, 2});
    input.PointerDown({3, 3});
    input.PointerUp({4, 4});

    const ButtonFrame expected[] = {
        {true, true, false}, {false, false, true}, {true, true, false}, {false, false, true}, {false, false, false}};
    const float positions[] = {1, 2, 3, 4, 4};
    for (int frame = 0; frame < 5; ++frame) {
        input.BeginFrame();
        ExpectButton(input, expected[frame], ("frame " + std::to_string(frame)).c_str());
        EXPECT_FLOAT_EQ(input.mousePosition().x, positions[frame]) << "frame " << frame;
    }
}

TEST(InputTest, ButtonsAreIndependentAndBadIndicesAreIgnored) {
    Input input;
    input.PointerDown({0, 0}, 1);
    input.PointerDown({0, 0}, 7);
    input.BeginFrame();
    EXPECT_TRUE(input.GetMouseButtonDown(1));
    EXPECT_FALSE(input.GetMouseButton(0));
    EXPECT_FALSE(input.GetMouseButton(7));
    EXPECT_FALSE(input.GetMouseButton(-1));
}

TEST(InputTest, KeysAreDownOnlyInTheirFrame) {
    Input input;
    input.KeyDown(KeyCode::F1);
    input.KeyDown(KeyCode::Escape);
    input.KeyUp(KeyCode::Escape);
    input.BeginFrame();
    EXPECT_TRUE(input.GetKeyDown(KeyCode::F1));
    EXPECT_TRUE(input.GetKeyDown(KeyCode::Escape)) << "a tap within one frame still presses";
    EXPECT_FALSE(input.GetKeyUp(KeyCode::Escape));
    EXPECT_FALSE(input.GetKeyDown(KeyCode::LeftArrow));

    input.KeyDown(KeyCode::F1);  // auto-repeat while held
    input.BeginFrame();
    EXPECT_FALSE(input.GetKeyDown(KeyCode::F1));
    EXPECT_TRUE(input.GetKey(KeyCode::F1));
    EXPECT_TRUE(input.GetKeyUp(KeyCode::Escape));
    EXPECT_FALSE(input.GetKey(KeyCode::Escape));

    input.KeyUp(KeyCode::F1);
    input.KeyUp(KeyCode::Tab);  // never pressed
    input.BeginFrame();
    EXPECT_TRUE(input.GetKeyUp(KeyCode::F1));
    EXPECT_FALSE(input.GetKeyUp(KeyCode::Tab));

    input.BeginFrame();
    EXPECT_FALSE(input.GetKeyUp(KeyCode::F1));
}

TEST(InputTest, WheelSumsOverTheFrameAndResets) {
    Input input;
    input.Wheel({0, 1});
    input.Wheel({0, 0.5f});
    input.BeginFrame();
    EXPECT_FLOAT_EQ(input.mouseScrollDelta().y, 1.5f);
    input.BeginFrame();
    EXPECT_FLOAT_EQ(input.mouseScrollDelta().y, 0);
}

TEST(InputTest, TouchDeltasAreSinceThePreviousFrame) {
    Input input;
    input.TouchBegin(4, {100, 100});
    input.TouchMove(4, {110, 100});  // folded into the began frame
    input.BeginFrame();
    ASSERT_EQ(input.touchCount(), 1);
    Touch t = input.GetTouch(0);
    EXPECT_EQ(t.fingerId, 4);
    EXPECT_EQ(t.phase, TouchPhase::Began);
    EXPECT_FLOAT_EQ(t.position.x, 110);
    EXPECT_FLOAT_EQ(t.deltaPosition.x, 0);

    input.TouchMove(4, {120, 105});
    input.TouchMove(4, {130, 90});
    input.TouchBegin(9, {500, 500});
    input.BeginFrame();
    ASSERT_EQ(input.touchCount(), 2);
    t = input.GetTouch(0);
    EXPECT_EQ(t.phase, TouchPhase::Moved);
    EXPECT_FLOAT_EQ(t.deltaPosition.x, 20);
    EXPECT_FLOAT_EQ(t.deltaPosition.y, -10);
    EXPECT_EQ(input.GetTouch(1).fingerId, 9) << "fingers keep the order they went down in";

    input.BeginFrame();
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_FLOAT_EQ(input.GetTouch(0).deltaPosition.x, 0);

    input.TouchEnd(4, {135, 90});
    input.BeginFrame();
    t = input.GetTouch(0);
    EXPECT_EQ(t.phase, TouchPhase::Ended);
    EXPECT_FLOAT_EQ(t.deltaPosition.x, 5);

    input.BeginFrame();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).fingerId, 9);
    EXPECT_THROW(input.GetTouch(1), std::out_of_range);
}

TEST(InputTest, ATapWithinOneFrameBeginsThenEnds) {
    Input input;
    input.TouchBegin(1, {5, 5});
    input.TouchEnd(1, {6, 5});
    input.TouchBegin(1, {50, 50});  // the same finger id again, a new touch
    input.TouchEnd(1, {50, 50});

    const TouchPhase expected[] = {TouchPhase::Began, TouchPhase::Ended, TouchPhase::Began, TouchPhase::Ended};
    for (TouchPhase phase : expected) {
        input.BeginFrame();
        ASSERT_EQ(input.touchCount(), 1);
        EXPECT_EQ(input.GetTouch(0).phase, phase);
    }
    input.BeginFrame();
    EXPECT_EQ(input.touchCount(), 0);
}

TEST(InputTest, CanceledTouchLeavesAfterItsFrame) {
    Input input;
    input.TouchBegin(2, {5, 5});
    input.BeginFrame();
    input.TouchCancel(2);
    input.TouchMove(3, {1, 1});  // unknown finger
    input.BeginFrame();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Canceled);
    input.BeginFrame();
    EXPECT_EQ(input.touchCount(), 0);
}

TEST(InputTest, FeedingFromAnotherThreadKeepsEveryPress) {
    Input input;
    constexpr int kClicks = 200;
    std::thread feeder([&] {
        for (int i = 0; i < kClicks; ++i) {
            input.PointerDown({float(i), 0});
            input.PointerUp({float(i), 0});
        }
    });
    int downs = 0, ups = 0;
    while (ups < kClicks) {
        input.BeginFrame();
        downs += input.GetMouseButtonDown(0);
        ups += input.GetMouseButtonUp(0);
    }
    feeder.join();
    EXPECT_EQ(downs, kClicks);
}

}  // namespace
}  // namespace tarvisk::engine
