#include "support/FakeSoundPlayer.h"

namespace tarvisk::testing {

bool FakeSoundPlayer::Load(const std::string& clip) {
    calls.Record("Load");
    if (missingClips.count(clip)) return false;
    loaded.insert(clip);
    return true;
}

void FakeSoundPlayer::Play(const std::string& clip, float volume) {
    calls.Record("Play");
    if (loaded.count(clip)) plays.push_back({clip, volume});
}

}  // namespace tarvisk::testing
