#pragma once

#include "engine/services/ISoundPlayer.h"

#include <QString>

#include <map>
#include <memory>
#include <string>
#include <vector>

class QSoundEffect;

namespace tarvisk::frontend {

// Short clips through Qt Multimedia: the clip "Click" is the WAV file <folder>/Click.wav, by default
// from the application's resources (resources/sounds in the source tree). A clip decodes in the
// background after Load, so load clips ahead of their first play. Each clip has a few voices, so plays
// may overlap; when all are busy they start over in turn. Without an audio device plays are silent.
// Create it after the Qt application.
class QtSoundPlayer final : public engine::ISoundPlayer {
public:
    explicit QtSoundPlayer(QString folder = QStringLiteral(":/sounds"));
    ~QtSoundPlayer() override;

    bool Load(const std::string& clip) override;
    void Play(const std::string& clip, float volume) override;

    // True once the clip is loaded and decoded; a clip that does not decode says so in the log.
    bool IsReady(const std::string& clip) const;

private:
    struct Clip {
        QString path;
        std::vector<std::unique_ptr<QSoundEffect>> voices;
        std::size_t next = 0;  // the voice to start over when all are busy
    };

    std::unique_ptr<QSoundEffect> NewVoice(const std::string& clip, const QString& path) const;

    QString folder;
    std::map<std::string, Clip> clips;
};

}  // namespace tarvisk::frontend
