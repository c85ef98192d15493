#pragma once

#include "storage/WorkData.h"

#include <string>

namespace tarvisk::tools {

// A one-screen summary of a work for the farm office and for support: versions, frame origin,
// counts of each record kind, worked area and the field boundaries' areas.
class WorkSummary {
public:
    static std::string Text(const WorkData& work, const std::string& fileName);
};

} // namespace tarvisk::tools
