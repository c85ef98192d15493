#include "engine/controls/Image.h"

#include "engine/math/Mathf.h"

namespace tarvisk::engine {

Image::Image(std::string name, std::string sprite)
    : Control(ControlKind::Image, std::move(name), true), sprite_(std::move(sprite)) {}

void Image::SetColor(Color color) {
    if (color_.r == color.r && color_.g == color.g && color_.b == color.b && color_.a == color.a) return;
    color_ = color;
    NotifyChanged();
}

void Image::SetSprite(std::string sprite) {
    if (sprite_ == sprite) return;
    sprite_ = std::move(sprite);
    NotifyChanged();
}

void Image::SetFillAmount(float fillAmount) {
    fillAmount = Mathf::Clamp01(fillAmount);
    if (fillAmount_ == fillAmount) return;
    fillAmount_ = fillAmount;
    NotifyChanged();
}

}  // namespace tarvisk::engine
