#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/Vector3.h"

namespace tarvisk {

// One generated guidance line: a piece of the parallel of the selected reference line with line
// number `order` (0 on the reference line's own position, positive to the right of its direction of
// travel, negative to the left). The point list is an immutable snapshot: the worker that makes it,
// the cache, the drawn followed line and the steering controller share it, and nobody changes it.
struct ParallelPath {
    using Points = std::shared_ptr<const std::vector<engine::Vector3>>;

    std::int32_t order = 0;
    Points points;
};

}  // namespace tarvisk
