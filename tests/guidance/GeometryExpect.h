#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace tarvisk::engine {

inline std::ostream& operator<<(std::ostream& os, Vector3 v) {
    return os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
inline std::ostream& operator<<(std::ostream& os, Vector2 v) { return os << "(" << v.x << ", " << v.y << ")"; }

}  // namespace tarvisk::engine

namespace tarvisk::testing {

inline ::testing::AssertionResult Near(engine::Vector3 actual, engine::Vector3 expected, float tolerance = 1e-5f) {
    engine::Vector3 d = actual - expected;
    if (std::fabs(d.x) <= tolerance && std::fabs(d.y) <= tolerance && std::fabs(d.z) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << actual << " is not within " << tolerance << " of " << expected;
}

inline ::testing::AssertionResult Exactly(engine::Vector3 actual, engine::Vector3 expected) {
    if (actual.ExactlyEquals(expected)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " is not exactly " << expected;
}

}  // namespace tarvisk::testing
