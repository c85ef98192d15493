#include "engine/nrbf/NrbfFile.h"

#include "engine/nrbf/NrbfError.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <system_error>

namespace tarvisk::engine {

std::optional<std::vector<std::uint8_t>> NrbfFile::ReadAtMost(const std::filesystem::path& path, std::size_t maxBytes) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) return std::nullopt;
    const std::size_t limit = maxBytes + 1;
    std::error_code error;
    std::uintmax_t size = std::filesystem::file_size(path, error);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(error ? 0 : static_cast<std::size_t>(std::min<std::uintmax_t>(size, limit)));
    std::uint8_t chunk[1 << 16];
    while (bytes.size() < limit) {
        std::size_t want = std::min(sizeof chunk, limit - bytes.size());
        std::size_t got = std::fread(chunk, 1, want, file.get());
        bytes.insert(bytes.end(), chunk, chunk + got);
        if (got < want) {
            if (std::ferror(file.get())) return std::nullopt;
            break;
        }
    }
    return bytes;
}

std::optional<std::vector<std::uint8_t>> NrbfFile::Read(const std::filesystem::path& path, std::size_t maxBytes,
                                                        std::string_view what) {
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error)) {
        std::uintmax_t size = std::filesystem::file_size(path, error);
        if (!error && size > maxBytes) CheckSize(SIZE_MAX, maxBytes, what);
    }
    std::optional<std::vector<std::uint8_t>> bytes = ReadAtMost(path, maxBytes);
    if (bytes) CheckSize(bytes->size(), maxBytes, what);
    return bytes;
}

void NrbfFile::CheckSize(std::size_t size, std::size_t maxBytes, std::string_view what) {
    if (size <= maxBytes) return;
    throw NrbfError(std::string(what) + " larger than " + std::to_string(maxBytes >> 20) + " MB");
}

} // namespace tarvisk::engine
