#pragma once

#include "engine/math/Vector3.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tarvisk {

// One coverage pass in a work file: its surface as encoded mesh data (MeshSerializer), its worked
// area in square metres and its driven track.
struct SerializableCultivationObject {
    std::optional<std::vector<std::uint8_t>> meshData;
    float totalArea = 0.0f;
    std::optional<std::vector<engine::Vector3>> pathPoints;

    friend bool operator==(const SerializableCultivationObject&, const SerializableCultivationObject&) = default;
};

} // namespace tarvisk
