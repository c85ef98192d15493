#pragma once

#include <string>

#include "engine/controls/Control.h"
#include "engine/controls/Panel.h"

namespace tarvisk::engine {

// A scrolling viewport whose rows live in its content panel (child "Content"). scrollPosition is
// normalised: 0 shows the first rows, 1 the last.
class ScrollList : public Control {
public:
    static constexpr const char* kContentName = "Content";

    explicit ScrollList(std::string name);

    Panel& content() { return Get<Panel>(kContentName); }
    const Panel& content() const { return Get<Panel>(kContentName); }

    float scrollPosition() const { return scrollPosition_; }
    // Clamped to 0 … 1.
    void SetScrollPosition(float position);

private:
    float scrollPosition_ = 0.0f;
};

}  // namespace tarvisk::engine
