#pragma once

#include "engine/math/Vector3.h"

#include <optional>
#include <string>

namespace tarvisk {

// A point marker in a work file.
struct SerializablePointObject {
    engine::Vector3 position;
    std::optional<std::string> name;

    friend bool operator==(const SerializablePointObject&, const SerializablePointObject&) = default;
};

} // namespace tarvisk
