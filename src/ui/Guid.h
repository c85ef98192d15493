#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace tarvisk {

// A 128-bit random identifier (version 4 layout). The all-zero value means "none".
struct Guid {
    std::array<std::uint8_t, 16> bytes{};

    // A fresh random identifier; never the all-zero one.
    static Guid NewGuid();
    static constexpr Guid Empty() { return {}; }

    bool IsEmpty() const;
    // 32 lower-case hex digits in groups 8-4-4-4-12.
    std::string ToString() const;

    friend bool operator==(const Guid&, const Guid&) = default;
};

}  // namespace tarvisk
