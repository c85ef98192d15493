#include "engine/controls/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Mathf.h"

namespace tarvisk::engine {

Slider::Slider(std::string name, float minValue, float maxValue, bool wholeNumbers)
    : Control(ControlKind::Slider, std::move(name), true),
      minValue_(minValue),
      maxValue_(maxValue),
      wholeNumbers_(wholeNumbers),
      value_(0.0f) {
    value_ = Constrain(minValue);
}

float Slider::Constrain(float value) const {
    // A reversed range still bounds the value.
    float lo = std::min(minValue_, maxValue_);
    float hi = std::max(minValue_, maxValue_);
    value = Mathf::Clamp(value, lo, hi);
    if (wholeNumbers_) value = Mathf::Round(value);
    return value;
}

bool Slider::Store(float value) {
    if (std::isnan(value)) return false;
    value = Constrain(value);
    if (value_ == value) return false;
    value_ = value;
    NotifyChanged();
    return true;
}

void Slider::SetValue(float value) {
    if (Store(value)) onValueChanged.Invoke(value_);
}

void Slider::SetValueWithoutNotify(float value) { Store(value); }

void Slider::Reapply() {
    NotifyChanged();
    SetValue(value_);
}

void Slider::SetMinValue(float minValue) {
    if (minValue_ == minValue) return;
    minValue_ = minValue;
    Reapply();
}

void Slider::SetMaxValue(float maxValue) {
    if (maxValue_ == maxValue) return;
    maxValue_ = maxValue;
    Reapply();
}

void Slider::SetWholeNumbers(bool wholeNumbers) {
    if (wholeNumbers_ == wholeNumbers) return;
    wholeNumbers_ = wholeNumbers;
    Reapply();
}

bool Slider::Slide(float value) {
    if (!AcceptsUserInput()) return false;
    SetValue(value);
    return true;
}

}  // namespace tarvisk::engine
