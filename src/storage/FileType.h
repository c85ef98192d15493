#pragma once

#include <cstdint>

namespace tarvisk {

// Which entries of the work store a file list shows.
enum class FileType : std::int32_t {
    file = 0,
    directory = 1,
    both = 2,
};

} // namespace tarvisk
