#pragma once

#include <string>
#include <vector>

#include "engine/controls/Control.h"
#include "engine/controls/ListenerList.h"

namespace tarvisk::engine {

// A choice among text options. value is the chosen index, always within 0 … options − 1, and 0 while
// there are no options.
class Dropdown : public Control {
public:
    explicit Dropdown(std::string name);

    const std::vector<std::string>& options() const { return options_; }
    // Empties the list and resets the value to 0 without notifying.
    void ClearOptions();
    void AddOptions(const std::vector<std::string>& options);
    void AddOption(std::string option);

    int value() const { return value_; }
    // Clamped into range; onValueChanged runs when the index actually changes.
    void SetValue(int value);
    void SetValueWithoutNotify(int value);
    // The chosen option's text, empty without options.
    std::string SelectedText() const;

    // The user picks an option while the drop-down accepts user input; an index out of range is refused.
    bool Choose(int index);

    ListenerList<int> onValueChanged;

private:
    bool Store(int value);

    std::vector<std::string> options_;
    int value_ = 0;
};

}  // namespace tarvisk::engine
