#pragma once

#include <cstdint>

#include "engine/math/Vector2.h"

namespace tarvisk::engine {

enum class TouchPhase : std::int32_t {
    Began = 0,       // the finger went down in this frame
    Moved = 1,       // it moved since the previous frame
    Stationary = 2,  // it is down and did not move
    Ended = 3,       // it was lifted in this frame
    Canceled = 4,    // the platform took it away in this frame
};

// One finger in one frame; positions in screen pixels, origin bottom-left.
struct Touch {
    int fingerId = 0;
    Vector2 position;
    Vector2 deltaPosition;  // since the previous frame; zero in the frame it began
    TouchPhase phase = TouchPhase::Began;
};

}  // namespace tarvisk::engine
