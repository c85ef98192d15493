#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/controls/Button.h"
#include "engine/controls/Panel.h"
#include "engine/controls/Text.h"
#include "engine/time/ManualClock.h"
#include "support/FrameLoopDriver.h"
#include "ui/YesNoWindow.h"

#include <string>
#include <vector>

namespace tarvisk {
namespace {

using testing::FrameLoopDriver;

class YesNoWindowTest : public ::testing::Test {
protected:
    engine::ManualClock clock;
    engine::Engine engine{clock, 1};
    std::vector<std::string> calls;

    YesNoWindow::CallbackType Record(std::string what) {
        return [this, what] { calls.push_back(what); };
    }
    void Frame() { FrameLoopDriver::RunFrames(engine.loop(), clock, 1, 0.02); }
};

TEST_F(YesNoWindowTest, MakesItsControlsUnderTheCanvasWithTheQuestionAndCaptionsByIdentifier) {
    YesNoWindow::Open(engine.scene(), engine.controls(), "remove_area_question", nullptr, nullptr);
    auto& question = engine.controls().Get<engine::Text>("Canvas/YesNoWindow/QuestionText");
    EXPECT_EQ(question.langIdentifier(), "remove_area_question");
    EXPECT_EQ(engine.controls().Get<engine::Text>("Canvas/YesNoWindow/YesButton/YesText").langIdentifier(), "yes");
    EXPECT_EQ(engine.controls().Get<engine::Text>("Canvas/YesNoWindow/NoButton/NoText").langIdentifier(), "no");
    EXPECT_TRUE(engine.controls().Get<engine::Panel>("Canvas/YesNoWindow").raycastTarget());

    YesNoWindow::Open(engine.scene(), engine.controls(), "second", nullptr, nullptr);
    EXPECT_NE(engine.controls().Find("Canvas/YesNoWindow_1"), nullptr);
}

TEST_F(YesNoWindowTest, EachButtonRunsItsCallbackIfAnyAndClosesTheWindow) {
    struct Case {
        const char* name;
        bool withYes, withNo;
        const char* button;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"yes", true, true, "YesButton", {"yes"}},
        {"no", true, true, "NoButton", {"no"}},
        {"no without a no-callback just closes", true, false, "NoButton", {}},
        {"yes without a yes-callback just closes", false, true, "YesButton", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        YesNoWindow::Open(engine.scene(), engine.controls(), "question", c.withYes ? Record("yes") : nullptr,
                          c.withNo ? Record("no") : nullptr);
        ASSERT_TRUE(engine.controls().Get<engine::Button>(std::string("Canvas/YesNoWindow/") + c.button).Press());
        EXPECT_EQ(calls, c.expected);
        EXPECT_EQ(engine.controls().Find("Canvas/YesNoWindow"), nullptr);
        Frame();
        EXPECT_EQ(engine.scene().Find(YesNoWindow::templateName), nullptr) << "the node goes at the end of the frame";
    }
}

TEST_F(YesNoWindowTest, CallbacksSetLaterReplaceThoseOfInit) {
    YesNoWindow& window = YesNoWindow::Open(engine.scene(), engine.controls(), "question", Record("first"), nullptr);
    window.SetYesCallback(Record("second"));
    window.SetText("other_question");
    EXPECT_EQ(window.langText->langIdentifier(), "other_question");
    window.YesButton();
    EXPECT_EQ(calls, std::vector<std::string>{"second"});
}

}  // namespace
}  // namespace tarvisk
