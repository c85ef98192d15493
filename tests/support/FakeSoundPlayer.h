#pragma once

#include <set>
#include <string>
#include <vector>

#include "engine/services/ISoundPlayer.h"
#include "support/FakeCallLog.h"

namespace tarvisk::testing {

class FakeSoundPlayer : public engine::ISoundPlayer {
public:
    struct PlayCall {
        std::string clip;
        float volume = 0.0f;
    };

    FakeCallLog calls;                  // "Load", "Play"
    std::set<std::string> missingClips;  // Load fails for these
    std::set<std::string> loaded;
    std::vector<PlayCall> plays;        // only those heard: the clip was loaded

    bool Load(const std::string& clip) override;
    void Play(const std::string& clip, float volume) override;
};

}  // namespace tarvisk::testing
