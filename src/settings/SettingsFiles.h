#pragma once

#include "engine/io/Files.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace tarvisk {

// The file operations of the settings store's load and save procedure, one call per step, so that a
// test can fail or interrupt any single step. The defaults act on the real file system.
class SettingsFiles {
public:
    virtual ~SettingsFiles() = default;

    virtual bool Exists(const std::filesystem::path& path);
    // At most SettingsSerializer::kMaxFileBytes + 1 bytes: a longer file comes back cut there, and the
    // serializer refuses it as too large.
    virtual std::optional<std::vector<std::uint8_t>> Read(const std::filesystem::path& path);
    virtual engine::FileResult CreateFolders(const std::filesystem::path& folder);
    // Creates or truncates `path` and writes `bytes` through to the device.
    virtual engine::FileResult WriteDurably(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
    // Replaces `path` as a whole: afterwards it holds its old content or `bytes`, never a mix.
    virtual engine::FileResult WriteAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
    // Renames `from` over `to`, replacing `to` in one step.
    virtual engine::FileResult Rename(const std::filesystem::path& from, const std::filesystem::path& to);
    // Succeeds when `path` is gone afterwards, also when it was not there.
    virtual engine::FileResult Remove(const std::filesystem::path& path);
    virtual engine::FileResult SyncFolder(const std::filesystem::path& folder);
};

} // namespace tarvisk
