#include "engine/controls/Dropdown.h"

#include <algorithm>

namespace tarvisk::engine {

Dropdown::Dropdown(std::string name) : Control(ControlKind::Dropdown, std::move(name), true) {}

void Dropdown::ClearOptions() {
    if (options_.empty() && value_ == 0) return;
    options_.clear();
    value_ = 0;
    NotifyChanged();
}

void Dropdown::AddOptions(const std::vector<std::string>& options) {
    if (options.empty()) return;
    options_.insert(options_.end(), options.begin(), options.end());
    NotifyChanged();
}

void Dropdown::AddOption(std::string option) {
    options_.push_back(std::move(option));
    NotifyChanged();
}

bool Dropdown::Store(int value) {
    value = std::clamp(value, 0, std::max(0, static_cast<int>(options_.size()) - 1));
    if (value_ == value) return false;
    value_ = value;
    NotifyChanged();
    return true;
}

void Dropdown::SetValue(int value) {
    if (Store(value)) onValueChanged.Invoke(value_);
}

void Dropdown::SetValueWithoutNotify(int value) { Store(value); }

std::string Dropdown::SelectedText() const {
    return options_.empty() ? std::string() : options_[static_cast<std::size_t>(value_)];
}

bool Dropdown::Choose(int index) {
    if (!AcceptsUserInput() || index < 0 || index >= static_cast<int>(options_.size())) return false;
    SetValue(index);
    return true;
}

}  // namespace tarvisk::engine
