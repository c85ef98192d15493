#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/controls/Image.h"
#include "engine/controls/Text.h"
#include "engine/time/ManualClock.h"
#include "ui/CircularLoading.h"

namespace tarvisk {
namespace {

TEST(CircularLoadingTest, FillsTheImageAndShowsWholePercentsRoundedHalfToEven) {
    engine::ManualClock clock;
    engine::Engine engine{clock, 1};
    CircularLoading& loading = CircularLoading::Show(engine.scene(), engine.controls());
    auto& image = engine.controls().Get<engine::Image>("Canvas/CircularLoading/LoadingImage");
    auto& text = engine.controls().Get<engine::Text>("Canvas/CircularLoading/LoadingText");
    EXPECT_EQ(text.text(), "0%");
    EXPECT_EQ(image.fillAmount(), 0.0f);

    struct Case {
        float val;
        float fill;
        const char* text;
    };
    const Case cases[] = {
        {0.125f, 0.125f, "12%"},  // 12.5 to the even neighbour
        {0.375f, 0.375f, "38%"},
        {0.626f, 0.626f, "63%"},
        {1.0f, 1.0f, "100%"},
        {1.2f, 1.0f, "100%"},  // above 1: filled, text left as it was
        {0.5f, 0.5f, "50%"},
        {1.2f, 1.0f, "50%"},
    };
    for (const Case& c : cases) {
        loading.SetProgress(c.val);
        EXPECT_FLOAT_EQ(image.fillAmount(), c.fill) << c.val;
        EXPECT_EQ(text.text(), c.text) << c.val;
    }

    loading.Destroy();
    EXPECT_EQ(engine.controls().Find("Canvas/CircularLoading"), nullptr);
}

}  // namespace
}  // namespace tarvisk
