#include "ui/Sound.h"

#include "engine/math/Mathf.h"
#include "engine/services/ISoundPlayer.h"

namespace tarvisk {

void Sound::Init() {
    if (!parent) return;
    // A clip the player lacks stays silent; the player says so by refusing to load it.
    parent->Load(clip);
    source = parent;
}

void Sound::SetVolume(float value) { volume = engine::Mathf::Clamp01(value); }

void Sound::Play() {
    if (source) source->Play(clip, volume);
}

}  // namespace tarvisk
