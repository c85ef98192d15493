#pragma once

#include <string>

#include "engine/controls/Control.h"
#include "engine/controls/ListenerList.h"

namespace tarvisk::engine {

// A value between minValue and maxValue, optionally whole numbers only. Every stored value is clamped (and
// rounded, halves to even, for whole numbers); changing the range or wholeNumbers re-applies that, and
// notifies when the value moves.
class Slider : public Control {
public:
    explicit Slider(std::string name, float minValue = 0.0f, float maxValue = 1.0f, bool wholeNumbers = false);

    float value() const { return value_; }
    void SetValue(float value);
    void SetValueWithoutNotify(float value);

    float minValue() const { return minValue_; }
    void SetMinValue(float minValue);
    float maxValue() const { return maxValue_; }
    void SetMaxValue(float maxValue);
    bool wholeNumbers() const { return wholeNumbers_; }
    void SetWholeNumbers(bool wholeNumbers);

    // The user drags the handle to value while the slider accepts user input. True when accepted.
    bool Slide(float value);

    ListenerList<float> onValueChanged;

private:
    float Constrain(float value) const;
    bool Store(float value);
    void Reapply();

    float minValue_;
    float maxValue_;
    bool wholeNumbers_;
    float value_;
};

}  // namespace tarvisk::engine
