#pragma once

#include "ui/Sound.h"

namespace tarvisk {

namespace engine {
class ISoundPlayer;
}

class Settings;

// The application's press sound ("Click"). The latest one made is `self` until it goes; the static
// calls act on `self` and do nothing without one. Its click volume starts at the settings'
// touch-sound level (0 … 1). Main loop.
class AppSound {
public:
    static constexpr const char* clickClip = "Click";

    static inline AppSound* self = nullptr;

    AppSound(engine::ISoundPlayer* player, const Settings& settings);
    ~AppSound();
    AppSound(const AppSound&) = delete;
    AppSound& operator=(const AppSound&) = delete;

    static void SetClickVolume(float volume);
    static void PlayClickSound();

    Sound clickSound;
};

}  // namespace tarvisk
