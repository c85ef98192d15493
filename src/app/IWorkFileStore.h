#pragma once

#include "storage/WorkData.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace tarvisk {

// The work files as the work controller uses them, by the work's sub-path in the store. The app's
// store is WorkStorage (through WorkStorageFiles); tests put failing stores in its place.
class IWorkFileStore {
public:
    virtual ~IWorkFileStore() = default;

    // The work, or nothing when the file is missing, empty or unreadable (the store logs why).
    virtual std::optional<WorkData> Load(const std::string& workName) = 0;
    // True when the file holds `workData` now; false when it could not be written (the store logs why
    // and the last good content stays). Save thread.
    virtual bool Save(const std::string& workName, const WorkData& workData) = 0;
    // The pre-migration copy's path (made now unless one exists), or nothing when there is none.
    virtual std::optional<std::string> BackupBeforeMigration(const std::string& workName) = 0;

    // The size of the work file, nothing when there is no such file.
    virtual std::optional<std::uintmax_t> FileSize(const std::string& workName) const = 0;
    // Copies the work file aside under a name no file has yet and returns the copy's path; nothing
    // when no copy could be made (the reason is logged).
    virtual std::optional<std::filesystem::path> KeepDamagedCopy(const std::string& workName) = 0;
};

} // namespace tarvisk
