#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace tarvisk::engine {

// Reading a stream file with a cap on its size, so that a file far larger than any the application
// writes is refused with a clear reason instead of exhausting memory.
class NrbfFile {
public:
    // The file's bytes; nothing when it cannot be read. At most `maxBytes` + 1 bytes are read: a longer
    // file comes back cut there, which CheckSize then refuses.
    static std::optional<std::vector<std::uint8_t>> ReadAtMost(const std::filesystem::path& path, std::size_t maxBytes);
    // An NrbfError "<what> larger than N MB" when `size` exceeds `maxBytes` (N = `maxBytes` in MiB).
    static void CheckSize(std::size_t size, std::size_t maxBytes, std::string_view what);
    // The file's bytes, nothing when it cannot be read; a file larger than `maxBytes` is the NrbfError
    // of CheckSize, found before anything is read when the file system knows the file's size.
    static std::optional<std::vector<std::uint8_t>> Read(const std::filesystem::path& path, std::size_t maxBytes,
                                                         std::string_view what);
};

} // namespace tarvisk::engine
