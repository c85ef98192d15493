#include <gtest/gtest.h>

#include "support/FakeSoundPlayer.h"
#include "ui/Sound.h"

namespace tarvisk {
namespace {

TEST(SoundTest, PlaysOnlyAfterInitAtItsClampedVolume) {
    testing::FakeSoundPlayer player;
    Sound sound(&player, "SectionOn");
    sound.Play();
    EXPECT_EQ(player.calls.Count("Play"), 0u);

    sound.Init();
    sound.SetVolume(-0.5f);
    sound.Play();
    sound.SetVolume(0.7f);
    sound.Play();
    ASSERT_EQ(player.plays.size(), 2u);
    EXPECT_EQ(player.plays[0].volume, 0.0f);
    EXPECT_FLOAT_EQ(player.plays[1].volume, 0.7f);

    Sound silent(nullptr, "Click");
    silent.Init();
    silent.Play();  // no player: nothing, no crash
}

}  // namespace
}  // namespace tarvisk
