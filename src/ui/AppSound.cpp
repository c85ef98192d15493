#include "ui/AppSound.h"

#include "settings/Settings.h"

namespace tarvisk {

AppSound::AppSound(engine::ISoundPlayer* player, const Settings& settings) : clickSound(player, clickClip) {
    clickSound.Init();
    self = this;
    SetClickVolume(settings.TouchSound());
}

AppSound::~AppSound() {
    if (self == this) self = nullptr;
}

void AppSound::SetClickVolume(float volume) {
    if (self) self->clickSound.SetVolume(volume);
}

void AppSound::PlayClickSound() {
    if (self) self->clickSound.Play();
}

}  // namespace tarvisk
