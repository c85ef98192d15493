#pragma once

#include "engine/math/Vector3.h"

#include <optional>
#include <string>
#include <vector>

namespace tarvisk {

// An exclusion area in a work file: the outer polygon and its holes.
struct SerializableExcludedArea {
    std::optional<std::vector<engine::Vector3>> points;
    std::optional<std::string> name;
    std::optional<std::vector<std::vector<engine::Vector3>>> holes;

    friend bool operator==(const SerializableExcludedArea&, const SerializableExcludedArea&) = default;
};

} // namespace tarvisk
