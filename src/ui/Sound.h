#pragma once

#include <string>

namespace tarvisk {

namespace engine {
class ISoundPlayer;
}

// One sound clip played through the platform's player. Init prepares the clip (the player made by
// Init is `source`); before Init, or without a player, Play does nothing. Main loop.
class Sound {
public:
    Sound(engine::ISoundPlayer* parent, std::string clip) : parent(parent), clip(std::move(clip)) {}

    void Init();
    // Clamped to 0 … 1.
    void SetVolume(float volume);
    void Play();

    // The player the sound plays through (the platform's); null: none.
    engine::ISoundPlayer* parent;
    std::string clip;
    engine::ISoundPlayer* source = nullptr;
    float volume = 1.0f;
};

}  // namespace tarvisk
