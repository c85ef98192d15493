#pragma once

#include "engine/math/Vector3.h"

#include <memory>
#include <vector>

namespace tarvisk {

// The vertices of a coverage pass prepared for saving: a triangle list without shared vertices,
// three consecutive vertices per triangle. The array is replaced whole, never changed in place, so a
// save thread may keep reading the one it took; null means the pass has no vertex array.
struct MeshStruct {
    std::shared_ptr<const std::vector<engine::Vector3>> vertices;
};

} // namespace tarvisk
