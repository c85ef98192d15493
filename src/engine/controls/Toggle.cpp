#include "engine/controls/Toggle.h"

namespace tarvisk::engine {

Toggle::Toggle(std::string name, bool isOn) : Control(ControlKind::Toggle, std::move(name), true), isOn_(isOn) {}

bool Toggle::Store(bool isOn) {
    if (isOn_ == isOn) return false;
    isOn_ = isOn;
    NotifyChanged();
    return true;
}

void Toggle::SetIsOn(bool isOn) {
    if (Store(isOn)) onValueChanged.Invoke(isOn);
}

void Toggle::SetIsOnWithoutNotify(bool isOn) { Store(isOn); }

bool Toggle::Click() {
    if (!AcceptsUserInput()) return false;
    SetIsOn(!isOn_);
    return true;
}

}  // namespace tarvisk::engine
