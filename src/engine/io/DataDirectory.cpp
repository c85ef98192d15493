#include "engine/io/DataDirectory.h"

#include <stdexcept>

namespace tarvisk::engine {

DataDirectory::DataDirectory(std::filesystem::path root) : root(std::move(root)) {
    if (this->root.empty()) throw std::invalid_argument("DataDirectory: the root folder must be given");
}

std::filesystem::path DataDirectory::Resolve(const std::filesystem::path& relative) const {
    // Names often come from the user (work names, sub-folders): ".." must not lead out of the folder.
    std::filesystem::path normal = relative.relative_path().lexically_normal();
    if (!normal.empty() && *normal.begin() == "..")
        throw std::invalid_argument("DataDirectory: path leads outside the data folder: " + relative.string());
    return (root / normal).lexically_normal();
}

FileResult DataDirectory::EnsureFolder(const std::filesystem::path& relative) const {
    return Files::CreateFolders(Resolve(relative));
}

} // namespace tarvisk::engine
