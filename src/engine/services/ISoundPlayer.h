#pragma once

#include <string>

namespace tarvisk::engine {

// Plays short sound clips, named as resources ("click").
class ISoundPlayer {
public:
    virtual ~ISoundPlayer() = default;

    // False when there is no clip of that name; playing it then does nothing.
    virtual bool Load(const std::string& clip) = 0;
    // volume 0 to 1; overlapping plays of one clip are allowed.
    virtual void Play(const std::string& clip, float volume) = 0;
};

}  // namespace tarvisk::engine
