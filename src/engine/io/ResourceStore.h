#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tarvisk::engine {

// Text resources by name from a folder chosen by the caller. A name is looked up as "<name>.txt"
// first and then as the exact file name, so "tarvisk_pl-PL" finds "tarvisk_pl-PL.txt".
class ResourceStore {
public:
    explicit ResourceStore(std::filesystem::path root);

    const std::filesystem::path& Root() const { return root; }

    // The file's text without a leading UTF-8 byte order mark; nothing when no file has that name.
    // Names may reach into subfolders but never out of the root (absolute names and ".." are refused).
    std::optional<std::string> LoadText(std::string_view name) const;

private:
    std::filesystem::path root;
};

} // namespace tarvisk::engine
