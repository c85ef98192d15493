#pragma once

#include "engine/math/Vector3.h"

#include <optional>
#include <string>
#include <vector>

namespace tarvisk {

// A field boundary in a work file; areas in square metres.
struct SerializableAreaObject {
    std::optional<std::vector<engine::Vector3>> outlinePoints;
    float area2DValue = 0.0f;
    float area3DValue = 0.0f;
    std::optional<std::string> name;

    friend bool operator==(const SerializableAreaObject&, const SerializableAreaObject&) = default;
};

} // namespace tarvisk
