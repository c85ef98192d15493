#pragma once

#include "engine/controls/Control.h"

namespace tarvisk::engine {

// A container. It blocks taps only when the screen gives it a background (SetRaycastTarget).
class Panel : public Control {
public:
    explicit Panel(std::string name);
};

}  // namespace tarvisk::engine
