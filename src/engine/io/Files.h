#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarvisk::engine {

// Outcome of a file operation. I/O failures are reported here, never thrown; `error` is one line
// naming the path and the system's reason, ready to be appended to a log text.
struct FileResult {
    bool success = true;
    std::string error;

    static FileResult Ok() { return {}; }
    static FileResult Failure(std::string error) { return {false, std::move(error)}; }
    explicit operator bool() const { return success; }
};

// The file operations the system's stores are built on.
class Files {
public:
    // Replaces `target` so that, even across a crash or power cut, it holds either its previous
    // content or `bytes`, never a mix: writes a temporary file in the same folder, flushes it to the
    // device, renames it over the target and flushes the folder. The folder must exist. On failure
    // the temporary file is removed and the target is untouched.
    static FileResult WriteAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes);
    static FileResult WriteAtomically(const std::filesystem::path& target, std::string_view text);

    // Creates or truncates `path`, writes `bytes` and flushes them to the device before closing. For
    // stores that run their own rename sequence; a failure can leave `path` partly written.
    static FileResult WriteDurably(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
    static FileResult WriteDurably(const std::filesystem::path& path, std::string_view text);

    // Flushes a folder's entries (creations, renames, removals in it) to the device.
    static FileResult SyncFolder(const std::filesystem::path& folder);

    // Creates `folder` and its missing parents; succeeds when it already exists as a folder.
    static FileResult CreateFolders(const std::filesystem::path& folder);

    // Whole content of a regular file; nothing when it is missing, not a regular file, or unreadable.
    static std::optional<std::vector<std::uint8_t>> ReadAllBytes(const std::filesystem::path& path);
    static std::optional<std::string> ReadAllText(const std::filesystem::path& path);
};

} // namespace tarvisk::engine
