#pragma once

#include <string>

#include "engine/controls/Control.h"
#include "engine/math/Color.h"

namespace tarvisk::engine {

// A tinted sprite; fillAmount draws only that part of it (radial or linear, as the front end's design
// decides), 0 … 1.
class Image : public Control {
public:
    explicit Image(std::string name, std::string sprite = {});

    Color color() const { return color_; }
    void SetColor(Color color);

    const std::string& sprite() const { return sprite_; }
    void SetSprite(std::string sprite);

    float fillAmount() const { return fillAmount_; }
    // Clamped to 0 … 1.
    void SetFillAmount(float fillAmount);

private:
    Color color_ = Color::white();
    std::string sprite_;
    float fillAmount_ = 1.0f;
};

}  // namespace tarvisk::engine
