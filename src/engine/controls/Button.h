#pragma once

#include <string>

#include "engine/controls/Control.h"
#include "engine/controls/ListenerList.h"

namespace tarvisk::engine {

class Button : public Control {
public:
    explicit Button(std::string name);

    // The user presses the button: onClick runs only while the button accepts user input. True when it ran.
    bool Press();

    const std::string& sprite() const { return sprite_; }
    void SetSprite(std::string sprite);

    ListenerList<> onClick;

private:
    std::string sprite_;
};

}  // namespace tarvisk::engine
