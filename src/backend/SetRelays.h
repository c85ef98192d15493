#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarvisk {

// One element per implement section, in section order: 1 relay on, 0 off.
struct SetRelays {
    std::string ev;
    std::vector<std::int32_t> relays;

    friend bool operator==(const SetRelays&, const SetRelays&) = default;
};

} // namespace tarvisk
