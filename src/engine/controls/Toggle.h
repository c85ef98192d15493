#pragma once

#include <string>

#include "engine/controls/Control.h"
#include "engine/controls/ListenerList.h"

namespace tarvisk::engine {

class Toggle : public Control {
public:
    explicit Toggle(std::string name, bool isOn = false);

    bool isOn() const { return isOn_; }
    // onValueChanged runs when the state actually changes.
    void SetIsOn(bool isOn);
    void SetIsOnWithoutNotify(bool isOn);

    // The user taps the toggle: flips it while it accepts user input. True when it flipped.
    bool Click();

    ListenerList<bool> onValueChanged;

private:
    bool Store(bool isOn);

    bool isOn_;
};

}  // namespace tarvisk::engine
