#include <gtest/gtest.h>

#include "engine/io/DataDirectory.h"
#include "engine/io/TempDirectory.h"
#include "settings/Settings.h"
#include "support/FakeSoundPlayer.h"
#include "ui/AppSound.h"

#include <memory>

namespace tarvisk {
namespace {

class AppSoundTest : public ::testing::Test {
protected:
    engine::TempDirectory folder{"tarvisk-appsound-"};
    engine::DataDirectory data{folder.Path()};
    Settings settings{data};
    testing::FakeSoundPlayer player;
};

TEST_F(AppSoundTest, PlaysTheClickAtTheTouchSoundVolumeThroughTheLatestInstance) {
    AppSound::PlayClickSound();  // none yet: nothing
    settings.SetTouchSound(0.4f);
    auto first = std::make_unique<AppSound>(&player, settings);
    EXPECT_TRUE(player.loaded.count("Click"));
    AppSound::PlayClickSound();
    AppSound::SetClickVolume(1.5f);
    AppSound::PlayClickSound();
    ASSERT_EQ(player.plays.size(), 2u);
    EXPECT_EQ(player.plays[0].clip, "Click");
    EXPECT_FLOAT_EQ(player.plays[0].volume, 0.4f);
    EXPECT_FLOAT_EQ(player.plays[1].volume, 1.0f) << "volume is clamped";

    settings.SetTouchSound(0.2f);
    {
        AppSound second(&player, settings);
        EXPECT_EQ(AppSound::self, &second);
        first.reset();  // an older instance going leaves the latest in place
        AppSound::PlayClickSound();
        EXPECT_FLOAT_EQ(player.plays.back().volume, 0.2f);
    }
    EXPECT_EQ(AppSound::self, nullptr);
    AppSound::PlayClickSound();
    EXPECT_EQ(player.plays.size(), 3u);
}

}  // namespace
}  // namespace tarvisk
