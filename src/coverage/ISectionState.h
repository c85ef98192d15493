#pragma once

#include <cstdint>

namespace tarvisk {

// Told when a section's on/off decision changes (at most one report per section every quarter second).
class ISectionState {
public:
    virtual ~ISectionState() = default;
    virtual void OnSectionStateChanged(std::int32_t id, bool state) = 0;
};

}  // namespace tarvisk
