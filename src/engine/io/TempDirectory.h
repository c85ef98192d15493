#pragma once

#include <filesystem>
#include <string_view>

namespace tarvisk::engine {

// A freshly made folder of its own under the system's temporary folder, removed with everything in
// it when the object goes. For tests and scratch work.
class TempDirectory {
public:
    // Throws std::runtime_error when no folder can be made.
    explicit TempDirectory(std::string_view prefix = "tarvisk-");
    ~TempDirectory();
    TempDirectory(TempDirectory&& other) noexcept;
    TempDirectory& operator=(TempDirectory&& other) noexcept;
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    const std::filesystem::path& Path() const { return path; }
    std::filesystem::path Resolve(const std::filesystem::path& relative) const { return path / relative; }

private:
    void Remove() noexcept;

    std::filesystem::path path;
};

} // namespace tarvisk::engine
