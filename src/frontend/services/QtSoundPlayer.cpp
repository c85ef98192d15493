#include "frontend/services/QtSoundPlayer.h"

#include "engine/log/Log.h"

#include <QFile>
#include <QSoundEffect>
#include <QUrl>

#include <algorithm>
#include <utility>

namespace tarvisk::frontend {
namespace {

constexpr std::size_t kVoicesPerClip = 4;

// Clip names are plain file names: nothing may reach out of the folder.
bool IsClipName(const std::string& clip) {
    return !clip.empty() && clip.find_first_of("/\\") == std::string::npos && clip != "." && clip != "..";
}

QUrl ClipUrl(const QString& path) {
    if (path.startsWith(QLatin1Char(':'))) return QUrl(QStringLiteral("qrc") + path);
    return QUrl::fromLocalFile(path);
}

}  // namespace

QtSoundPlayer::QtSoundPlayer(QString folder) : folder(std::move(folder)) {}

QtSoundPlayer::~QtSoundPlayer() = default;

bool QtSoundPlayer::Load(const std::string& clip) {
    if (clips.count(clip)) return true;
    if (!IsClipName(clip)) return false;
    const QString path = folder + QLatin1Char('/') + QString::fromStdString(clip) + QStringLiteral(".wav");
    if (!QFile::exists(path)) return false;
    Clip& loaded = clips[clip];
    loaded.path = path;
    loaded.voices.push_back(NewVoice(clip, path));
    return true;
}

void QtSoundPlayer::Play(const std::string& clip, float volume) {
    auto it = clips.find(clip);
    if (it == clips.end()) return;
    Clip& loaded = it->second;
    QSoundEffect* voice = nullptr;
    for (auto& candidate : loaded.voices) {
        if (!candidate->isPlaying()) {
            voice = candidate.get();
            break;
        }
    }
    if (!voice && loaded.voices.size() < kVoicesPerClip) {
        loaded.voices.push_back(NewVoice(clip, loaded.path));
        voice = loaded.voices.back().get();
    }
    if (!voice) {
        voice = loaded.voices[loaded.next].get();
        loaded.next = (loaded.next + 1) % loaded.voices.size();
        voice->stop();
    }
    voice->setVolume(std::clamp(volume, 0.0f, 1.0f));
    voice->play();
}

bool QtSoundPlayer::IsReady(const std::string& clip) const {
    auto it = clips.find(clip);
    return it != clips.end() && it->second.voices.front()->status() == QSoundEffect::Ready;
}

std::unique_ptr<QSoundEffect> QtSoundPlayer::NewVoice(const std::string& clip, const QString& path) const {
    auto voice = std::make_unique<QSoundEffect>();
    QSoundEffect* effect = voice.get();
    QObject::connect(effect, &QSoundEffect::statusChanged, effect, [effect, clip] {
        if (effect->status() == QSoundEffect::Error)
            engine::Log::Warning("QtSoundPlayer: the clip \"" + clip + "\" could not be decoded");
    });
    effect->setSource(ClipUrl(path));
    return voice;
}

}  // namespace tarvisk::frontend
