#pragma once

#include <cstdint>

namespace tarvisk {

// Told when the driver touches a section's tile: the section should be switched by hand to `state`.
class ISectionInfo {
public:
    virtual ~ISectionInfo() = default;
    virtual void OnSectionActivationChange(std::int32_t sectionId, bool state) = 0;
};

}  // namespace tarvisk
