#include "app/WorkStorageFiles.h"

namespace tarvisk {

std::optional<WorkData> WorkStorageFiles::Load(const std::string& workName) { return storage.Load(workName); }

bool WorkStorageFiles::Save(const std::string& workName, const WorkData& workData) {
    return storage.Save(workName, workData);
}

std::optional<std::string> WorkStorageFiles::BackupBeforeMigration(const std::string& workName) {
    return storage.BackupBeforeMigration(workName);
}

std::optional<std::uintmax_t> WorkStorageFiles::FileSize(const std::string& workName) const {
    return storage.FileSize(workName);
}

std::optional<std::filesystem::path> WorkStorageFiles::KeepDamagedCopy(const std::string& workName) {
    return storage.KeepDamagedCopy(workName);
}

} // namespace tarvisk
