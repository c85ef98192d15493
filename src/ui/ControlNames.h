#pragma once

#include <string>
#include <string_view>

namespace tarvisk {

namespace engine {
class Control;
}

// Controls made more than once under one parent (rows, a second window of a kind), known by name.
class ControlNames {
public:
    // `base` while no child of `parent` has that name, else the first free of "base_1", "base_2", …
    static std::string FreeChildName(const engine::Control& parent, std::string_view base);

    // Whether `child` is still the child `name` of `parent`: the parent's screen may have cleared it
    // meanwhile (`child` is only compared, never read).
    static bool IsChild(const engine::Control& parent, const std::string& name, const engine::Control* child);
    // Destroys `child` when IsChild; null does nothing.
    static void DestroyChild(engine::Control& parent, const std::string& name, engine::Control* child);
};

}  // namespace tarvisk
