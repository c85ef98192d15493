#include "ui/ControlNames.h"

#include "engine/controls/Control.h"

namespace tarvisk {

std::string ControlNames::FreeChildName(const engine::Control& parent, std::string_view base) {
    std::string name(base);
    for (int n = 1; parent.FindChild(name) != nullptr; ++n) name = std::string(base) + "_" + std::to_string(n);
    return name;
}

bool ControlNames::IsChild(const engine::Control& parent, const std::string& name, const engine::Control* child) {
    return child && parent.FindChild(name) == child;
}

void ControlNames::DestroyChild(engine::Control& parent, const std::string& name, engine::Control* child) {
    if (IsChild(parent, name, child)) child->Destroy();
}

}  // namespace tarvisk
