#pragma once

#include "engine/math/Color.h"

namespace tarvisk {

namespace engine {
class Image;
}

// Colours a tab of a tabbed screen by whether it is the open one. Main loop.
class TabButton {
public:
    static constexpr engine::Color defaultActiveColor{0.7333333f, 0.7333333f, 0.7333333f, 1.0f};
    static constexpr engine::Color defaultInactiveColor{0.3396226f, 0.3396226f, 0.3396226f, 1.0f};

    // `background` must outlive this object.
    explicit TabButton(engine::Image& background) : background(background) {}

    void SetState(bool state);

    engine::Image& background;
    engine::Color activeColor = defaultActiveColor;
    engine::Color inactiveColor = defaultInactiveColor;
};

}  // namespace tarvisk
