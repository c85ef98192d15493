#pragma once

#include "engine/math/Vector3.h"

#include <optional>
#include <string>
#include <vector>

namespace tarvisk {

// A guidance reference line in a work file. Absent values (a null in the file) stay absent.
struct SerializableReferencePath {
    std::optional<std::vector<engine::Vector3>> mainPath;
    engine::Vector3 markerAPoint;
    engine::Vector3 markerBPoint;
    float offset = 0.0f;
    std::optional<std::string> pathName;

    friend bool operator==(const SerializableReferencePath&, const SerializableReferencePath&) = default;
};

} // namespace tarvisk
