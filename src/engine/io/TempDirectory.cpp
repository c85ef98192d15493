#include "engine/io/TempDirectory.h"

#include <cerrno>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include <stdlib.h>

namespace tarvisk::engine {

TempDirectory::TempDirectory(std::string_view prefix) {
    std::error_code error;
    std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) base = "/tmp";
    std::string pattern = (base / (std::string(prefix) + "XXXXXX")).string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder " + pattern + ": " +
                                 std::error_code(errno, std::generic_category()).message());
    }
    path = buffer.data();
}

TempDirectory::~TempDirectory() { Remove(); }

TempDirectory::TempDirectory(TempDirectory&& other) noexcept : path(std::move(other.path)) { other.path.clear(); }

TempDirectory& TempDirectory::operator=(TempDirectory&& other) noexcept {
    if (this != &other) {
        Remove();
        path = std::move(other.path);
        other.path.clear();
    }
    return *this;
}

void TempDirectory::Remove() noexcept {
    if (path.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
    path.clear();
}

} // namespace tarvisk::engine
