#include "engine/controls/ScrollList.h"

#include <cmath>

#include "engine/math/Mathf.h"

namespace tarvisk::engine {

ScrollList::ScrollList(std::string name) : Control(ControlKind::ScrollList, std::move(name), true) {
    Add<Panel>(kContentName);
}

void ScrollList::SetScrollPosition(float position) {
    if (std::isnan(position)) return;
    position = Mathf::Clamp01(position);
    if (scrollPosition_ == position) return;
    scrollPosition_ = position;
    NotifyChanged();
}

}  // namespace tarvisk::engine
