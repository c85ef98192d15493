#pragma once

#include "engine/io/Files.h"

#include <filesystem>

namespace tarvisk::engine {

// The application's private data folder. Its location is decided by whoever starts the system (the
// front end, a tool or a test) and handed in; nothing here looks at the environment.
class DataDirectory {
public:
    // `root` must not be empty. The folder need not exist yet: EnsureFolder creates it on demand.
    explicit DataDirectory(std::filesystem::path root);

    const std::filesystem::path& Root() const { return root; }

    // `relative` is taken inside the root even when written with a leading separator, so
    // "/settings.dat" and "settings.dat" name the same file. A path that leads out of the root ("../x")
    // throws std::invalid_argument.
    std::filesystem::path Resolve(const std::filesystem::path& relative) const;

    // Creates Resolve(relative) and its missing parents, the root itself when `relative` is empty.
    FileResult EnsureFolder(const std::filesystem::path& relative = {}) const;

private:
    std::filesystem::path root;
};

} // namespace tarvisk::engine
