#pragma once

#include "storage/WorkData.h"

#include <filesystem>
#include <optional>

namespace tarvisk {

// Reads and writes one work file safely. A save goes through the temporary file beside the work
// ("field.twd" → "field.tmp"), which is flushed to the device and then renamed over the work in one
// step, so that a crash at any moment leaves the previous content or the new one; a load takes a
// complete temporary file left by a crash. Saves and loads of the process run one at a time.
class BinarySerializer {
public:
    // Writes `data` to `filePath`, creating its folder. True when the file now holds `data`; on any
    // failure the error "Safe Save failed for: …" is logged, the previous content stays, and false
    // is returned. Never throws.
    static bool Save(const WorkData& data, const std::filesystem::path& filePath);

    // The work in the temporary file when that is complete and readable (it then replaces the work
    // file), else the work file's content; nothing for a missing or empty file. A damaged work file
    // yields nothing and a warning and is left as it is. A damaged temporary file is deleted, or,
    // when there is no work file, renamed to "<tmp>.damaged": it may be all that is left. Never throws.
    static std::optional<WorkData> Load(const std::filesystem::path& filePath);

    // `path` with its extension replaced by "tmp".
    static std::filesystem::path MakeTempFilePath(const std::filesystem::path& path);
    // The folder part of `path`.
    static std::filesystem::path GetDirectoryPath(const std::filesystem::path& path);
    // A free name for keeping a damaged `path`: "<path>.damaged", or "<path>.damaged.N" when taken.
    static std::filesystem::path MakeDamagedFilePath(const std::filesystem::path& path);
};

} // namespace tarvisk
