#pragma once

#include <chrono>
#include <string>

namespace tarvisk {

// One entry of a work store listing.
struct WorkFileInfo {
    std::string subPath; // relative to the store; a file's includes its extension
    std::string name;    // a file's name without extension, or a folder's name
    std::chrono::system_clock::time_point writeTimestamp;
    bool isDirectory = false;
    // A damaged copy kept of a work file or of its temporary file ("north.twd.damaged"): listed so
    // that it can be seen and removed; `name` is then the copy's whole file name. It is not a work.
    bool isDamagedCopy = false;

    friend bool operator==(const WorkFileInfo&, const WorkFileInfo&) = default;
};

} // namespace tarvisk
