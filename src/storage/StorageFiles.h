#pragma once

#include "engine/io/Files.h"
#include "storage/WorkData.h"

#include <chrono>
#include <filesystem>
#include <optional>

namespace tarvisk {

// File steps of the work store that the engine's Files does not offer. Like Files, they report
// I/O failures as a FileResult with a one-line text and never throw.
class StorageFiles {
public:
    // Renames `from` to `to` unless `to` exists (as anything), in one step where the file system can.
    static engine::FileResult MoveNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);
    // Renames `from` over `to`, replacing it in one step.
    static engine::FileResult Replace(const std::filesystem::path& from, const std::filesystem::path& to);
    // Removes a file; succeeds when it is gone afterwards, also when it was not there.
    static engine::FileResult RemoveFile(const std::filesystem::path& path);
    // Copies a file to `to`, which must not exist: the copy appears complete or not at all, and is on
    // the device before it appears.
    static engine::FileResult CopyNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);
    // Creates an empty file that must not exist yet.
    static engine::FileResult CreateEmpty(const std::filesystem::path& path);
    // Streams `data` as a work file into `path` (created or truncated) and flushes it to the device.
    static engine::FileResult WriteWork(const WorkData& data, const std::filesystem::path& path);

    // Whether anything (a file, a folder, a dangling link) has that name.
    static bool Exists(const std::filesystem::path& path);
    static std::optional<std::chrono::system_clock::time_point> LastWriteTime(const std::filesystem::path& path);
    static engine::FileResult SetLastWriteTimeToNow(const std::filesystem::path& path);
    // A temporary name beside `path` that nothing else uses.
    static std::filesystem::path UniqueSibling(const std::filesystem::path& path, std::string_view purpose);
};

} // namespace tarvisk
