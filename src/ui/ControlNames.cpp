#include "ui/ControlNames.h"

#include "engine/controls/Control.h"

#include <vector>

namespace tarvisk {

std::string ControlNames::FreeChildName(const engine::Control& parent, std::string_view base) {
    // One pass over the children (a list of thousands of rows would otherwise look each number up in turn):
    // which of "base", "base_1" … "base_<count>" are taken; one of them is free.
    const std::size_t count = static_cast<std::size_t>(parent.ChildCount());
    std::vector<bool> taken(count + 1, false);
    for (int i = 0; i < parent.ChildCount(); ++i) {
        const std::string_view name = parent.GetChild(i).name();
        if (name.substr(0, base.size()) != base) continue;
        const std::string_view rest = name.substr(base.size());
        if (rest.empty()) {
            taken[0] = true;
            continue;
        }
        // "_<n>" exactly as std::to_string writes n: digits only, no leading zero.
        if (rest.size() < 2 || rest.size() > 12 || rest[0] != '_' || rest[1] == '0') continue;
        std::size_t n = 0;
        bool digits = true;
        for (const char c : rest.substr(1)) {
            if (c < '0' || c > '9') digits = false;
            else n = n * 10 + static_cast<std::size_t>(c - '0');
        }
        if (digits && n <= count) taken[n] = true;
    }
    std::size_t free = 0;
    while (taken[free]) ++free;
    return free == 0 ? std::string(base) : std::string(base) + "_" + std::to_string(free);
}

bool ControlNames::IsChild(const engine::Control& parent, const std::string& name, const engine::Control* child) {
    return child && parent.FindChild(name) == child;
}

void ControlNames::DestroyChild(engine::Control& parent, const std::string& name, engine::Control* child) {
    if (IsChild(parent, name, child)) child->Destroy();
}

}  // namespace tarvisk
